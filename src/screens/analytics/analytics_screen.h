#pragma once

#include "core/json.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <atomic>
#include <memory>
#include <optional>

class AnalyticsFrame;
class QPagedPaintDevice;
class QToolButton;

// Ratings, trends, keywords, repeat visits and guest sentiment on four tabs, from the eight
// analytics reports loaded one after another.
class AnalyticsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit AnalyticsScreen(QWidget *parent = nullptr);
    ~AnalyticsScreen() override;

    AnalyticsFrame *frame() const { return m_frame; }
    // The finished load's result (eight keys, null where a report failed), if any.
    const std::optional<Json> &analyticsData() const { return m_analyticsData; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _retryAll();
    QCoro::Task<> _load(quint64 generation);
    void _build();

    QWidget *_buildRatingsTab(const Json &summary);
    QWidget *_buildTrendsTab(const Json &trends);
    QWidget *_buildCommentsTab(const Json &keywords, const Json &repeats, const Json &repeatMonthly);
    QWidget *_buildSentimentPieTab(const Json &sentimentDist, const Json &sentimentKeywords);
    QWidget *_errorPlaceholder(const QString &name);

    // The printed report of what the tabs show: saved as a PDF in Downloads, or printed.
    void _updateReportActions();
    QCoro::Task<> _exportPdf();
    void _print();
    QCoro::Task<> _printReport(std::shared_ptr<QPagedPaintDevice> printer);

    AnalyticsFrame *m_frame;
    QToolButton *m_exportButton;
    QToolButton *m_printButton;
    bool m_reporting = false;
    // Tells a report still being painted on a worker thread that the screen is gone.
    std::shared_ptr<std::atomic_bool> m_stopReport = std::make_shared<std::atomic_bool>(false);
    bool m_started = false;
    bool m_loading = false;
    quint64 m_generation = 0;
    std::optional<Json> m_analyticsData;
};
