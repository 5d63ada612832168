// The analytics screen driven as a user drives it, against a real loopback backend: the eight
// requests byte for byte, the four tabs, failing, delayed and wrong-shaped reports, a missing
// API_URL, a result that arrives after the screen was closed, and long repeat-customer lists.
#include "screens/analytics/analytics_screen.h"

#include "core/analytics_reports.h"
#include "core/env_file.h"
#include "core/json.h"
#include "screens/analytics/analytics_frame.h"
#include "screens/analytics/comments_page.h"
#include "screens/analytics/keyword_chip.h"
#include "screens/analytics/legend_item.h"
#include "screens/analytics/rating_card.h"
#include "screens/analytics/repeat_customer_list.h"
#include "screens/dashboard_screen.h"
#include "services/auth_service.h"
#include "support/loopback_backend.h"
#include "support/test_host.h"
#include "support/widget_finders.h"
#include "ui/theme.h"

#include <QAbstractScrollArea>
#include <QChartView>
#include <QLabel>
#include <QPieSeries>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest>

#include <memory>

using testsupport::LoopbackBackend;
using testsupport::ScriptedResponse;
using testsupport::TestHost;

namespace {

// A complete, well-formed set of reports.
Json goodReport(const std::string &key)
{
    // The value types are deliberate. The summary mixes number text, a plain number and the
    // unreadable "x", and leaves out the monthly service average, so one report covers each way a
    // rating can be read.
    if (key == "summary")
        return JsonText::parse(R"({"avg_food_daily":"4.25","avg_service_daily":3,
            "avg_food_week":4.05,"avg_service_week":"x","avg_food_month":"3.95"})");
    // The days fall into two Monday-based weeks. 2025-01-07 and 2025-01-09 belong to 01/06, giving
    // food (4.0 + 5.0) / 2 = 4.5 and service (3.0 + 4.0) / 2 = 3.5. 2024-12-31 stands alone in
    // 12/30 with 2 and 2.5. One day carries a time part, the others are bare dates.
    if (key == "trends")
        return JsonText::parse(R"([
            {"day":"2025-01-07T10:00:00Z","avg_food":"4.0","avg_service":"3.0"},
            {"day":"2024-12-31","avg_food":"2.0","avg_service":"2.5"},
            {"day":"2025-01-09","avg_food":"5.0","avg_service":"4.0"}])");
    if (key == "keywords")
        return JsonText::parse(
            R"([{"word":"biryani","count":10},{"word":"service","count":5},{"word":"wait","count":1}])");
    if (key == "topTables")
        return JsonText::parse(R"([{"table_number":"T1"}])");
    if (key == "repeats")
        return JsonText::parse(R"([{"customer_name":"Asha","customer_phone":"9876543210","feedbacks":3},
            {"customer_name":"Ravi","customer_phone":null,"feedbacks":2}])");
    if (key == "repeatMonthly")
        return JsonText::parse(
            R"([{"period":"2024-12","repeat_count":"4"},{"period":"2025-01","repeat_count":"7.5"}])");
    // The counts add up to 100, so count and share are the same number, and the fractions show how
    // the percentages are cut: 45.9 must appear as 45% and 24.1 as 24%.
    if (key == "sentimentDist")
        return JsonText::parse(R"([{"label":"Positive","count":45.9},{"label":"Neutral","count":30},
            {"label":"Negative","count":24.1}])");
    // Reached for "sentimentKeywords", and for any key not matched above. The capitalised
    // "Positive" entry must not produce a chip, because sentiments are compared exactly.
    return JsonText::parse(R"([{"sentiment":"positive","word":"tasty"},{"sentiment":"negative","word":"cold"},
        {"sentiment":"Positive","word":"ignored"}])");
}

ScriptedResponse answer(const Json &value, int delayMs = 0)
{
    return {.body = JsonText::encode(value).toStdString(), .delayMs = delayMs};
}

// Selects the tab as a side effect, so after a call the screen stays on that tab. Tests that later
// check the current tab or page depend on which call came last.
QWidget *pageOf(AnalyticsScreen *screen, int tab)
{
    screen->frame()->tabBar()->setCurrentIndex(tab);
    return screen->frame()->currentPage();
}

// The scrolling area that holds widget: the widget itself or its nearest ancestor.
QAbstractScrollArea *scrollerOf(QWidget *widget)
{
    // Starts with the widget itself, so a list that scrolls on its own is found before any area
    // around it. Null when nothing up to the window scrolls.
    for (; widget; widget = widget->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
            return area;
    }
    return nullptr;
}

