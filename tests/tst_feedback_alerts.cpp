// Background checks for unhappy guests, in a real window against a loopback backend that gets
// new feedback between checks: the alert in the message bar (offscreen has no system tray) and
// what a click on it opens, one alert for many guests, the dashboard's badge and its clearing,
// the silent first check, no check while signed out, failed checks, and the console's lines.

#include "app.h"
#include "core/env_file.h"
#include "core/feedback_alerts.h"
#include "screens/dashboard_screen.h"
#include "screens/feedback/feedback_alert_tray.h"
#include "screens/feedback/feedback_card_list.h"
#include "screens/feedback/feedback_list_screen.h"
#include "screens/login_screen.h"
#include "services/auth_service.h"
#include "services/feedback_watch.h"
#include "support/console_capture.h"
#include "support/json_rows.h"
#include "support/loopback_backend.h"
#include "support/memory_store.h"
#include "support/message_log.h"
#include "support/test_host.h"
#include "support/widget_finders.h"
#include "support/colour_sampling.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <QtTest>

#include <memory>

using namespace std::chrono_literals;
using testsupport::buttonByText;
using testsupport::ConsoleCapture;
using testsupport::LoopbackBackend;
using testsupport::MessageLog;
using testsupport::ScriptedResponse;
using testsupport::TestHost;

namespace {

const std::string feedbackPath = "/api/feedback";
const QString token = QStringLiteral("tok-5f2a9c81e4d7");
// Start of the line the watch writes to the console for a failed check; used to pick those lines
// out of the captured output.
const QString checkFailed = QStringLiteral("⚠️ Feedback check failed: ");
// Given straight to the watch, so the 15-second minimum for the environment value does not apply
// and a test can sit through several checks.
constexpr auto period = 120ms;

// Everything that tells guests apart is derived from n, so equal numbers give equal identities and
// a test can serve the same guest again by repeating the number.
Json entry(int n, int food, int service, const std::string &comment = "Lovely evening")
{
    Json e = Json::object();
    // Appended rather than "literal" + std::to_string(...), which GCC 12 wrongly warns about in
    // Release builds.
    const auto joined = [](std::string head, const std::string &tail) { return head.append(tail); };
    e["customer_name"] = joined("Guest ", std::to_string(n));
    e["customer_phone"] = joined("98765", std::to_string(10000 + n));
    e["restaurant_name"] = "Spice Hub";
    e["table_number"] = joined("T", std::to_string(n));
    e["comment"] = comment;
    // The minute runs from 10 to 59 and so has two digits: n = 41 gives 14:51, n = 60 gives 14:20.
    // It repeats every 50 guests, but phone and table still differ.
    e["created_at"] = joined(joined("2024-03-05T14:", std::to_string(10 + n % 50)), ":00Z");
    e["food_rating"] = food;
    e["service_rating"] = service;
    return e;
}

// n happy guests numbered from first.
Json happyGuests(int first, int n)
{
    Json list = Json::array();
    for (int i = first; i < first + n; ++i)
        list.push_back(entry(i, 5, 4));
    return list;
}

// Puts the first list in front of the second. The first is taken by value because it is extended
// and returned; the second stays as it was.
Json joined(Json newer, const Json &older)
{
    for (const Json &e : older)
        newer.push_back(e);
    return newer;
}

QAbstractButton *feedbackTile(QWidget *dashboard)
{
    // The dashboard's tiles share one object name, so the text decides. Without a match the result
    // is null, which a test should check before using the tile.
    for (auto *tile : dashboard->findChildren<QAbstractButton *>(QStringLiteral("dashboardTile"))) {
        if (tile->text() == QLatin1String("Feedback Listing"))
            return tile;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(ThemeMode)

class TestFeedbackAlerts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void alertsForGuestsWhoArriveAfterTheFirstCheck_data();
    void alertsForGuestsWhoArriveAfterTheFirstCheck();
    void badgeCountsUntilTheListOpens();
    void badgeIsDrawnOnTheTile_data();
    void badgeIsDrawnOnTheTile();
    void alertOpensTheListAtTheGuestsCard();
    void checksOnlyWhileSignedIn();
    void failedCheckIsSilentOnScreen_data();
    void failedCheckIsSilentOnScreen();
    void keepsOnlyTheIdentitiesOfTheLatestList();
    void consoleFollowsTheEnvironmentFile_data();
    void consoleFollowsTheEnvironmentFile();

private:
    // A signed-in window as the console sets it up: the watch, its tray and the dashboard.
    void signInWithDashboard();
    // Waits for the end of the next check and says whether it succeeded.
    bool nextCheck();
    void serve(const Json &list);

    std::unique_ptr<LoopbackBackend> m_backend;
    std::unique_ptr<ConsoleCapture> m_console;
    std::unique_ptr<TestHost> m_host;
    // Both are created by a test with the host's window and are not deleted here. cleanup() clears
    // the pointers once the host is gone. They stay null in the test that runs the whole
    // application.
    FeedbackWatch *m_watch = nullptr;
    FeedbackAlertTray *m_tray = nullptr;
    // Becomes null by itself when the dashboard is destroyed, for example after a logout.
    QPointer<QWidget> m_dashboard;
    testsupport::MemoryStore *m_store = nullptr;
};

void TestFeedbackAlerts::init()
{
    // The backend comes first because its address goes into the environment entries on the next
    // line.
    m_backend = std::make_unique<LoopbackBackend>();
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}});
    // Stands in for the stored session. The pointer is kept so that a test can put a token and a
    // role there before the window opens.
    m_store = testsupport::installMemoryStore();
    m_console = std::make_unique<ConsoleCapture>();
    AuthService::token.reset();
    AuthService::role.reset();
}

