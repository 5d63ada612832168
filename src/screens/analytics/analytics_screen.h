#pragma once

#include "core/json.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class AnalyticsFrame;

// Ratings, trends, keywords, repeat visits and guest sentiment on four tabs, from the eight
// analytics reports loaded one after another.
class AnalyticsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit AnalyticsScreen(QWidget *parent = nullptr);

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

    AnalyticsFrame *m_frame;
    bool m_started = false;
    bool m_loading = false;
    quint64 m_generation = 0;
    std::optional<Json> m_analyticsData;
};