// Sends one wheel notch: angles are counted in eighths of a degree, so 120 is 15 degrees, and the
// negative sign scrolls down. sendEvent delivers at once, so the scroll bar can be read straight
// after the call.
void wheelDown(QWidget *target)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// An empty result means the page has no error label, which the tests take as "this tab loaded".
// Compare with the full message to check for a failure.
QString placeholderText(QWidget *page)
{
    const auto labels = page->findChildren<QLabel *>(QStringLiteral("errorLabel"));
    return labels.isEmpty() ? QString() : labels.first()->text();
}

} // namespace

// Qt Test runs the private slots in declaration order, with init() before and cleanup() after each
// test function and each data row. Every case therefore starts with its own server, window,
// API_URL and token. A slot ending in _data supplies the rows for the slot of the same name.
class TestAnalyticsScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void allReportsShownAndRequestsExact();
    void noTokenSendsNoAuthorization();
    void apiUrlWithTrailingSlashIsNotTrimmed();
    void someFailingOthersDelayedThenRetry();
    void allFailing();
    void noApiUrlShowsBareRetry();
    void wrongShapes_data();
    void wrongShapes();
    void tabsSwitchWhileLoading();
    void resultAfterCloseIsDropped();
    void unansweredReportTimesOut();
    void dashboardTileOpensScreen();
    void manyRepeatRowsBuiltAsTheyScrollIn();
    void lastOfAMillionRepeatRowsReachable_data();
    void lastOfAMillionRepeatRowsReachable();
    void screenshots();

private:
    void scriptAll(int delayMs = 0);
    AnalyticsScreen *openScreen();
    std::unique_ptr<LoopbackBackend> m_backend;
    std::unique_ptr<TestHost> m_host;
};

void TestAnalyticsScreen::init()
{
    m_backend = std::make_unique<LoopbackBackend>();
    // The port is chosen when the backend starts, so the backend must exist before API_URL can
    // name it. Both must be in place before a screen opens and begins to load.
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}});
    AuthService::token = QStringLiteral("t0k");
    m_host = std::make_unique<TestHost>();
}

void TestAnalyticsScreen::cleanup()
{
    // The window goes before the backend, because the backend answers requests it still holds
    // while it stops, and those answers should not find the window alive. Qt Test calls cleanup()
    // after a failed check too, so the environment and token do not leak into the next case.
    m_host.reset();
    m_backend.reset();
    Env::setForTesting(std::nullopt);
    AuthService::token.reset();
}

void TestAnalyticsScreen::scriptAll(int delayMs)
{
    // These answers stay until replaced, so a retry gets them again. A test changes a single
    // report afterwards, either with script(), which replaces the answer, or with scriptOnce(),
    // which goes first and then gives way to this one.
    for (const auto &source : Analytics::reportSources)
        m_backend->script("GET", source.path, answer(goodReport(source.key), delayMs));
}

AnalyticsScreen *TestAnalyticsScreen::openScreen()
{
    // push() also runs pending events, so the load may already have begun when this returns.
    // Anything the load reads or requests must be set up before the call.
    return m_host->push(new AnalyticsScreen);
}