void TestFeedbackAlerts::cleanup()
{
    // The window goes first, while the console is still captured and the backend still answers. A
    // check in progress thus has no chance to outlive what it talks to.
    m_host.reset();
    m_watch = nullptr;
    m_tray = nullptr;
    // Whatever a test did, no console line carried the session token.
    const QStringList lines = m_console->lines();
    // The lines were copied above, because the capture is gone after this.
    m_console.reset();
    for (const QString &line : lines)
        QVERIFY2(!line.contains(token), qPrintable(line));
    m_backend.reset();
    Env::setForTesting(std::nullopt);
    AuthService::token.reset();
    AuthService::role.reset();
    // The theme belongs to the application, so the dark row of the badge test would otherwise
    // colour the tests after it.
    Theme::apply(ThemeMode::Light);
}

void TestFeedbackAlerts::serve(const Json &list)
{
    // The reply holds for every later check until the next call replaces it, unlike the single
    // reply set with scriptOnce.
    m_backend->script("GET", feedbackPath, {.body = JsonText::encode(list).toStdString()});
}

// Call serve() before this: checks begin with the dashboard, and the first list received is what
// the watch learns from.
void TestFeedbackAlerts::signInWithDashboard()
{
    // The session is set both in AuthService and in the store, and before the dashboard exists,
    // because being signed in is what lets checks run.
    AuthService::token = token;
    AuthService::role = QStringLiteral("manager");
    m_store->values.insert(QString::fromLatin1(AuthService::tokenKey), token);
    m_store->values.insert(QString::fromLatin1(AuthService::roleKey), QStringLiteral("manager"));
    m_host = std::make_unique<TestHost>();
    m_host->navigator->setRoutes({{QStringLiteral("/login"), [] { return static_cast<QWidget *>(new LoginScreen); }}});
    // The watch has to exist before the tray that listens to it, and both before the dashboard
    // that starts the checks.
    m_watch = new FeedbackWatch(period, m_host->window.get());
    m_tray = new FeedbackAlertTray(m_watch, m_host->window.get(), m_host->navigator);
    m_dashboard = m_host->push(new DashboardScreen(QStringLiteral("manager")));
}

bool TestFeedbackAlerts::nextCheck()
{
    // The spy hears checks that end after this point. Call serve() first and then this, with no
    // event loop in between, so that the new list is the one that gets checked.
    QSignalSpy finished(m_watch, &FeedbackWatch::checkFinished);
    // A timeout gives false, just like a failed check. A test that expects a failure needs a
    // second sign that a check really took place.
    if (!finished.wait(10000))
        return false;
    return finished.first().first().toBool();
}

