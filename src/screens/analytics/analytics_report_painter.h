#pragma once

#include "core/analytics_reports.h"
#include "core/analytics_rules.h"
#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <optional>
#include <vector>

class PageOutput;
class QPageLayout;

// What the printed analytics report shows, read from the analytics result on the window's thread
// so that painting needs nothing else. A part left empty is a report that failed.
struct AnalyticsReportData
{
    struct Rating
    {
        QString title;
        Analytics::Rgb colour = 0;
        QString food;
        QString service;
    };

    QString restaurantName; // empty when the profile is not known
    QDateTime createdAt;
    std::optional<std::vector<Rating>> ratings;
    std::optional<std::vector<Analytics::WeekPoint>> weeks;
    std::optional<std::vector<Analytics::Keyword>> keywords;
    std::optional<std::vector<Analytics::MonthPoint>> repeatMonthly;
    std::optional<std::vector<Analytics::RepeatCustomer>> repeats;
    std::optional<std::vector<Analytics::SentimentSection>> sentiment;
    std::optional<Analytics::SentimentWords> sentimentWords;

    static AnalyticsReportData fromResult(
        const Json &result, const QString &restaurantName, const QDateTime &createdAt);
};

// Paints the analytics report as A4 pages with QPainter, vectors only and always in light print
// colours: title block, rating cards, weekly trend, keywords, repeat customers and sentiment.
// Lists flow onto further pages under their repeated heading. Safe on a worker thread: it touches
// no widget, only the device it is given.
class AnalyticsReportPainter
{
public:
    struct Outcome
    {
        bool written = false;
        QString error; // empty when written, or when stopped on request
    };

    explicit AnalyticsReportPainter(AnalyticsReportData data);

    // A4 portrait, the whole sheet: the report keeps its own margins.
    static QPageLayout pageLayout();

    // Paints every page onto output (a PDF file or a printer), from its first page on. The number
    // of pages, or 0 when the device refused a page or stop turned true on the way.
    int paint(PageOutput &output, const std::atomic_bool *stop = nullptr);

    // Writes the report as a PDF file at path through a temporary file and a rename: a failure or
    // a stop leaves nothing behind, and never a half-written file.
    static Outcome writePdf(const AnalyticsReportData &data, const QString &path, const std::atomic_bool *stop);

private:
    AnalyticsReportData m_data;
};