void TestAnalyticsScreen::allReportsShownAndRequestsExact()
{
    scriptAll();
    auto *screen = openScreen();
    // Loading is asynchronous. QTRY_COMPARE keeps the event loop running until the body changes or
    // its time limit passes, where a plain comparison would look too early.
    QTRY_COMPARE(screen->frame()->body(), AnalyticsFrame::Body::Pages);

    // Eight GETs in table order, bearer only, no Content-Type, no body, no query.
    const auto requests = m_backend->requests();
    // A failed QCOMPARE leaves the function, so the loop below indexes reportSources only when the
    // count is right.
    QCOMPARE(requests.size(), std::size_t(8));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto &r = requests[i];
        QCOMPARE(QString::fromStdString(r.method), QStringLiteral("GET"));
        QCOMPARE(QString::fromStdString(r.target), QString::fromLatin1(Analytics::reportSources[i].path));
        // value_or turns a missing header into an empty string, so its absence fails the
        // comparison instead of reading an empty optional.
        QCOMPARE(r.header("Authorization").value_or(""), std::string("Bearer t0k"));
        QVERIFY(!r.hasHeader("Content-Type"));
        QVERIFY(r.body.empty());
        // Accepts both no Content-Length and an explicit 0, since either describes a request
        // without a body.
        QVERIFY(r.header("Content-Length").value_or("0") == "0");
    }
    // Every key is in the result, in order, "topTables" included though no tab shows it.
    QStringList keys;
    // The expected order is that of the requests, not the alphabet, so this also holds the Json
    // type to keeping keys as they were inserted.
    for (auto it = screen->analyticsData()->begin(); it != screen->analyticsData()->end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys,
        (QStringList{"summary", "trends", "keywords", "topTables", "repeats", "repeatMonthly", "sentimentDist",
            "sentimentKeywords"}));

    // Ratings: three cards, rounded from strings and numbers, unreadable and missing as 0.0.
    QWidget *ratings = pageOf(screen, 0);
    const auto cards = ratings->findChildren<RatingCard *>();
    QCOMPARE(cards.size(), 3);
    // Ties round upwards by their decimal text: 4.25 gives 4.3 and 4.05 gives 4.1. The second is
    // the stricter case, because as a double 4.05 is stored slightly below the tie and plain
    // one-digit formatting would give 4.0.
    QCOMPARE(cards[0]->foodText(), QStringLiteral("🍽 4.3"));
    QCOMPARE(cards[0]->serviceText(), QStringLiteral("3.0"));
    QCOMPARE(cards[1]->foodText(), QStringLiteral("🍽 4.1"));
    QCOMPARE(cards[1]->serviceText(), QStringLiteral("0.0"));
    QCOMPARE(cards[2]->foodText(), QStringLiteral("🍽 4.0"));
    QCOMPARE(cards[2]->serviceText(), QStringLiteral("0.0"));
    QVERIFY(testsupport::findByText<QLabel>(ratings, QStringLiteral("Daily")));
    QVERIFY(testsupport::findByText<QLabel>(ratings, QStringLiteral("Monthly")));

    // Trends: weeks 01/06 then 12/30, described for screen readers.
    QWidget *trends = pageOf(screen, 1);
    auto *trendChart = trends->findChild<QChartView *>();
    QVERIFY(trendChart);
    QCOMPARE(trendChart->accessibleName(), QStringLiteral("Weekly ratings"));
    // 01/06 comes first although 12/30 is the earlier date. For this data, the order of the report
    // and the order of the labels both lead to that sequence.
    QCOMPARE(
        trendChart->accessibleDescription(), QStringLiteral("Food: 01/06 4.5, 12/30 2; Service: 01/06 3.5, 12/30 2.5"));
    QVERIFY(testsupport::findByText<LegendItem>(trends, QStringLiteral("Food")));
    QVERIFY(testsupport::findByText<LegendItem>(trends, QStringLiteral("Service")));

    // Comments: chips shaded 900, 500 and (180 →) 200; rows with visits; monthly chart.
    QWidget *comments = pageOf(screen, 2);
    const auto chips = comments->findChildren<KeywordChip *>();
    QCOMPARE(chips.size(), 3);
    QCOMPARE(chips[0]->text(), QStringLiteral("biryani"));
    // The shades in the comment above fit 100 + 800 × count / largest count: 10 of 10 gives 900, 5
    // of 10 gives 500, and 1 of 10 gives 180, which is taken to 200.
    QCOMPARE(chips[0]->background(), QColor(0xFF0D47A1));
    QCOMPARE(chips[1]->background(), QColor(0xFF2196F3));
    QCOMPARE(chips[2]->background(), QColor(0xFF90CAF9));
    QVERIFY(testsupport::findByText<QLabel>(comments, QStringLiteral("3x")));
    QVERIFY(testsupport::findByText<QLabel>(comments, QStringLiteral("2x")));
    QVERIFY(testsupport::findByText<QLabel>(comments, QStringLiteral("9876543210")));
    QVERIFY(testsupport::findByText<QLabel>(comments, QStringLiteral("🔁 Repeat Customers Trend")));
    auto *monthly = comments->findChild<QChartView *>();
    QCOMPARE(monthly->accessibleName(), QStringLiteral("Repeat customers per month"));
    // The counts arrive as text, and a fraction such as "7.5" is kept rather than rounded to a
    // whole number.
    QCOMPARE(monthly->accessibleDescription(), QStringLiteral("Repeat customers: 2024-12 4, 2025-01 7.5"));

    // Sentiment: ring sections by exact label, legend of three, keywords by exact sentiment.
    QWidget *sentiment = pageOf(screen, 3);
    auto *ring = sentiment->findChild<QChartView *>();
    QCOMPARE(ring->accessibleName(), QStringLiteral("Sentiment"));
    // Shares are truncated, not rounded, so 45.9 is read out as 45% and the three figures add up
    // to 99.
    QCOMPARE(ring->accessibleDescription(), QStringLiteral("Positive 45%, Neutral 30%, Negative 24%"));
    // value(0) gives null for a chart without series, and the cast passes null on, so the check
    // below reports a missing pie instead of crashing.
    auto *pie = qobject_cast<QPieSeries *>(ring->chart()->series().value(0));
    QVERIFY(pie);
    QCOMPARE(pie->slices().size(), 3);
    QCOMPARE(pie->slices()[0]->color(), QColor(0xFF4CAF50));
    QCOMPARE(pie->slices()[1]->color(), QColor(0xFF9E9E9E));
    QCOMPARE(pie->slices()[2]->color(), QColor(0xFFF44336));
    QCOMPARE(sentiment->findChildren<LegendItem *>().size(), 3);
    const auto positive
        = sentiment->findChild<QWidget *>(QStringLiteral("positiveChips"))->findChildren<KeywordChip *>();
    QCOMPARE(positive.size(), 1);
    QCOMPARE(positive[0]->text(), QStringLiteral("tasty"));
    QCOMPARE(positive[0]->background(), QColor(0xFFC8E6C9));
    const auto negative
        = sentiment->findChild<QWidget *>(QStringLiteral("negativeChips"))->findChildren<KeywordChip *>();
    QCOMPARE(negative.size(), 1);
    QCOMPARE(negative[0]->text(), QStringLiteral("cold"));
}