void TestFeedbackAlerts::alertsForGuestsWhoArriveAfterTheFirstCheck_data()
{
    QTest::addColumn<JsonRow>("arriving");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("badge");

    QTest::newRow("one unhappy guest")
        << Json{entry(41, 2, 5, "Soup was cold")} << QStringList{u"Unhappy guest at table T41"_qs} << u"1 new"_qs;
    // The badge counts all three newcomers, the alert just the one who is unhappy.
    QTest::newRow("unhappy among happy")
        << joined(happyGuests(50, 2), Json{entry(42, 5, 1)}) << QStringList{u"Unhappy guest at table T42"_qs}
        << u"3 new"_qs;
    Json ten = Json::array();
    for (int i = 60; i < 70; ++i)
        ten.push_back(entry(i, 1, 2));
    QTest::newRow("ten at once, one alert") << ten << QStringList{u"10 unhappy guests"_qs} << u"10 new"_qs;
    QTest::newRow("happy guests only") << happyGuests(70, 2) << QStringList{} << u"2 new"_qs;
    // A rating of 3 raises no alert but still counts on the badge.
    QTest::newRow("okay is not unhappy") << Json{entry(43, 3, 3)} << QStringList{} << u"1 new"_qs;
}

void TestFeedbackAlerts::alertsForGuestsWhoArriveAfterTheFirstCheck()
{
    const Json arriving = fetchJson("arriving");
    QFETCH(QStringList, messages);
    QFETCH(QString, badge);

    // What is there at sign-in, unhappy guests included, only teaches the watch.
    const Json existing = joined(happyGuests(1, 3), Json{entry(4, 1, 1), entry(5, 2, 5)});
    // Guests 4 and 5 are unhappy but were there before sign-in, so they must never show up in the
    // messages.
    serve(existing);
    signInWithDashboard();
    // Set up before the first check ends, so that a message wrongly raised by that check would be
    // caught.
    MessageLog shown(*m_host);
    QVERIFY(m_tray->trayIcon() == nullptr); // offscreen: no system tray, the message bar instead
    QVERIFY(nextCheck());
    // The first check learns the list; the second meets the same list and must find nothing new.
    QVERIFY(nextCheck());
    QCOMPARE(shown.seen(), QStringList{});
    QAbstractButton *tile = feedbackTile(m_dashboard);
    QVERIFY(tile);
    // The badge text is also the tile's accessible description, which lets the tests read it
    // without looking at pixels.
    QCOMPARE(tile->accessibleDescription(), QString());

    serve(joined(arriving, existing));
    QVERIFY(nextCheck());
    // Read right after the check's end without further waiting: the message and the badge must be
    // in place by then.
    QCOMPARE(shown.seen(), messages);
    QCOMPARE(tile->accessibleDescription(), badge);
    QCOMPARE(tile->accessibleName(), u"Feedback Listing"_qs);
    // The same list again raises nothing more.
    QVERIFY(nextCheck());
    // The log gathers messages, so an alert raised twice would appear as a second line here.
    QCOMPARE(shown.seen(), messages);
    QCOMPARE(tile->accessibleDescription(), badge);
}

void TestFeedbackAlerts::badgeCountsUntilTheListOpens()
{
    const Json existing = happyGuests(1, 4);
    serve(existing);
    signInWithDashboard();
    QVERIFY(nextCheck());
    serve(joined(happyGuests(10, 2), existing));
    QVERIFY(nextCheck());
    QAbstractButton *tile = feedbackTile(m_dashboard);
    QCOMPARE(tile->accessibleDescription(), u"2 new"_qs);
    // The list now holds three guests who came after sign-in, but this check finds just guest 20.
    // The badge must add up over checks, 2 + 1 = 3.
    serve(joined(happyGuests(20, 1), joined(happyGuests(10, 2), existing)));
    QVERIFY(nextCheck());
    QCOMPARE(tile->accessibleDescription(), u"3 new"_qs);

    QTest::mouseClick(tile, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<FeedbackListScreen *>(m_host->navigator->top()));
    // Opening the list clears the badge at once, not when the user comes back.
    QCOMPARE(tile->accessibleDescription(), QString());
    m_host->navigator->pop();
    TestHost::settle();
    QCOMPARE(tile->accessibleDescription(), QString());
    QCOMPARE(tile->accessibleName(), u"Feedback Listing"_qs);

    // Counting starts again from the list's opening.
    serve(joined(happyGuests(30, 1), joined(happyGuests(20, 1), joined(happyGuests(10, 2), existing))));
    // Guests 10, 11 and 20 are still in the list, but were counted before it was opened. Guest 30
    // alone makes the new count.
    QVERIFY(nextCheck());
    QCOMPARE(tile->accessibleDescription(), u"1 new"_qs);
}

