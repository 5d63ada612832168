/*
 * Turns the analytics result into plain print data and draws that data section by section onto a
 * page output. fromResult() does all the JSON reading, so paint() works from its own copy and can
 * run while the screen loads something else. paint() reports any failure or stop as 0 pages, and
 * writePdf() uses that to choose between cancelling and finishing the file.
 */
#include "screens/analytics/analytics_report_painter.h"

#include "screens/analytics/report_canvas.h"
#include "screens/analytics/report_keyword_section.h"
#include "screens/analytics/report_ratings_section.h"
#include "screens/analytics/report_repeat_section.h"
#include "screens/analytics/report_sentiment_section.h"
#include "screens/analytics/report_trend_section.h"
#include "ui/page_output.h"

#include <QPageLayout>

#include <exception>
#include <utility>

AnalyticsReportData AnalyticsReportData::fromResult(
    const Json &result, const QString &restaurantName, const QDateTime &createdAt)
{
    const auto at = [&result](const char *key) -> const Json & { return JsonText::member(result, key); };
    AnalyticsReportData data;
    data.restaurantName = restaurantName;
    data.createdAt = createdAt;
    // All three rating cards come from this one report, so they are present or missing together.
    // Each of the other parts is read on its own, and one failed report leaves the rest printable.
    if (const auto summary = Analytics::readSummary(at("summary"))) {
        const auto rating = [&](const char *title, Analytics::Rgb colour, const char *food, const char *service) {
            return Rating{QString::fromLatin1(title), colour, Analytics::ratingText(JsonText::member(*summary, food)),
                Analytics::ratingText(JsonText::member(*summary, service))};
        };
        data.ratings = std::vector<Rating>{
            rating("Daily", Analytics::orange, "avg_food_daily", "avg_service_daily"),
            rating("Weekly", Analytics::green, "avg_food_week", "avg_service_week"),
            rating("Monthly", Analytics::blue, "avg_food_month", "avg_service_month"),
        };
    }
    data.weeks = Analytics::readTrends(at("trends"));
    data.keywords = Analytics::readKeywords(at("keywords"));
    data.repeatMonthly = Analytics::readRepeatMonthly(at("repeatMonthly"));
    data.repeats = Analytics::readRepeats(at("repeats"));
    data.sentiment = Analytics::readSentimentDist(at("sentimentDist"));
    // The screen reads a missing keyword report as no words; on paper it says it is missing.
    if (at("sentimentKeywords").is_array())
        data.sentimentWords = Analytics::readSentimentKeywords(at("sentimentKeywords"));
    return data;
}

AnalyticsReportPainter::AnalyticsReportPainter(AnalyticsReportData data)
    : m_data(std::move(data))
{ }

QPageLayout AnalyticsReportPainter::pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

// The sections share one canvas and are painted in the order they appear on paper, each going on
// from where the last one ended. The footer is "Analytics report", or "Bistro · Analytics report"
// for a restaurant named Bistro.
int AnalyticsReportPainter::paint(PageOutput &output, const std::atomic_bool *stop)
{
    if (!output.isActive())
        return 0;
    QString footer = QStringLiteral("Analytics report");
    if (!m_data.restaurantName.isEmpty())
        footer = m_data.restaurantName + QStringLiteral(" · ") + footer;
    ReportSections::Canvas canvas(output, footer, stop);
    try {
        canvas.newPage();
        ReportSections::paintTitle(canvas, m_data);
        ReportSections::paintRatings(canvas, m_data.ratings);
        ReportSections::paintTrends(canvas, m_data.weeks);
        ReportSections::paintKeywords(canvas, m_data.keywords);
        ReportSections::paintRepeatTrend(canvas, m_data.repeatMonthly);
        ReportSections::paintRepeatList(canvas, m_data.repeats);
        ReportSections::paintSentiment(canvas, m_data.sentiment);
        ReportSections::paintSentimentWords(canvas, m_data.sentimentWords);
    } catch (const std::exception &) {
        // A paper too small for a single row: no report rather than a thread that never answers.
        return 0;
    }
    // A stopped report counts as 0 even when some pages were already painted, so that callers
    // cancel the output instead of finishing a partial one.
    return canvas.stopped() ? 0 : canvas.pages();
}

AnalyticsReportPainter::Outcome AnalyticsReportPainter::writePdf(
    const AnalyticsReportData &data, const QString &path, const std::atomic_bool *stop)
{
    const auto output = PageOutput::pdf(path, pageLayout(), QStringLiteral("Analytics report"));
    if (!output->isActive())
        return {false, output->errorText()};
    // The output is finished only after a complete paint. An outcome that is not written and has
    // no error text means stopped on request; stop may be null, in which case a failed paint gets
    // the general message.
    if (AnalyticsReportPainter(data).paint(*output, stop) == 0) {
        output->cancel();
        return {false, stop && stop->load() ? QString() : QStringLiteral("Could not draw the report")};
    }
    if (!output->finish())
        return {false, output->errorText()};
    return {true, {}};
}