void TestAnalyticsScreen::noTokenSendsNoAuthorization()
{
    // init() has set a token, so it must be removed before the screen opens and sends its first
    // request.
    AuthService::token.reset();
    scriptAll();
    auto *screen = openScreen();
    QTRY_COMPARE(screen->frame()->body(), AnalyticsFrame::Body::Pages);
    const auto requests = m_backend->requests();
    QCOMPARE(requests.size(), std::size_t(8));
    for (const auto &r : requests)
        QVERIFY(!r.hasHeader("Authorization"));
}

void TestAnalyticsScreen::apiUrlWithTrailingSlashIsNotTrimmed()
{
    // The report paths begin with a slash themselves, so joining them to this base gives "//"
    // after the port. The test holds the screen to sending that unchanged.
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ() + QLatin1Char('/')}});
    scriptAll();
    auto *screen = openScreen();
    QTRY_COMPARE(screen->frame()->body(), AnalyticsFrame::Body::Pages);
    const auto requests = m_backend->requests();
    QCOMPARE(requests.size(), std::size_t(8));
    // Qt 6.4's HTTP client normalizes the request path and folds a leading "//" into "/".
    QEXPECT_FAIL("", "Qt 6.4 sends a leading // in the path as /", Continue);
    // The expected failure above covers just this comparison. Should the double slash arrive
    // intact, the unexpected pass is reported as a failure, which signals that the marker has to
    // go.
    QCOMPARE(QString::fromStdString(requests[0].path), QStringLiteral("//api/analytics/summary"));
    // The backend matches raw paths, so the cards can show only because the folded path equals the
    // scripted one. With "//" on the wire, the scripts would need the second slash too.
    QCOMPARE(screen->frame()->currentPage()->findChildren<RatingCard *>().size(), 3);
}

void TestAnalyticsScreen::someFailingOthersDelayedThenRetry()
{
    // The delays keep the loading state long enough to be seen. Requests run one after another, so
    // the four reports left with 60 ms and the last one with 150 ms take at least 390 ms together.
    scriptAll(60);
    // Four ways not to deliver a usable report: a server error, an empty 204, a 201 whose body is
    // valid JSON, and a delayed 200 with null. Each is queued once, so the retry further down
    // meets the good answers of scriptAll().
    m_backend->scriptOnce("GET", "/api/analytics/summary", {.status = 500, .body = R"({"error":"x"})"});
    m_backend->scriptOnce("GET", "/api/analytics/trends", {.status = 204, .contentType = ""});
    m_backend->scriptOnce("GET", "/api/sentiment/distribution", {.status = 201, .body = "[]"});
    m_backend->scriptOnce("GET", "/api/sentiment/keywords", {.status = 200, .body = "null", .delayMs = 150});
    auto *screen = openScreen();
    QCOMPARE(screen->frame()->body(), AnalyticsFrame::Body::Loading);
    QTRY_COMPARE(screen->frame()->body(), AnalyticsFrame::Body::Pages);

    QCOMPARE(placeholderText(pageOf(screen, 0)), QStringLiteral("Failed to load Ratings"));
    QCOMPARE(placeholderText(pageOf(screen, 1)), QStringLiteral("Failed to load Trends"));
    QCOMPARE(placeholderText(pageOf(screen, 2)), QString()); // comments unaffected
    QCOMPARE(pageOf(screen, 2)->findChildren<KeywordChip *>().size(), 3);
    QCOMPARE(placeholderText(pageOf(screen, 3)), QStringLiteral("Failed to load Sentiment"));
    QCOMPARE(m_backend->requestCount(), std::size_t(8));

    // Retry on one tab reloads all eight and returns the whole body to the busy indicator.
    QWidget *trends = pageOf(screen, 1);
    QTest::mouseClick(testsupport::buttonByText(trends, QStringLiteral("Retry")), Qt::LeftButton);
    // Checked without running the event loop, so the click itself must switch the body to loading.
    // An update that waited for the first answer would fail here.
    QCOMPARE(screen->frame()->body(), AnalyticsFrame::Body::Loading);
    // The finder returns hidden widgets as well, so the old page may still exist as long as the
    // button found is not visible.
    QVERIFY(!testsupport::buttonByText(screen->frame(), QStringLiteral("Retry"))
        || !testsupport::buttonByText(screen->frame(), QStringLiteral("Retry"))->isVisible());
    QTRY_COMPARE(screen->frame()->body(), AnalyticsFrame::Body::Pages);
    // Eight requests from the first load and eight from the retry: reports that had succeeded are
    // fetched again too.
    QCOMPARE(m_backend->requestCount(), std::size_t(16));
    QCOMPARE(screen->frame()->tabBar()->currentIndex(), 1);
    QVERIFY(screen->frame()->currentPage()->findChild<QChartView *>());
    QCOMPARE(pageOf(screen, 0)->findChildren<RatingCard *>().size(), 3);
}