void TestFeedbackAlerts::badgeIsDrawnOnTheTile_data()
{
    QTest::addColumn<ThemeMode>("mode");
    QTest::newRow("light") << ThemeMode::Light;
    QTest::newRow("dark") << ThemeMode::Dark;
}

void TestFeedbackAlerts::badgeIsDrawnOnTheTile()
{
    QFETCH(ThemeMode, mode);
    // Applied before the window is built, so both pictures are drawn in the same theme.
    Theme::apply(mode);
    const Json existing = happyGuests(1, 2);
    serve(existing);
    signInWithDashboard();
    QVERIFY(nextCheck());
    QAbstractButton *tile = feedbackTile(m_dashboard);
    // Taken after the silent first check, so the badge is the one thing that should differ in the
    // second picture.
    const QImage plain = testsupport::renderAt(tile);
    serve(joined(happyGuests(5, 3), existing));
    QVERIFY(nextCheck());
    QCOMPARE(tile->accessibleDescription(), u"3 new"_qs);
    const QImage badged = testsupport::renderAt(tile);

    // The pill sits in the top right corner in its dark red, with white text on it.
    const QRect corner(tile->width() / 2, 0, tile->width() / 2, tile->height() / 4);
    // Counts the pixels of each colour in the corner. Widget coordinates are scaled to image
    // pixels: for a tile 200 wide and 160 high at ratio 2, x runs from 200 to 397 and y from 0 to
    // 77. The mask drops the alpha byte, so that colours compare as plain RGB.
    const auto coloursIn = [&corner](const QImage &image) {
        QHash<QRgb, int> seen;
        const qreal ratio = image.devicePixelRatio();
        for (int y = int(corner.top() * ratio); y < int(corner.bottom() * ratio); ++y) {
            for (int x = int(corner.left() * ratio); x < int(corner.right() * ratio); ++x)
                ++seen[image.pixel(x, y) & 0xFFFFFF];
        }
        return seen;
    };
    const QRgb pillRed = 0xC62828, white = 0xFFFFFF;
    const auto before = coloursIn(plain);
    const auto after = coloursIn(badged);
    // The red must be absent without a badge, or finding it afterwards would prove nothing.
    QCOMPARE(before.value(pillRed), 0);
    // Loose minimums, since the exact number of pixels depends on font and scale. White is
    // compared with the earlier count because the corner may hold white already.
    QVERIFY(after.value(pillRed) > 100);
    QVERIFY(after.value(white) > before.value(white) + 20);
    // The rest of the tile is drawn as before.
    const qreal ratio = plain.devicePixelRatio();
    // In image pixels, as copy() does not scale by the device pixel ratio.
    const QRect lowerHalf(0, int(tile->height() / 2 * ratio), int(tile->width() * ratio), int(tile->height() / 2 * ratio));
    QCOMPARE(badged.copy(lowerHalf), plain.copy(lowerHalf));
    // Saves a picture for each theme when the variable names a folder; an ordinary run skips it.
    if (const QString folder = qEnvironmentVariable("VORNEX_SHOTS_DIR"); !folder.isEmpty())
        m_dashboard->grab().save(folder + u"/dashboard_badge_"_qs + QString::fromLatin1(QTest::currentDataTag()) + u".png"_qs);

    QTest::mouseClick(tile, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<FeedbackListScreen *>(m_host->navigator->top()));
    // The tile is rendered while the list covers it, to show that the pill itself goes and not
    // just its text.
    QCOMPARE(coloursIn(testsupport::renderAt(tile)).value(pillRed), 0);
}

