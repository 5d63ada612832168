// Building the four analytics pages from a large result: a year of daily trends, 300 keywords and
// 300 repeat customers, from the decoded result to laid-out pages in a shown frame.
// ctest runs each benchmark once (VORNEX_BENCH_ONCE); run the executable directly for figures.

#include "core/analytics_reports.h"
#include "core/json.h"
#include "screens/analytics/analytics_frame.h"
#include "screens/analytics/comments_page.h"
#include "screens/analytics/ratings_page.h"
#include "screens/analytics/sentiment_page.h"
#include "screens/analytics/trends_page.h"

#include <QApplication>
#include <QDate>
#include <QTabBar>
#include <QtTest>

namespace {

// Mixes the forms a number can arrive in, as text ("4.25") and as a plain number (4.1), so the
// readers' conversions are part of the measured work. The values are the same on each call, which
// keeps runs comparable.
Json largeResult()
{
    Json result = Json::object();
    result["summary"] = {{"avg_food_daily", "4.25"}, {"avg_service_daily", "3.9"}, {"avg_food_week", 4.1},
        {"avg_service_week", "4.0"}, {"avg_food_month", "4.05"}, {"avg_service_month", "3.95"}};
    Json trends = Json::array();
    const QDate first(2024, 1, 1);
    // Covers 1 January to 30 December, 2024 being a leap year. The food average cycles from 3.0 to
    // 4.9 over 20 days and the service average from 2.5 to 4.9 over 25.
    for (int i = 0; i < 365; ++i) {
        trends.push_back({{"day", first.addDays(i).toString(Qt::ISODate).toStdString() + "T12:00:00Z"},
            {"avg_food", std::to_string(3 + (i % 20) / 10.0)}, {"avg_service", std::to_string(2.5 + (i % 25) / 10.0)}});
    }
    result["trends"] = trends;
    Json keywords = Json::array();
    for (int i = 0; i < 300; ++i)
        keywords.push_back({{"word", "keyword" + std::to_string(i)}, {"count", 300 - i}});
    result["keywords"] = keywords;
    result["topTables"] = Json::array();
    Json repeats = Json::array();
    for (int i = 0; i < 300; ++i) {
        // Every seventh guest, starting with the first, has a null phone, so the page also meets
        // missing values. The feedback counts cycle from 2 to 10.
        repeats.push_back({{"customer_name", "Guest " + std::to_string(i)},
            {"customer_phone", i % 7 == 0 ? Json(nullptr) : Json("98765" + std::to_string(10000 + i))},
            {"feedbacks", 2 + i % 9}});
    }
    result["repeats"] = repeats;
    Json monthly = Json::array();
    for (int m = 1; m <= 12; ++m)
        monthly.push_back({{"period", "2024-" + std::to_string(m)}, {"repeat_count", std::to_string(m * 3)}});
    result["repeatMonthly"] = monthly;
    // The three shares add up to 100: 61.5 + 22 + 16.5.
    result["sentimentDist"] = Json::array({{{"label", "Positive"}, {"count", 61.5}},
        {{"label", "Neutral"}, {"count", 22}}, {{"label", "Negative"}, {"count", 16.5}}});
    Json words = Json::array();
    for (int i = 0; i < 40; ++i)
        words.push_back({{"sentiment", i % 2 ? "positive" : "negative"}, {"word", "word" + std::to_string(i)}});
    result["sentimentKeywords"] = words;
    return result;
}

} // namespace

class BenchAnalytics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildFourPages_data();
    void buildFourPages();
};

// All four pages are built in both rows; the rows differ in which tab is in front. The numbers are
// positions in the list given to showPages(), where 0 is ratings and 2 is comments.
void BenchAnalytics::buildFourPages_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("ratings shown") << 0;
    QTest::newRow("comments shown") << 2;
}

void BenchAnalytics::buildFourPages()
{
    QFETCH(int, tab);
    const Json result = largeResult();
    AnalyticsFrame frame;
    frame.resize(1040, 760);
    frame.tabBar()->setCurrentIndex(tab);
    frame.show();
    // The data and the exposed window are ready before the measured block, so neither counts
    // towards its time.
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    // The explicit return type matters: without it the lambda would return a copy of each member,
    // and that copying would be measured too.
    const auto at = [&result](const char *key) -> const Json & { return JsonText::member(result, key); };
    // The readers' results are dereferenced unchecked, so largeResult() must keep to a shape they
    // accept. No event loop turns between rounds, so layout requests and deferred deletes are sent
    // by hand at the end of each one.
    QBENCHMARK
    {
        // The same readers and pages the screen builds from a finished load.
        const auto weeks = Analytics::readTrends(at("trends"));
        const auto keywords = Analytics::readKeywords(at("keywords"));
        const auto repeats = Analytics::readRepeats(at("repeats"));
        const auto months = Analytics::readRepeatMonthly(at("repeatMonthly"));
        const auto sections = Analytics::readSentimentDist(at("sentimentDist"));
        frame.showPages({new RatingsPage(*Analytics::readSummary(at("summary"))), new TrendsPage(*weeks),
            new CommentsPage(*keywords, *repeats, *months),
            new SentimentPage(*sections, Analytics::readSentimentKeywords(at("sentimentKeywords")))});
        // Laid out, as on the next frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCOMPARE(frame.body(), AnalyticsFrame::Body::Pages);
    QVERIFY(frame.currentPage());
    // Each round's pages replace the last ones: nothing piles up between iterations.
    QCOMPARE(frame.findChildren<CommentsPage *>().size(), 1);
    QCOMPARE(frame.findChildren<SentimentPage *>().size(), 1);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    BenchAnalytics bench;
    // An iteration count given on the command line wins over the environment variable. With a
    // count of 1 the measured block runs once instead of being repeated for a steadier figure.
    QStringList args = app.arguments();
    if (qEnvironmentVariableIsSet("VORNEX_BENCH_ONCE") && !args.contains(QLatin1String("-iterations")))
        args << QStringLiteral("-iterations") << QStringLiteral("1");
    return QTest::qExec(&bench, args);
}

#include "bench_analytics.moc"