void TestAnalyticsScreen::allFailing()
{
    for (const auto &source : Analytics::reportSources)
        m_backend->script("GET", source.path, {.status = 503, .body = "{}"});
    auto *screen = openScreen();
    QTRY_COMPARE(screen->frame()->body(), AnalyticsFrame::Body::Pages);
    const QStringList names{"Ratings", "Trends", "Comments", "Sentiment"};
    for (int tab = 0; tab < 4; ++tab) {
        QWidget *page = pageOf(screen, tab);
        QCOMPARE(placeholderText(page), QStringLiteral("Failed to load ") + names[tab]);
        QVERIFY(testsupport::buttonByText(page, QStringLiteral("Retry")));
    }
}

void TestAnalyticsScreen::noApiUrlShowsBareRetry()
{
    // No environment at all, unlike the entries without API_URL set further down. Both must end in
    // the failed state without a request going out.
    Env::setForTesting(std::nullopt);
    auto *screen = openScreen();
    QTRY_COMPARE(screen->frame()->body(), AnalyticsFrame::Body::Failed);
    auto *retry = testsupport::buttonByText(screen, QStringLiteral("Retry"));
    QVERIFY(retry && retry->isVisible());
    // Nothing but the button: no message.
    for (QLabel *label : screen->frame()->findChildren<QLabel *>()) {
        // The screen's title is the one visible label allowed. QVERIFY2 prints the text of any
        // other, which names the stray message at once.
        if (label->isVisible())
            QVERIFY2(label->text() == QStringLiteral("Analytics"), qPrintable(label->text()));
    }
    QCOMPARE(m_backend->requestCount(), std::size_t(0));

    Env::setForTesting(Env::Entries{{QStringLiteral("OTHER"), QStringLiteral("x")}});
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_COMPARE(screen->frame()->body(), AnalyticsFrame::Body::Failed);
    QCOMPARE(m_backend->requestCount(), std::size_t(0));

    scriptAll();
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}});
    // The button is looked up anew, so the test does not depend on the earlier one having outlived
    // the second load.
    QTest::mouseClick(testsupport::buttonByText(screen, QStringLiteral("Retry")), Qt::LeftButton);
    QTRY_COMPARE(screen->frame()->body(), AnalyticsFrame::Body::Pages);
    QCOMPARE(m_backend->requestCount(), std::size_t(8));
}

void TestAnalyticsScreen::wrongShapes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    // Index of the tab that must show its failure message, while the other three must load. The
    // order is Ratings, Trends, Comments, Sentiment.
    QTest::addColumn<int>("brokenTab"); // -1: none
    QTest::newRow("summary array") << "/api/analytics/summary"
                                   << "[1,2]" << 0;
    QTest::newRow("summary string") << "/api/analytics/summary"
                                    << R"("4.5")" << 0;
    QTest::newRow("trends object") << "/api/analytics/trends"
                                   << R"({"day":"2024-01-01"})" << 1;
    // Trend averages must be text. The same plain number is fine in the summary, where
    // goodReport() uses one for the daily service average.
    QTest::newRow("trends number average") << "/api/analytics/trends"
                                           << R"([{"day":"2024-01-01","avg_food":4.5,"avg_service":"4"}])" << 1;
    QTest::newRow("trends bad day") << "/api/analytics/trends"
                                    << R"([{"day":"Monday","avg_food":"4.5","avg_service":"4"}])" << 1;
    // Keyword counts go the other way from trend averages: they must be numbers, and "9" as text
    // costs the whole Comments tab.
    QTest::newRow("keywords count text") << "/api/analytics/keywords"
                                         << R"([{"word":"a","count":"9"}])" << 2;
    QTest::newRow("repeats object") << "/api/analytics/repeats"
                                    << R"({"customer_name":"A"})" << 2;
    // Monthly repeat counts are expected as text, so the number 4 is the wrong shape here.
    QTest::newRow("monthly count number") << "/api/analytics/repeat-trends/monthly"
                                          << R"([{"period":"2024-01","repeat_count":4}])" << 2;
    QTest::newRow("sentiment count text") << "/api/sentiment/distribution"
                                          << R"([{"label":"Positive","count":"4"}])" << 3;
    QTest::newRow("top tables anything") << "/api/analytics/top-tables"
                                         << R"("nonsense")" << -1;
    QTest::newRow("sentiment keywords object") << "/api/sentiment/keywords"
                                               << R"({"word":"x"})" << -1;
    // A body of 100,000 opening brackets that are never closed. A parser that recursed once per
    // level could exhaust the stack, so the load has to survive this and lose no more than the
    // Comments tab.
    QTest::newRow("deeply nested") << "/api/analytics/keywords" << QString(QStringLiteral("[").repeated(100000)) << 2;
}