void TestFeedbackAlerts::alertOpensTheListAtTheGuestsCard()
{
    // Enough guests that the newcomer's card starts far out of view.
    const Json existing = happyGuests(1, 40);
    serve(existing);
    signInWithDashboard();
    MessageLog shown(*m_host);
    QVERIFY(nextCheck());
    const Json unhappy = entry(99, 1, 4, "Waited an hour");
    // Here the newcomer goes behind the others, at index 40 of 41, the furthest from where the
    // list opens.
    serve(joined(existing, Json{unhappy}));
    QVERIFY(nextCheck());
    QCOMPARE(shown.seen(), QStringList{u"Unhappy guest at table T99"_qs});

    QPushButton *show = m_host->messageBar->action();
    // The null test comes first, because the bar may have no action button.
    QVERIFY(show && show->isVisible());
    QCOMPARE(show->text(), u"Show"_qs);
    QCOMPARE(show->accessibleName(), u"Show"_qs);
    QTest::mouseClick(show, Qt::LeftButton);

    FeedbackListScreen *screen = nullptr;
    // The assignment sits inside the check so that each retry looks at the top screen again and
    // keeps it for the lines below.
    QTRY_VERIFY((screen = qobject_cast<FeedbackListScreen *>(m_host->navigator->top())));
    auto *list = screen->findChild<FeedbackCardList *>();
    // The list loads its own data after opening; 40 guests and the newcomer must be there before a
    // card can be looked up.
    QTRY_COMPARE_WITH_TIMEOUT(list->entryCount(), 41, 10000);
    QWidget *card = nullptr;
    // Retried until the list has built a widget for this row.
    QTRY_VERIFY((card = list->itemWidget(40)));
    QTRY_VERIFY(card->findChild<QWidget *>(QStringLiteral("cardHighlight")));
    // The card's place is translated into the viewport's coordinates, so that scrolling is
    // accounted for and a card cut off at an edge fails.
    const QRect inView(card->mapTo(list->viewport(), QPoint(0, 0)), card->size());
    QVERIFY2(list->viewport()->rect().contains(inView), "the guest's card stands wholly in view");
    // The outline goes after two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!card->findChild<QWidget *>(QStringLiteral("cardHighlight")), 4000);
    // The first row may have no widget while it is out of view; that counts as not outlined.
    QVERIFY(list->itemWidget(0) == nullptr || !list->itemWidget(0)->findChild<QWidget *>(u"cardHighlight"_qs));
}

void TestFeedbackAlerts::checksOnlyWhileSignedIn()
{
    const Json existing = happyGuests(1, 3);
    serve(existing);
    // The same set-up as in signInWithDashboard(), but without a session and with the login screen
    // at the bottom.
    m_host = std::make_unique<TestHost>();
    m_host->navigator->setRoutes({{QStringLiteral("/login"), [] { return static_cast<QWidget *>(new LoginScreen); }}});
    m_watch = new FeedbackWatch(period, m_host->window.get());
    m_tray = new FeedbackAlertTray(m_watch, m_host->window.get(), m_host->navigator);
    m_host->push(new LoginScreen);
    // Signed out: periods pass without a request.
    QTest::qWait(int(period.count()) * 4);
    // Four periods have gone by, time for several checks if the watch ran without a session.
    QCOMPARE(m_backend->requestCount(), std::size_t(0));
    QVERIFY(!m_watch->isWatching());

    // Sign-in (the login screen replaces itself with the dashboard) starts the checks.
    AuthService::token = token;
    AuthService::role = QStringLiteral("waiter");
    // Built after the session is set, then put in place of the login screen as a real sign-in
    // does.
    m_dashboard = new DashboardScreen(QStringLiteral("waiter"));
    m_host->navigator->replaceTop(m_dashboard);
    QVERIFY(nextCheck());
    QVERIFY(nextCheck());
    // Nothing was sent before sign-in, so the first request recorded is the first check. It must
    // carry the session's token.
    QVERIFY(m_backend->requests().front().header("Authorization") == "Bearer " + token.toStdString());

    // Logout from the profile panel stops them.
    QTest::mouseClick(buttonByText(m_dashboard, QStringLiteral("Menu")), Qt::LeftButton);
    QAbstractButton *logout = buttonByText(m_dashboard, QStringLiteral("Logout"));
    QVERIFY(logout);
    // The panel needs a moment to open; the click has to wait until the button can be seen.
    QTRY_VERIFY(logout->isVisible());
    QTest::mouseClick(logout, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<LoginScreen *>(m_host->navigator->top()));
    QVERIFY(!m_watch->isWatching());
    QTest::qWait(int(period.count()) * 2); // a check under way when the session ended may still land
    // Taken after the waiting time above, so that a last request from the old session is part of
    // the count and does not look like a new one.
    const std::size_t afterLogout = m_backend->requestCount();
    QTest::qWait(int(period.count()) * 4);
    QCOMPARE(m_backend->requestCount(), afterLogout);

    // Signing in again starts afresh: the first check learns, a newcomer after it counts.
    AuthService::token = token;
    AuthService::role = QStringLiteral("waiter");
    // Guest 9 is unhappy and was not there in the first session. Had the watch kept what it knew
    // across the logout, this guest would raise an alert at the next check.
    serve(joined(Json{entry(9, 1, 1)}, existing));
    m_dashboard = new DashboardScreen(QStringLiteral("waiter"));
    // Created before the dashboard is put in place, so that it also covers the first check of the
    // new session.
    MessageLog shown(*m_host);
    m_host->navigator->replaceTop(m_dashboard);
    QVERIFY(nextCheck());
    QVERIFY(nextCheck());
    QCOMPARE(shown.seen(), QStringList{});
    QCOMPARE(feedbackTile(m_dashboard)->accessibleDescription(), QString());
}

void TestFeedbackAlerts::failedCheckIsSilentOnScreen_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<std::string>("body");
    QTest::addColumn<bool>("dropConnection");
    // The full console line expected. It is empty where the wording is not fixed, and then the
    // start of the line alone is checked. In the echo row each character of the token becomes one
    // asterisk.
    QTest::addColumn<QString>("line");

    // A backend that echoes the request back must not get the token onto the console.
    QTest::newRow("server error echoing the token")
        << 500 << "{\"error\":\"bad Authorization: Bearer " + token.toStdString() + "\"}" << false
        << checkFailed + u"Exception: Failed to load feedback: {\"error\":\"bad Authorization: Bearer "_qs
            + QString(token.size(), u'*') + u"\"}"_qs;
    // The status says success, but the body cannot be read as JSON, which must count as a failed
    // check and not as an empty list.
    QTest::newRow("not JSON") << 200 << std::string("<html>down</html>") << false << QString();
    // The body would be valid, so the dropped connection is the sole cause of failure.
    QTest::newRow("connection dropped") << 200 << std::string("[]") << true << QString();
}

void TestFeedbackAlerts::failedCheckIsSilentOnScreen()
{
    QFETCH(int, status);
    QFETCH(std::string, body);
    QFETCH(bool, dropConnection);
    QFETCH(QString, line);

    const Json existing = happyGuests(1, 2);
    serve(existing);
    signInWithDashboard();
    MessageLog shown(*m_host);
    QVERIFY(nextCheck());

    // Answers one request and is then used up, so that the failure does not reach the check after
    // it.
    m_backend->scriptOnce("GET", feedbackPath, {.status = status, .body = body, .dropConnection = dropConnection});
    // Marks where the output of this check begins; earlier lines are left out of the count.
    const qsizetype linesBefore = m_console->lines().size();
    QVERIFY(!nextCheck());
    const QStringList during = m_console->lines().mid(linesBefore);
    QStringList failures;
    for (const QString &l : during) {
        if (l.startsWith(checkFailed))
            failures << l;
    }
    // One failed check writes exactly one line. This also rules out that nextCheck() returned
    // false just because it ran into its timeout.
    QCOMPARE(failures.size(), 1);
    if (!line.isEmpty())
        QCOMPARE(failures.front(), line);
    QCOMPARE(shown.seen(), QStringList{});
    QCOMPARE(m_host->message(), QString());

    // The next period checks again, and what it finds after the failure still counts as new.
    serve(joined(Json{entry(7, 2, 2)}, existing));
    // The failure must leave the seen identities alone. Starting afresh would take guest 7 as
    // already known and raise no alert.
    QVERIFY(nextCheck());
    QCOMPARE(shown.seen(), QStringList{u"Unhappy guest at table T7"_qs});
}