void TestAnalyticsScreen::wrongShapes()
{
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(int, brokenTab);
    scriptAll();
    // Replaces the good answer for this one path, so it must come after scriptAll(), which would
    // otherwise put the good one back.
    m_backend->script("GET", path.toStdString(), {.body = body.toStdString()});
    auto *screen = openScreen();
    QTRY_COMPARE(screen->frame()->body(), AnalyticsFrame::Body::Pages);
    const QStringList names{"Ratings", "Trends", "Comments", "Sentiment"};
    for (int tab = 0; tab < 4; ++tab) {
        QWidget *page = pageOf(screen, tab);
        // A brokenTab of -1 never equals a tab index, so such rows expect all four tabs to load.
        QCOMPARE(placeholderText(page), tab == brokenTab ? QStringLiteral("Failed to load ") + names[tab] : QString());
    }
    if (path.endsWith(QLatin1String("/sentiment/keywords"))) {
        // The ring still shows; both keyword sections are empty.
        QWidget *sentiment = pageOf(screen, 3);
        QVERIFY(sentiment->findChild<QChartView *>());
        QCOMPARE(sentiment->findChildren<KeywordChip *>().size(), 0);
        QVERIFY(testsupport::findByText<QLabel>(sentiment, QStringLiteral("Positive Keywords")));
    }
}