void TestFeedbackAlerts::keepsOnlyTheIdentitiesOfTheLatestList()
{
    // A busy day: every check finds new guests while old entries leave the list.
    constexpr int listSize = 300;
    // Guests 0 to 299 are what the first check learns.
    serve(happyGuests(0, listSize));
    signInWithDashboard();
    QVERIFY(nextCheck());
    QCOMPARE(m_watch->identitiesKept(), qsizetype(listSize));
    for (int round = 1; round <= 8; ++round) {
        // Each round moves the list on by 25 guests: round 1 serves 25 to 324, so 25 are new and
        // 25 have left.
        serve(happyGuests(round * 25, listSize));
        QVERIFY(nextCheck());
        // If old identities were kept, the number would climb to 500 by the last round instead of
        // staying at 300.
        QCOMPARE(m_watch->identitiesKept(), qsizetype(listSize));
    }
    // 8 rounds of 25 newcomers. Guests who have left the list again still count, as the list
    // screen was never opened.
    QCOMPARE(feedbackTile(m_dashboard)->accessibleDescription(), u"200 new"_qs);
}

void TestFeedbackAlerts::consoleFollowsTheEnvironmentFile_data()
{
    QTest::addColumn<std::optional<QString>>("value");
    QTest::addColumn<int>("periodSeconds");
    QTest::newRow("absent") << std::optional<QString>() << 60;
    // A value of 5 is under the minimum, so the watch must run with 15 seconds.
    QTest::newRow("short") << std::optional<QString>(u"5"_qs) << 15;
    QTest::newRow("off") << std::optional<QString>(u"0"_qs) << 0;
}

void TestFeedbackAlerts::consoleFollowsTheEnvironmentFile()
{
    QFETCH(std::optional<QString>, value);
    QFETCH(int, periodSeconds);
    Env::Entries env{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}};
    // In the "absent" row the key is left out altogether, not set to an empty text.
    if (value)
        env.append({QStringLiteral("FEEDBACK_ALERT_SECONDS"), *value});
    // Must come before the application is created, since its watch takes the period from these
    // entries.
    Env::setForTesting(env);
    serve(happyGuests(1, 2));
    // A stored session: the window opens on the dashboard, and checks start with it. As at
    // start-up, the window is put together while the session is read, and shown after.
    m_store->values.insert(QString::fromLatin1(AuthService::tokenKey), token);
    m_store->values.insert(QString::fromLatin1(AuthService::roleKey), QStringLiteral("manager"));
    ManagerDashboardApp app;
    AuthService::token = token;
    AuthService::role = QStringLiteral("manager");
    app.show();
    // The selector is the first screen and puts the dashboard inside itself once the session is
    // read, so the dashboard is looked for in its content and not at the top of the navigator.
    auto *selector = qobject_cast<InitialScreenSelector *>(app.navigator()->top());
    QTRY_VERIFY(selector && qobject_cast<DashboardScreen *>(selector->content()));
    // The watch the application made for itself; m_watch is not used here.
    FeedbackWatch *watch = FeedbackWatch::current();
    QVERIFY(watch);
    QCOMPARE(watch->period(), std::chrono::milliseconds(std::chrono::seconds(periodSeconds)));
    QCOMPARE(watch->isWatching(), periodSeconds > 0);
    if (periodSeconds > 0) {
        // The default wait of five seconds is shorter than either period, 15 or 60 seconds, so the
        // request proves that the first check goes out at the start and not after a full period.
        QTRY_COMPARE(m_backend->requestCount(), std::size_t(1));
        QCOMPARE(m_backend->lastRequest()->path, feedbackPath);
    } else {
        // When switched off there is no event to wait for, so a short pause stands for "no request
        // came".
        QTest::qWait(300);
        QCOMPARE(m_backend->requestCount(), std::size_t(0));
    }
}

// Widgets need a full QApplication, so the main function without a user interface used for plain
// rules would not do here.
QTEST_MAIN(TestFeedbackAlerts)
#include "tst_feedback_alerts.moc"