void TestAnalyticsScreen::tabsSwitchWhileLoading()
{
    // Eight answers in sequence at 40 ms each leave at least 320 ms in which to click a tab while
    // the screen is still loading.
    scriptAll(40);
    auto *screen = openScreen();
    QTabBar *tabs = screen->frame()->tabBar();
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->tabText(3), QStringLiteral("Sentiment"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QCOMPARE(tabs->currentIndex(), 2);
    QCOMPARE(screen->frame()->body(), AnalyticsFrame::Body::Loading);
    QTRY_COMPARE(screen->frame()->body(), AnalyticsFrame::Body::Pages);
    // The tab chosen during loading decides which page appears once the reports are in.
    QCOMPARE(screen->frame()->currentPage()->objectName(), QStringLiteral("commentsPage"));
    // Strictly one after another: each arrived after the one before had its (delayed) answer.
    QCOMPARE(m_backend->requestCount(), std::size_t(8));
}

void TestAnalyticsScreen::resultAfterCloseIsDropped()
{
    scriptAll();
    // The summary is the first report in the table, so holding it stops the whole sequence after
    // one request.
    m_backend->script("GET", "/api/analytics/summary", {.noAnswer = true});
    m_host->push(new QWidget); // the page the screen returns to
    // QPointer becomes null when the screen is destroyed, which lets the test observe the deletion
    // without touching a dangling pointer.
    QPointer<AnalyticsScreen> screen = openScreen();
    // Waits until the request has reached the server, so the screen is closed with a request
    // really in flight and not before the load began.
    QTRY_COMPARE(m_backend->requestCount(), std::size_t(1));
    QVERIFY(m_host->navigator->pop());
    QTRY_VERIFY(screen.isNull());
    // One after another: nothing else went out while the first report was unanswered.
    QCOMPARE(m_backend->requestCount(), std::size_t(1));
    // The load finishes unobserved: the other seven still go out, nothing touches the dead screen.
    m_backend->release();
    // release() answers the held request with 503. That counts as one failed report and the load
    // moves on, which makes 1 + 7 = 8 requests.
    QTRY_COMPARE(m_backend->requestCount(), std::size_t(8));
    // The count rises when a request arrives, before its answer has been handled. Running events
    // once more gives the late results a chance to reach the closed screen while the test is still
    // watching.
    TestHost::settle();
}

void TestAnalyticsScreen::unansweredReportTimesOut()
{
    scriptAll();
    m_backend->script("GET", "/api/analytics/keywords", {.noAnswer = true});
    auto *screen = openScreen();
    // The held request ends only when the client gives up, which takes longer than the usual five
    // seconds of QTRY_COMPARE, hence the wider limit.
    QTRY_COMPARE_WITH_TIMEOUT(screen->frame()->body(), AnalyticsFrame::Body::Pages, 45000);
    // A report that timed out keeps its key with a null value, and it is this null that the
    // Comments tab turns into its failure message.
    QVERIFY(JsonText::member(*screen->analyticsData(), "keywords").is_null());
    QCOMPARE(placeholderText(pageOf(screen, 2)), QStringLiteral("Failed to load Comments"));
    // Keywords is the third report, so the five after it still went out, and the one that timed
    // out was not sent a second time.
    QCOMPARE(m_backend->requestCount(), std::size_t(8));
}

void TestAnalyticsScreen::dashboardTileOpensScreen()
{
    AuthService::role = QStringLiteral("manager");
    scriptAll();
    auto *dashboard = m_host->push(new DashboardScreen(QStringLiteral("manager")));
    QAbstractButton *tile = testsupport::buttonByText(dashboard, QStringLiteral("Analytics"));
    QVERIFY(tile);
    QTest::mouseClick(tile, Qt::LeftButton);
    // The cast is null while the dashboard is still on top, so the wait ends once the analytics
    // screen has taken its place.
    QTRY_VERIFY(qobject_cast<AnalyticsScreen *>(m_host->navigator->top()));
    // cleanup() does not touch the role, so it is put back here for the tests that follow.
    AuthService::role.reset();
}

void TestAnalyticsScreen::manyRepeatRowsBuiltAsTheyScrollIn()
{
    std::vector<Analytics::RepeatCustomer> customers;
    for (int i = 0; i < 300; ++i)
        customers.push_back({QStringLiteral("Guest %1").arg(i), QString(), QStringLiteral("%1x").arg(i)});
    // The page is built directly with customers alone, so no backend or load is involved and row
    // building is tested by itself.
    CommentsPage page({}, customers, {});
    page.resize(600, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *list = page.findChild<RepeatCustomerList *>();
    QVERIFY(list);
    QVERIFY(testsupport::findByText<QLabel>(&page, QStringLiteral("Guest 0")));
    QTRY_VERIFY(list->rowWidget(0) && list->rowWidget(0)->isVisible());
    // rowWidget() gives null for a row that has no widget yet. Together with the label count
    // below, this shows that rows are created for the visible part and not for all 300.
    QVERIFY(!list->rowWidget(299));
    QVERIFY(page.findChildren<QLabel *>(QStringLiteral("customerNameLabel")).size() < 60);

    // Scrolled to the end, the last customers are real labels in view, the rows in between are not.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // No events run between the scroll and this call, so the rows must be built while the scroll
    // bar changes its value, not on a later paint or timer.
    QWidget *last = list->rowWidget(299);
    QVERIFY(last && last->isVisible());
    // Rows follow each other without gaps; the last ends the column, above the page's margin of 16.
    QCOMPARE(list->rowWidget(298)->y() + list->rowHeight(), last->y());
    QCOMPARE(last->y() + list->rowHeight() + 16, list->viewport()->height());
    QVERIFY(testsupport::findByText<QLabel>(last, QStringLiteral("Guest 299")));
    QVERIFY(testsupport::findByText<QLabel>(last, QStringLiteral("299x")));
    // Jumping to the end must not build the rows that were passed over on the way.
    QVERIFY(!list->rowWidget(150));
}

void TestAnalyticsScreen::lastOfAMillionRepeatRowsReachable_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("scroll bar") << "bar";
    QTest::newRow("End key") << "End";
    QTest::newRow("PageDown key") << "PageDown";
    QTest::newRow("mouse wheel") << "wheel";
}

void TestAnalyticsScreen::lastOfAMillionRepeatRowsReachable()
{
    QFETCH(QString, way);
    // At 17 pixels or more a row, a million rows exceed 16,777,215 pixels, the greatest height a
    // QWidget can have. A column made as one tall widget would cut off its last rows, so reaching
    // them is worth testing in each way a user can scroll.
    constexpr int count = 1'000'000;
    // Copies of one text share it; only the last rows have texts of their own.
    std::vector<Analytics::RepeatCustomer> customers(count, {QStringLiteral("Guest"), QString(), QStringLiteral("2x")});
    // The last three rows get texts that can be told apart. Row 999999 reads "Guest 999999",
    // "98999999" and, from 999999 % 10 = 9, "9x".
    for (int i = count - 3; i < count; ++i)
        customers[std::size_t(i)]
            = {QStringLiteral("Guest %1").arg(i), QStringLiteral("98%1").arg(i), QStringLiteral("%1x").arg(i % 10)};
    CommentsPage page({}, customers, {});
    page.resize(600, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *list = page.findChild<RepeatCustomerList *>();
    QVERIFY(list);
    // The scroll area may be the list itself or one around it. Keys, wheel events and the
    // visibility check all go to whichever one really scrolls.
    QAbstractScrollArea *area = scrollerOf(list);
    QScrollBar *bar = area->verticalScrollBar();
    if (way == QLatin1String("bar")) {
        bar->setValue(bar->maximum());
    } else if (way == QLatin1String("End")) {
        QTest::keyClick(area, Qt::Key_End);
    } else {
        // From a little above the end, a few pages or wheel turns reach it.
        const bool keys = way == QLatin1String("PageDown");
        // One PageDown moves by pageStep and one wheel notch by singleStep times the wheel's line
        // count. Starting two such moves above the end, the three below must arrive, with the
        // third stopped at the maximum.
        bar->setValue(
            bar->maximum() - 2 * (keys ? bar->pageStep() : bar->singleStep() * QApplication::wheelScrollLines()));
        for (int i = 0; i < 3; ++i) {
            if (keys)
                QTest::keyClick(area, Qt::Key_PageDown);
            else
                wheelDown(area->viewport());
        }
    }
    QCOMPARE(bar->value(), bar->maximum());
    QWidget *last = list->rowWidget(count - 1);
    QVERIFY(last && last->isVisible());
    // The row is mapped into the viewport's coordinates and must lie wholly inside it. isVisible()
    // alone would also be true for a row that is scrolled out or cut off at the edge.
    QVERIFY(area->viewport()->rect().contains(QRect(last->mapTo(area->viewport(), QPoint(0, 0)), last->size())));
    QVERIFY(testsupport::findByText<QLabel>(last, QStringLiteral("Guest 999999")));
    QVERIFY(testsupport::findByText<QLabel>(last, QStringLiteral("98999999")));
    QVERIFY(testsupport::findByText<QLabel>(last, QStringLiteral("9x")));
    QWidget *before = list->rowWidget(count - 2);
    QVERIFY(before && testsupport::findByText<QLabel>(before, QStringLiteral("Guest 999998")));
    QVERIFY(page.findChildren<QLabel *>(QStringLiteral("customerNameLabel")).size() < 60);
}

// Not a check: with VORNEX_LIST_SHOTS (a folder) set, saves the Comments tab with many repeat
// customers at its top and at its end in both themes, for a person to look at.
void TestAnalyticsScreen::screenshots()
{
    const QString shots = qEnvironmentVariable("VORNEX_LIST_SHOTS");
    if (shots.isEmpty())
        QSKIP("VORNEX_LIST_SHOTS not set");
    scriptAll();
    Json repeats = Json::array();
    for (int i = 0; i < 5000; ++i) {
        // Every third guest has no phone, so both kinds of row appear. The others get ten digits,
        // as 10000 + i stays at five digits up to 14999, and the visits run from 2 to 10.
        repeats.push_back({{"customer_name", "Guest " + std::to_string(i)},
            {"customer_phone", i % 3 ? Json("98765" + std::to_string(10000 + i)) : Json(nullptr)},
            {"feedbacks", 2 + i % 9}});
    }
    m_backend->script("GET", "/api/analytics/repeats", answer(repeats));
    // The narrow window is set before the screen opens, so the page is laid out at the size that
    // will be saved.
    m_host->window->resize(520, 760);
    auto *screen = openScreen();
    QTRY_COMPARE(screen->frame()->body(), AnalyticsFrame::Body::Pages);
    auto *list = pageOf(screen, 2)->findChild<RepeatCustomerList *>();
    for (const auto &[mode, name] : {std::pair(ThemeMode::Light, "light"), std::pair(ThemeMode::Dark, "dark")}) {
        Theme::apply(mode);
        QTest::keyClick(list, Qt::Key_Home);
        // Gives the theme change and the scrolling time to be laid out and painted before the
        // window is grabbed.
        QTest::qWait(200);
        // The theme name is filled in before the folder is put in front, so a percent sign in the
        // folder's name is left alone. save() fails when the folder does not exist, and the check
        // reports that.
        QVERIFY(m_host->window->grab().save(shots + QStringLiteral("/comments_top_%1.png").arg(QLatin1String(name))));
        QTest::keyClick(list, Qt::Key_End);
        QTest::qWait(200);
        QVERIFY(m_host->window->grab().save(shots + QStringLiteral("/comments_end_%1.png").arg(QLatin1String(name))));
    }
    // Returns to the light theme, so that the dark one does not stay in force after this test.
    Theme::apply(ThemeMode::Light);
}

// Supplies main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in
// this .cpp file, so its generated moc code has to be included below.
QTEST_MAIN(TestAnalyticsScreen)
#include "tst_analytics_screen.moc"
