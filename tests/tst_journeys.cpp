// Whole journeys through the console as staff make them: the real root window (offscreen, in this
// process) against the demo backend running as its own process, started by its script, with the
// session and the remembered login kept in the real keyring. Nothing secret may reach the console.
#include "app.h"
#include "core/env_file.h"
#include "core/secure_store.h"
#include "outreach_test_helpers.h"
#include "screens/analytics/analytics_frame.h"
#include "screens/analytics/analytics_screen.h"
#include "screens/dashboard_screen.h"
#include "screens/feedback/feedback_card_list.h"
#include "screens/feedback/feedback_list_screen.h"
#include "screens/login_screen.h"
#include "screens/loyalty/loyalty_manager_screen.h"
#include "screens/loyalty/stat_card.h"
#include "screens/loyalty/top_customer_card.h"
#include "screens/qr/qr_generator_screen.h"
#include "screens/redeem/otp_dialog.h"
#include "screens/redeem/points_card.h"
#include "screens/redeem/redeem_points_screen.h"
#include "screens/redeem/redemption_code_dialog.h"
#include "screens/redeem/redemption_option_card.h"
#include "screens/redeem/table_number_dialog.h"
#include "screens/sms/send_sms_card.h"
#include "screens/waiter/create_waiter_screen.h"
#include "services/auth_service.h"
#include "support/await.h"
#include "support/console_capture.h"
#include "support/test_host.h"
#include "support/widget_finders.h"
#include "ui/app_bar.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "widgets/profile_side_panel.h"
#include "widgets/refreshable_scroll_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <utility>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

using namespace testsupport;

// Runs one step of a journey; a failed step ends the journey there.
// The step under way, for the stall report.
static const char *g_step = "";

// A step inside a step names the step only while it runs.
#define STEP(call)                                                                                                     \
    do {                                                                                                               \
        const char *outerStep = std::exchange(g_step, #call);                                                          \
        call;                                                                                                          \
        g_step = outerStep;                                                                                            \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

namespace {

// Upper limit in milliseconds for waits on the backend or the keyring. The QTRY macros return as
// soon as their condition holds, so a generous value costs time only when a test fails.
constexpr int loadMs = 15000;

const QString managerEmail = QStringLiteral("manager@demo.vornex");
const QString managerPassword = QStringLiteral("manager123");
const QString waiterEmail = QStringLiteral("waiter@demo.vornex");
const QString waiterPassword = QStringLiteral("waiter123");
// Goes unchanged into the pattern for the one-time code in the demo's log, so it has to be plain
// digits in the form the demo writes.
const QString guestPhone = QStringLiteral("9876543210");

// Compared with tileTitles() as a whole list, so order counts as well as content.
const QStringList managerTiles = {QStringLiteral("Feedback Listing"), QStringLiteral("QR Code Generator"),
    QStringLiteral("Loyalty Program"), QStringLiteral("Analytics"), QStringLiteral("Create Waiter"),
    QStringLiteral("Redeem Points"), QStringLiteral("Send SMS")};
const QStringList waiterTiles
    = {QStringLiteral("Feedback Listing"), QStringLiteral("Redeem Points"), QStringLiteral("Send SMS")};

QString readText(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty. startDemo() relies on this while it polls for a
    // log that does not exist yet.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The lateness of a short timer over the journey: the longest time the UI thread was busy
// elsewhere. Test waits spin the event loop, so they do not count.
class StallMeter
{
public:
    static constexpr int intervalMs = 5;

    StallMeter()
    {
        // The default coarse timer may be shifted by Qt, and the shift would be taken for
        // lateness.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            // Lateness is the gap since the last tick minus the interval. Ticks at 100 ms and 140
            // ms give 40 - 5 = 35 ms, which is past the 30 ms limit and gets listed.
            const qint64 lateNs = now - m_lastNs - qint64(intervalMs) * 1000000;
            if (lateNs > m_longestNs)
                m_longestNs = lateNs;
            // The name is that of the step running when the late tick is handled, which can be a
            // step after the one that blocked. Storing the pointer is enough, because step names
            // are string literals.
            if (lateNs > reportFromNs)
                m_stalls.emplace_back(lateNs / 1000000, g_step);
            m_lastNs = now;
        });
    }
    // The test's own checks (decoding a saved picture, say) are not the console's stalls.
    class NotCounted
    {
    public:
        NotCounted() = default;
        NotCounted(const NotCounted &) = delete;
        NotCounted &operator=(const NotCounted &) = delete;
        // Moves the last tick up to now, so the next tick measures from the end of the scope. Time
        // between the previous tick and the start of the scope is dropped along with it. It needs
        // a named variable, since a temporary would end at once, and it does nothing when no meter
        // runs.
        ~NotCounted()
        {
            if (s_running)
                s_running->m_lastNs = s_running->m_clock.nsecsElapsed();
        }
    };

    void start()
    {
        // Lets NotCounted reach the meter without being handed it, which allows for one running
        // meter at a time.
        s_running = this;
        m_stalls.clear();
        m_longestNs = 0;
        // The clock restarts from zero below, so the last tick has to be zero too, or the first
        // lateness would be wrong.
        m_lastNs = 0;
        m_clock.start();
        m_timer.start();
    }
    void stop()
    {
        m_timer.stop();
        s_running = nullptr;
    }
    qint64 longestMs() const { return m_longestNs / 1000000; }
    // Stalls past reportFromNs, in ms, with the step under way.
    const std::vector<std::pair<qint64, const char *>> &stalls() const { return m_stalls; }

private:
    static constexpr qint64 reportFromNs = 30'000'000;
    static inline StallMeter *s_running = nullptr;
    std::vector<std::pair<qint64, const char *>> m_stalls;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
};

// A widget of type T under root that is shown, or nullptr.
template <class T> T *shownChild(QWidget *root, const QString &objectName = QString())
{
    // Accepts a null root, so that the result of an earlier lookup can be passed on directly.
    if (!root)
        return nullptr;
    // The default name is a null string, which puts no condition on the object name.
    const auto candidates = root->findChildren<T *>(objectName);
    for (T *candidate : candidates) {
        // Dialogs may exist while hidden. isVisible() also asks whether the parents are shown, so
        // a child of a hidden overlay does not count.
        if (candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

// A left click as the user makes it: only on a widget that is drawn and enabled. A page that
// has just appeared may not be laid out yet, so the click waits for the widget's real size.
bool click(QWidget *widget)
{
    // A user's clicks come with the window's event loop running between them: without this, one
    // measured stall would be two clicks' work back to back, as no user can click.
    QTest::qWait(0);
    // Waiting runs the event loop, which may delete the widget. The pointer then turns null and
    // ends the wait. A null argument goes the same way, so click() on a failed lookup returns
    // false.
    const QPointer<QWidget> target(widget);
    (void)QTest::qWaitFor([&] { return !target || (target->isVisible() && !target->size().isEmpty()); }, 5000);
    // Size and visibility are waited for, but enabling is not: a caller that expects a button to
    // become enabled has to wait for that first.
    if (!target || !target->isVisible() || target->size().isEmpty() || !target->isEnabled())
        return false;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    // True means that the click was delivered, not that it had an effect. Callers check the effect
    // themselves.
    return true;
}

using outreach::type;

QLineEdit *fieldEdit(QWidget *root, const QString &label)
{
    if (!root)
        return nullptr;
    const auto fields = root->findChildren<TextField *>();
    for (TextField *field : fields) {
        // Hidden fields are passed over, so a page kept in the background with the same label is
        // not typed into.
        if (field->edit()->accessibleName() == label && field->isVisible())
            return field->edit();
    }
    return lineEditByName(root, label);
}

// Picks an outlet from the keyboard, as a user without a mouse does.
bool chooseOutlet(QComboBox *box)
{
    if (!box || !box->isVisible() || box->count() == 0)
        return false;
    box->setFocus();
    // Moves by one entry: with three entries, index 2 goes up to 1, index 0 goes down to 1, and -1
    // goes down to 0. A lone entry that is already selected stays at 0.
    QTest::keyClick(box, box->currentIndex() + 1 < box->count() ? Qt::Key_Down : Qt::Key_Up);
    // Fails only when nothing is selected. The selection need not have changed.
    return box->currentIndex() >= 0;
}

} // namespace

// Each journey gets its own capture, empty keyring and fresh demo from init(), and cleanup() takes
// them down and checks the secrets. The helpers return void and use QVERIFY, which leaves only the
// helper on failure, so journeys call them through STEP to stop as well. Helpers that visit a
// screen start from the dashboard and end there.
class TestJourneys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void managerJourney();
    void restartWithStoredSession();
    void waiterJourney();

private:
    // The demo backend, as scripts/demo-backend.sh starts it, and the environment file pointing at it.
    void startDemo();
    void stopDemo();
    QString demoLog() const { return readText(m_build.filePath(QStringLiteral("demo_backend.log"))); }
    QStringList demoLogLines(const QRegularExpression &pattern) const;

    // The console as src/main.cpp starts it: session restore, then the root window.
    void startConsole();
    void stopConsole();
    QWidget *page() const;
    // Gives null when another page is on top or there is none, so it serves both as a lookup and
    // as a condition to wait on.
    template <class T> T *pageAs() const { return qobject_cast<T *>(page()); }
    QStringList tileTitles() const;

    void signIn(const QString &email, const QString &password, bool remember);
    void noteSessionToken();
    void openTile(const QString &title);
    void goBack();
    void toggleProfilePanel();
    void switchToDarkMode();
    void logOut();

    // The main task of each screen.
    void readFeedbackAndWinBackAGuest();
    void openEveryAnalyticsTab();
    void generateAndDownloadQrCard();
    void refreshLoyalty();
    void redeemWithCodeFromTheLog();
    void sendFeedbackSms();
    void createWaiter(const QString &name, const QString &email, const QString &password);

    // Lives as long as the test object. The key file in it therefore outlasts stopDemo(), and a
    // restarted demo can still accept tokens it issued earlier.
    QTemporaryDir m_build;
    QTemporaryDir m_home;
    QProcess m_demo;
    // Read anew from the log at each start of the demo.
    QString m_url;
    // Null until the program's start has finished and again after stopConsole().
    std::unique_ptr<ManagerDashboardApp> m_root;
    // Message bar texts since init(). They are kept across a console restart within one journey.
    QStringList m_messages;
    std::unique_ptr<ConsoleCapture> m_console;
    // Tokens, passwords and codes used in the running test; none may reach the console.
    QStringList m_secrets;
};

void TestJourneys::initTestCase()
{
    // init() and cleanup() erase the stored session and the remembered login, so a run against a
    // user's own keyring could lose theirs.
    QVERIFY2(qEnvironmentVariable("VORNEX_IN_KEYRING_SESSION") == QLatin1String("1"),
        "run under scripts/with-keyring.sh: the journeys use the real keyring");
    QVERIFY(m_build.isValid() && m_home.isValid());
    // A build folder of its own with a copy of the demo binary: its log and its key file land here.
    const QString binary = qEnvironmentVariable("VORNEX_DEMO_BACKEND");
    QVERIFY2(QFile::exists(binary), qPrintable(binary));
    const QString copy = m_build.filePath(QStringLiteral("demo_backend"));
    QVERIFY(QFile::copy(binary, copy));
    // Adds the owner's execute bit to the permissions the copy already has.
    QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner));
    // startDemo() writes assets/.env, and opening a file for writing does not create its folder.
    QVERIFY(QDir(m_build.path()).mkpath(QStringLiteral("assets")));
    // "Download" saves under USERPROFILE/Downloads when that is set: never the real folder.
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Downloads")));
    qputenv("USERPROFILE", QDir::toNativeSeparators(m_home.path()).toLocal8Bit());
    setSecureStore(nullptr);
}

void TestJourneys::init()
{
    // Comes first so that the rest of the setup is captured as well.
    m_console = std::make_unique<ConsoleCapture>();
    m_secrets.clear();
    m_messages.clear();
    // The manager's journey switches to dark, and the setting belongs to the process, not to the
    // window.
    themeNotifier().setValue(ThemeMode::Light);
    // Each journey starts from an empty keyring and a fresh demo.
    AuthService::token.reset();
    AuthService::role.reset();
    await(AuthService::logout());
    await(AuthService::clearSavedCredentials());
    // Last, so that a failure inside it leaves nothing undone here. A failed init() also keeps the
    // journey itself from running.
    startDemo();
}

void TestJourneys::cleanup()
{
    // The console goes down before the lines are read, so what it prints while closing is checked
    // too.
    stopConsole();
    stopDemo();
    themeNotifier().setValue(ThemeMode::Light);
    // Copied first, because the capture is released before the checks run.
    const QStringList lines = m_console->lines();
    m_console.reset();
    for (const QString &secret : std::as_const(m_secrets)) {
        // Each line contains the empty string, so an empty secret would be reported as a leak that
        // never happened.
        QVERIFY(!secret.isEmpty());
        for (const QString &line : lines)
            QVERIFY2(!line.contains(secret), "a token, password or one-time code reached the console");
    }
    // A failed check above returns before this point. init() clears the same entries again, so the
    // next journey still starts without a login.
    await(AuthService::logout());
    await(AuthService::clearSavedCredentials());
}

void TestJourneys::cleanupTestCase()
{
    qunsetenv("USERPROFILE");
}

void TestJourneys::startDemo()
{
    const QString log = m_build.filePath(QStringLiteral("demo_backend.log"));
    // The address is taken from this log. A file left from the last start would match at once and
    // give the address of a demo that has ended.
    QFile::remove(log);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The signing key comes from the key file, as after a plain start of the demo.
    environment.remove(QStringLiteral("VORNEX_DEMO_TOKEN_KEY"));
    environment.remove(QStringLiteral("VORNEX_DEMO_UPDATE"));
    m_demo.setProcessEnvironment(environment);
    // The demo's output goes straight to the output of the test process, so nobody has to read it
    // from a pipe.
    m_demo.setProcessChannelMode(QProcess::ForwardedChannels);
    m_demo.start(QStringLiteral("sh"),
        {qEnvironmentVariable("VORNEX_SOURCE_DIR") + QStringLiteral("/scripts/demo-backend.sh"), m_build.path()});
    // Says only that the shell has started. The line awaited in the log tells that the backend
    // accepts connections.
    QVERIFY(m_demo.waitForStarted());
    // With the multiline option ^ and $ match at each line, so other log lines may come before
    // this one. The group captures the address.
    const QRegularExpression listening(
        QStringLiteral("^Demo backend listening on (\\S+)$"), QRegularExpression::MultilineOption);
    QTRY_VERIFY_WITH_TIMEOUT(listening.match(readText(log)).hasMatch(), 10000);
    m_url = listening.match(readText(log)).captured(1);

    // The environment file as scripts/run-demo.sh writes it.
    const QString envPath = m_build.filePath(QStringLiteral("assets/.env"));
    QFile env(envPath);
    QVERIFY(env.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The marker %1 stands three times, and one arg() call fills all three with the demo's
    // address.
    env.write(QStringLiteral("API_URL=%1\nFRONTEND_URL=%1/web\nVERSION_URL=%1/updates\nENABLE_UPDATER=false\n")
                  .arg(m_url)
                  .toUtf8());
    // Closing writes out the buffer. Without it the load below, which opens the file by its path,
    // could read an incomplete one.
    env.close();
    Env::load(envPath);
}

void TestJourneys::stopDemo()
{
    // cleanup() calls this after each journey, also when the demo never came up or has already
    // ended.
    if (m_demo.state() == QProcess::NotRunning)
        return;
    // Asks the process to end and gives it five seconds before it is killed, so that the next
    // start does not meet one still running.
    m_demo.terminate();
    if (!m_demo.waitForFinished(5000)) {
        m_demo.kill();
        m_demo.waitForFinished(5000);
    }
}

QStringList TestJourneys::demoLogLines(const QRegularExpression &pattern) const
{
    QStringList found;
    // The whole log is read again on each call, so a repeated call sees lines written since.
    // Splitting first lets a plain ^ and $ mean the ends of one line.
    const QStringList lines = demoLog().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (pattern.match(line).hasMatch())
            found << line;
    }
    return found;
}

void TestJourneys::startConsole()
{
    // A new process knows nothing of the last session until it reads the keyring.
    AuthService::token.reset();
    // Without this, a second start in the same journey would find the session in memory and prove
    // nothing about the keyring.
    AuthService::role.reset();
    // As the program starts: the root is shown once the keyring has answered.
    ::startConsole(m_root);
    // The call above returns before the window exists, and m_root is filled later from the event
    // loop.
    QTRY_VERIFY_WITH_TIMEOUT(m_root != nullptr, loadMs);
    // Messages are collected from here on. The root is also the context object, so the connection
    // ends with it.
    QObject::connect(m_root->messageBar(), &MessageBar::messageShown, m_root.get(),
        [this](const QString &text) { m_messages << text; });
    // The root can be up before its first page is chosen, and page() is null until then.
    QTRY_VERIFY_WITH_TIMEOUT(page() != nullptr, loadMs);
}

void TestJourneys::stopConsole()
{
    // Has no effect when there is no window, so cleanup() may call it after a journey that has
    // already stopped the console.
    m_root.reset();
    TestHost::settle();
}

QWidget *TestJourneys::page() const
{
    QWidget *top = m_root ? m_root->navigator()->top() : nullptr;
    // The first entry of the navigator can be a wrapper that chooses between pages. Its content is
    // returned, so callers see the login page or the dashboard itself, or null while nothing is
    // chosen.
    if (auto *selector = qobject_cast<InitialScreenSelector *>(top))
        return selector->content();
    return top;
}

QStringList TestJourneys::tileTitles() const
{
    // Stays empty on any page but the dashboard, so comparing it with an expected list also checks
    // which page is shown.
    QStringList titles;
    if (auto *dashboard = pageAs<DashboardScreen>()) {
        const auto tiles = dashboard->findChildren<QAbstractButton *>(QStringLiteral("dashboardTile"));
        for (const QAbstractButton *tile : tiles)
            titles << tile->text();
    }
    return titles;
}

void TestJourneys::signIn(const QString &email, const QString &password, bool remember)
{
    QTRY_VERIFY_WITH_TIMEOUT(pageAs<LoginScreen>(), loadMs);
    QWidget *login = page();
    QVERIFY(type(fieldEdit(login, QStringLiteral("Email")), email));
    QVERIFY(type(fieldEdit(login, QStringLiteral("Password")), password));
    auto *rememberBox = findByText<QCheckBox>(login, QStringLiteral("Remember Me"));
    QVERIFY(rememberBox);
    // A remembered login comes with the box already ticked, so the key is pressed only when the
    // state differs. Pressing it regardless would untick it.
    if (rememberBox->isChecked() != remember)
        QTest::keyClick(rememberBox, Qt::Key_Space);
    QCOMPARE(rememberBox->isChecked(), remember);
    // Noted before the click, so the password is checked in cleanup() even when the login fails.
    m_secrets << password;
    QVERIFY(click(buttonByText(login, QStringLiteral("Login"))));
    QTRY_VERIFY_WITH_TIMEOUT(pageAs<DashboardScreen>(), loadMs);
    STEP(noteSessionToken());
}

void TestJourneys::noteSessionToken()
{
    // Has to hold before the token is dereferenced, and an empty one would be refused as a secret
    // in cleanup().
    QVERIFY(AuthService::token && !AuthService::token->isEmpty());
    m_secrets << *AuthService::token;
    // The keyring holds the same session.
    QCOMPARE(await(secureStore().read(QString::fromLatin1(AuthService::tokenKey))), AuthService::token);
}

void TestJourneys::openTile(const QString &title)
{
    auto *dashboard = pageAs<DashboardScreen>();
    QVERIFY(dashboard);
    QAbstractButton *tile = buttonByText(dashboard, title);
    QVERIFY2(tile, qPrintable(title));
    // The tiles sit in a scroll area, and a user can click only a tile that is in view.
    dashboard->findChild<QScrollArea *>(QStringLiteral("tileScroll"))->ensureWidgetVisible(tile);
    TestHost::settle();
    QVERIFY(click(tile));
    // Waits for any other page. Which one has opened is for the caller to check.
    QTRY_VERIFY_WITH_TIMEOUT(!pageAs<DashboardScreen>(), loadMs);
}

void TestJourneys::goBack()
{
    QWidget *screen = page();
    QVERIFY(screen);
    auto *appBar = screen->findChild<AppBar *>();
    QVERIFY(appBar);
    QVERIFY(click(appBar->backButton()));
    QTRY_VERIFY_WITH_TIMEOUT(pageAs<DashboardScreen>(), loadMs);
}

void TestJourneys::toggleProfilePanel()
{
    auto *dashboard = pageAs<DashboardScreen>();
    QVERIFY(dashboard);
    // Remembered before the click, because the check afterwards is on the change and not on a
    // fixed state.
    const bool wasOpen = dashboard->isPanelOpen();
    QVERIFY(click(findByText<QAbstractButton>(dashboard, QStringLiteral("Menu"))));
    QCOMPARE(dashboard->isPanelOpen(), !wasOpen);
    auto *panel = dashboard->findChild<ProfileSidePanel *>();
    // The open flag changes at once while the panel is still sliding in. Waiting for its final
    // position keeps the next click from meeting a moving panel.
    if (!wasOpen)
        QTRY_COMPARE(panel->x(), 0);
}

void TestJourneys::switchToDarkMode()
{
    STEP(toggleProfilePanel());
    auto *dashboard = pageAs<DashboardScreen>();
    auto *panel = dashboard->findChild<ProfileSidePanel *>();
    auto *dark = findByText<QAbstractButton>(panel, QStringLiteral("Dark Mode"));
    QVERIFY(click(dark));
    QCOMPARE(themeNotifier().value(), ThemeMode::Dark);
    QVERIFY(Theme::isDark(dashboard));
    // A tap beside the panel closes it.
    auto *dim = dashboard->findChild<QWidget *>(QStringLiteral("dimLayer"));
    // The open panel lies at the left edge, so the point is taken near the right one: a layer of
    // 1280 by 800 is clicked at (1275, 400).
    QTest::mouseClick(dim, Qt::LeftButton, {}, QPoint(dim->width() - 5, dim->height() / 2));
    QVERIFY(!dashboard->isPanelOpen());
    // The panel counts as closed straight away but is hidden only after a while, hence the wait.
    QTRY_VERIFY(panel->isHidden());
}

void TestJourneys::logOut()
{
    STEP(toggleProfilePanel());
    auto *panel = pageAs<DashboardScreen>()->findChild<ProfileSidePanel *>();
    QVERIFY(click(buttonByText(panel, QStringLiteral("Logout"))));
    QTRY_VERIFY_WITH_TIMEOUT(pageAs<LoginScreen>(), loadMs);
    // Logging out has to clear the memory as well as the keyring, which is read next.
    QVERIFY(!AuthService::token && !AuthService::role);
    // A missing entry reads as an optional without a value, so a token overwritten with an empty
    // string would fail here.
    QCOMPARE(await(secureStore().read(QString::fromLatin1(AuthService::tokenKey))), std::optional<QString>());
}

void TestJourneys::readFeedbackAndWinBackAGuest()
{
    STEP(openTile(QStringLiteral("Feedback Listing")));
    auto *screen = pageAs<FeedbackListScreen>();
    QVERIFY(screen);
    auto *list = screen->findChild<FeedbackCardList *>();
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() && list->entryCount() > 0, loadMs);

    // Each card shows its guest.
    const int index = 0;
    // Comes before itemWidget(), which can return null for an entry, as the loop further down
    // allows for.
    list->ensureIndexVisible(index);
    QWidget *card = list->itemWidget(index);
    QVERIFY(card);
    // A missing name becomes an empty string here and fails the next check, since any title
    // contains the empty string.
    const QString guest = QString::fromStdString(list->entry(index).value("customer_name", std::string()));
    QVERIFY(!guest.isEmpty());
    QVERIFY2(card->findChild<QLabel *>(QStringLiteral("titleLabel"))->text().contains(guest), qPrintable(guest));

    // The order behind the feedback.
    QVERIFY(click(card->findChild<QPushButton *>(QStringLiteral("orderDetailsButton"))));
    auto *sheet = screen->findChild<QWidget *>(QStringLiteral("orderDetailsSheet"));
    // The sheet exists before it is shown, so the lookup alone proves nothing. Both its visibility
    // and the loaded order are awaited.
    QTRY_VERIFY_WITH_TIMEOUT(sheet->isVisible() && screen->heldOrder().has_value(), loadMs);
    QVERIFY(!sheet->findChildren<QWidget *>(QStringLiteral("orderLine")).isEmpty());
    QVERIFY(sheet->findChild<QLabel *>(QStringLiteral("grandTotalLabel"))->text().startsWith(QStringLiteral("₹")));
    QVERIFY(click(sheet->findChild<QToolButton *>(QStringLiteral("closeOrderDetailsButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(!sheet->isVisible() && list->isVisible() && list->entryCount() > 0, loadMs);

    // Winning back the first guest whose card offers it: points first, then the apology.
    QPushButton *winBack = nullptr;
    for (int i = 0; i < list->entryCount() && !winBack; ++i) {
        list->ensureIndexVisible(i);
        if (QWidget *shown = list->itemWidget(i)) {
            auto *button = shown->findChild<QPushButton *>(QStringLiteral("winBackButton"));
            // A card can have the button without showing it, and a hidden one is not an offer.
            if (button && button->isVisible())
                winBack = button;
        }
    }
    // If no card offers it, winBack is still null, and click() returns false for that.
    QVERIFY(click(winBack));
    QWidget *dialog = nullptr;
    // The assignment is repeated at each try, so dialog holds the overlay as soon as one is shown.
    QTRY_VERIFY((dialog = shownChild<QWidget>(screen, QStringLiteral("winBackOverlay"))));
    QVERIFY(click(dialog->findChild<QPushButton *>(QStringLiteral("savePointsButton"))));
    auto *send = dialog->findChild<QPushButton *>(QStringLiteral("sendButton"));
    // Sending is not possible until the points are stored, so the enabled button marks the end of
    // the save.
    QTRY_VERIFY_WITH_TIMEOUT(send->isEnabled(), loadMs);
    // Checked without waiting: the message has to be out by the time the button is enabled.
    QVERIFY(m_messages.contains(QStringLiteral("Points saved to DB")));
    QVERIFY(!dialog->findChild<QPlainTextEdit *>(QStringLiteral("messageEdit"))->toPlainText().isEmpty());
    QVERIFY(click(send));
    QTRY_VERIFY_WITH_TIMEOUT(m_messages.contains(QStringLiteral("Message sent successfully")), loadMs);
    QTRY_VERIFY(!shownChild<QWidget>(screen, QStringLiteral("winBackOverlay")));
    STEP(goBack());
}

void TestJourneys::openEveryAnalyticsTab()
{
    STEP(openTile(QStringLiteral("Analytics")));
    auto *screen = pageAs<AnalyticsScreen>();
    QVERIFY(screen);
    // The tabs replace the loading state only once the reports are in, so this wait gets twice the
    // usual limit.
    QTRY_COMPARE_WITH_TIMEOUT(screen->frame()->body(), AnalyticsFrame::Body::Pages, 30000);
    QTabBar *tabs = screen->frame()->tabBar();
    const QStringList names = {
        QStringLiteral("Ratings"), QStringLiteral("Trends"), QStringLiteral("Comments"), QStringLiteral("Sentiment")};
    QCOMPARE(tabs->count(), int(names.size()));
    // Last tab first, so that every tab is a change of tab.
    for (int i = int(names.size()) - 1; i >= 0; --i) {
        QCOMPARE(tabs->tabText(i), names[i]);
        // A tab is no widget of its own, so the click goes to the bar at the centre of the tab's
        // rectangle.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        QCOMPARE(tabs->currentIndex(), i);
        QWidget *tabPage = screen->frame()->currentPage();
        QVERIFY(tabPage);
        QTRY_VERIFY(tabPage->isVisible());
        // Every report arrived: no page shows a failed report's placeholder.
        QVERIFY2(!shownChild<QLabel>(tabPage, QStringLiteral("errorLabel")), qPrintable(names[i]));
    }
    STEP(goBack());
}

void TestJourneys::generateAndDownloadQrCard()
{
    STEP(openTile(QStringLiteral("QR Code Generator")));
    auto *screen = pageAs<QRGeneratorScreen>();
    QVERIFY(screen);
    auto *outlets = screen->findChild<QComboBox *>(QStringLiteral("outletCombo"));
    // The slug is awaited too, because the name of the saved file is built from it further down.
    QTRY_VERIFY_WITH_TIMEOUT(outlets->count() > 0 && !screen->restaurantSlug().isEmpty(), loadMs);
    QVERIFY(chooseOutlet(outlets));
    QVERIFY(screen->selectedOutletId().has_value());
    QVERIFY(type(screen->findChild<QLineEdit *>(QStringLiteral("tableEdit")), QStringLiteral("12")));
    QVERIFY(click(screen->findChild<QPushButton *>(QStringLiteral("generateButton"))));
    QTRY_VERIFY(screen->payload().has_value());
    // The code has to lead to the guest pages named by FRONTEND_URL in the file that startDemo()
    // wrote.
    QVERIFY(screen->payload()->startsWith(m_url + QStringLiteral("/web")));

    QVERIFY(click(screen->findChild<QPushButton *>(QStringLiteral("downloadButton"))));
    // For a slug "abc" this ends in qr_abc_table_12.png, with the table number typed above. Native
    // separators are needed because the text is compared with the message.
    const QString saved = QDir::toNativeSeparators(
        m_home.filePath(QStringLiteral("Downloads/qr_%1_table_12.png").arg(screen->restaurantSlug())));
    QTRY_VERIFY_WITH_TIMEOUT(m_messages.contains(QStringLiteral("Saved to: ") + saved), loadMs);
    {
        // Decoding the picture is work of the test, so it is kept out of the stall figures until
        // the block ends.
        StallMeter::NotCounted checking;
        const QImage png(saved);
        QVERIFY2(!png.isNull(), qPrintable(saved));
        QVERIFY(QFile::remove(saved));
    }
    STEP(goBack());
}

void TestJourneys::refreshLoyalty()
{
    STEP(openTile(QStringLiteral("Loyalty Program")));
    auto *screen = pageAs<LoyaltyManagerScreen>();
    QVERIFY(screen);
    const auto loaded = [screen] {
        const auto cards = screen->findChildren<StatCard *>();
        // The check for an empty list is needed because all_of is true for no elements. A card
        // still showing "..." has no figure yet.
        const bool figures = !cards.isEmpty()
            && std::all_of(cards.begin(), cards.end(), [](StatCard *c) { return c->value() != QLatin1String("..."); });
        return figures && !screen->findChildren<TopCustomerCard *>().isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(loaded(), loadMs);

    const QRegularExpression summaryRequest(QStringLiteral("^GET /api/loyalty/admin/summary 200$"));
    const qsizetype loads = demoLogLines(summaryRequest).size();
    // Opening the screen has to load the summary exactly once. The log begins with startDemo(), so
    // this holds only on the first visit since then.
    QCOMPARE(loads, qsizetype(1));
    auto *list = screen->findChild<RefreshableScrollView *>();
    QVERIFY(list);
    QTest::keyClick(list, Qt::Key_F5);
    // Checked without waiting, so the key has to start the refresh at once. Otherwise the wait
    // below could pass before it began.
    QVERIFY(list->isRefreshing());
    QTRY_VERIFY_WITH_TIMEOUT(!list->isRefreshing(), loadMs);
    // The log is written by another process and may lag behind the reply, hence the retries.
    QTRY_COMPARE(demoLogLines(summaryRequest).size(), loads + 1);
    QVERIFY(loaded());
    STEP(goBack());
}

void TestJourneys::redeemWithCodeFromTheLog()
{
    STEP(openTile(QStringLiteral("Redeem Points")));
    auto *screen = pageAs<RedeemPointsScreen>();
    QVERIFY(screen);
    QVERIFY(type(fieldEdit(screen, QStringLiteral("Customer Phone Number")), guestPhone));
    QVERIFY(click(buttonByText(screen, QStringLiteral("Search"))));
    // Not searching is also true before a search begins, so the loaded customer is required as
    // well.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isSearching() && screen->isCustomerLoaded(), loadMs);
    QVERIFY(screen->points().has_value());
    // Copied, because the screen replaces its own value after the redemption.
    const qint64 before = *screen->points();
    QCOMPARE(screen->findChild<PointsCard *>()->pointsText(), QString::number(before));

    // The first reward the guest can afford.
    RedemptionOptionCard *reward = nullptr;
    for (auto *card : screen->findChildren<RedemptionOptionCard *>()) {
        // A reward beyond the guest's points has no redeem button, which shows as a null pointer.
        if (card->isVisible() && card->redeemButton()) {
            reward = card;
            break;
        }
    }
    QVERIFY(reward);
    // Stays -1 when no option bears the card's title, and the check below then fails.
    qint64 cost = -1;
    for (const Json &option : screen->options()) {
        if (QString::fromStdString(option.value("title", std::string())) == reward->accessibleName())
            cost = option.value("points_required", qint64(-1));
    }
    // With 500 points and a reward of 200, the balance awaited at the end is 300.
    QVERIFY(cost >= 0 && cost <= before);

    const QRegularExpression codeLine(QStringLiteral("^Demo OTP for %1: (\\d+)$").arg(guestPhone));
    // Counted before the request, so a code sent to the same guest earlier is not taken for the
    // new one.
    const qsizetype codesBefore = demoLogLines(codeLine).size();
    QVERIFY(click(reward->redeemButton()));
    TableNumberDialog *tableDialog = nullptr;
    QTRY_VERIFY((tableDialog = shownChild<TableNumberDialog>(screen)));
    QVERIFY(type(fieldEdit(tableDialog, QStringLiteral("Table Number")), QStringLiteral("T1")));
    QVERIFY(click(buttonByText(tableDialog, QStringLiteral("Continue"))));
    OtpDialog *otpDialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((otpDialog = shownChild<OtpDialog>(screen)), loadMs);

    // The guest would get the code by SMS; the demo writes it to its log.
    QTRY_VERIFY_WITH_TIMEOUT(demoLogLines(codeLine).size() > codesBefore, loadMs);
    // The newest line is the last one, and its group holds the digits alone.
    const QString code = codeLine.match(demoLogLines(codeLine).constLast()).captured(1);
    // Noted before it is typed, so the code is covered even when verifying fails.
    m_secrets << code;
    QVERIFY(type(fieldEdit(otpDialog, QStringLiteral("OTP")), code));
    QVERIFY(click(buttonByText(otpDialog, QStringLiteral("Verify"))));
    RedemptionCodeDialog *codeDialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((codeDialog = shownChild<RedemptionCodeDialog>(screen)), loadMs);
    const QString redemptionCode = codeDialog->findChild<QLabel *>(QStringLiteral("redemptionCodeLabel"))->text();
    QVERIFY(!redemptionCode.isEmpty());
    m_secrets << redemptionCode;
    // The code dialog alone is not enough: no failure may have been reported on the way either.
    QVERIFY(!m_messages.contains(QStringLiteral("Redemption failed")));
    // The refreshed balance under the dialog.
    QTRY_COMPARE_WITH_TIMEOUT(screen->points(), std::optional<qint64>(before - cost), loadMs);
    // This closes the dialog only. The points were already deducted, as the check above has shown.
    QVERIFY(click(buttonByText(codeDialog, QStringLiteral("Cancel"))));
    QTRY_VERIFY(!shownChild<RedemptionCodeDialog>(screen));
    STEP(goBack());
}

void TestJourneys::sendFeedbackSms()
{
    STEP(openTile(QStringLiteral("Send SMS")));
    auto *screen = pageAs<SendSmsScreen>();
    QVERIFY(screen);
    auto *outlets = screen->findChild<QComboBox *>(QStringLiteral("outletComboBox"));
    QTRY_VERIFY_WITH_TIMEOUT(outlets->count() > 0, loadMs);
    QVERIFY(type(fieldEdit(screen, QStringLiteral("Phone Number")), guestPhone));
    QVERIFY(type(fieldEdit(screen, QStringLiteral("Table Number")), QStringLiteral("T3")));
    QVERIFY(chooseOutlet(outlets));
    const QRegularExpression recorded(QStringLiteral("^SMS recorded, not sent"));
    // Compared as a difference, so messages recorded earlier in the log do not matter.
    const qsizetype before = demoLogLines(recorded).size();
    QVERIFY(click(screen->findChild<QPushButton *>(QStringLiteral("sendSmsButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(m_messages.contains(QStringLiteral("SMS sent ✅")), loadMs);
    // The console can report success before the demo's line is readable in the file.
    QTRY_COMPARE(demoLogLines(recorded).size(), before + 1);
    STEP(goBack());
}

void TestJourneys::createWaiter(const QString &name, const QString &email, const QString &password)
{
    STEP(openTile(QStringLiteral("Create Waiter")));
    auto *screen = pageAs<CreateWaiterScreen>();
    QVERIFY(screen);
    auto *outlets = screen->findChild<QComboBox *>(QStringLiteral("outletComboBox"));
    QTRY_VERIFY_WITH_TIMEOUT(outlets->count() > 0, loadMs);
    m_secrets << password;
    QVERIFY(type(fieldEdit(screen, QStringLiteral("Name")), name));
    QVERIFY(type(fieldEdit(screen, QStringLiteral("Email")), email));
    QVERIFY(type(fieldEdit(screen, QStringLiteral("Password")), password));
    QVERIFY(chooseOutlet(outlets));
    QVERIFY(click(buttonByText(screen, QStringLiteral("Create Waiter"))));
    // Created, and back on the dashboard.
    QTRY_VERIFY_WITH_TIMEOUT(pageAs<DashboardScreen>(), loadMs);
    // The page closes itself after success, so no goBack() is needed, and the message has to be
    // out by then.
    QVERIFY(m_messages.contains(QStringLiteral("Waiter created")));
}

void TestJourneys::managerJourney()
{
    StallMeter stalls;
    // Starts before the console does, so building the window and the login count too.
    stalls.start();

    STEP(startConsole());
    // Remembering is switched on here for the restart below, which expects the form to be filled
    // in.
    STEP(signIn(managerEmail, managerPassword, true));
    QCOMPARE(tileTitles(), managerTiles);

    STEP(readFeedbackAndWinBackAGuest());
    STEP(openEveryAnalyticsTab());
    // Done midway, so the screens that follow are opened in dark mode. The theme is checked again
    // after the last of them.
    STEP(switchToDarkMode());
    STEP(generateAndDownloadQrCard());
    STEP(refreshLoyalty());
    STEP(redeemWithCodeFromTheLog());
    STEP(sendFeedbackSms());
    const QString newWaiter = QStringLiteral("journey.waiter@demo.vornex");
    const QString newWaiterPassword = QStringLiteral("journey-pass-7");
    STEP(createWaiter(QStringLiteral("Journey Waiter"), newWaiter, newWaiterPassword));
    QVERIFY(Theme::isDark(page()));
    // Searches the messages of the whole journey. The comparison respects case, so it catches
    // texts with "Failed" but not "failed".
    QVERIFY2(!m_messages.join(QLatin1Char('\n')).contains(QStringLiteral("Failed")),
        qPrintable(m_messages.join(QLatin1Char('|'))));
    STEP(logOut());

    // A restart opens the login page with the remembered credentials filled in.
    STEP(stopConsole());
    STEP(startConsole());
    // The login page is right here and the dashboard would be wrong: the session ended with the
    // logout, and only the credentials were kept.
    QTRY_VERIFY_WITH_TIMEOUT(pageAs<LoginScreen>(), loadMs);
    // The form is filled after the keyring answers, so the first field is awaited. The other
    // values have to arrive with it.
    QTRY_COMPARE_WITH_TIMEOUT(fieldEdit(page(), QStringLiteral("Email"))->text(), managerEmail, loadMs);
    QCOMPARE(fieldEdit(page(), QStringLiteral("Password"))->text(), managerPassword);
    QVERIFY(findByText<QCheckBox>(page(), QStringLiteral("Remember Me"))->isChecked());

    // The waiter the manager created signs in over the remembered form.
    STEP(signIn(newWaiter, newWaiterPassword, false));
    // The shorter list shows that the account was created with the role of a waiter.
    QCOMPARE(tileTitles(), waiterTiles);
    STEP(logOut());

    stalls.stop();
    // The stall figures are only reported, and on request. No limit is enforced, so a slow machine
    // does not fail the journey.
    if (qEnvironmentVariable("VORNEX_REPORT_STALL") == QLatin1String("1")) {
        std::printf("longest UI stall: %lld ms\n", static_cast<long long>(stalls.longestMs()));
        for (const auto &[ms, step] : stalls.stalls())
            std::printf("UI stall: %lld ms during %s\n", static_cast<long long>(ms), step);
        std::fflush(stdout);
    }
}

void TestJourneys::restartWithStoredSession()
{
    STEP(startConsole());
    STEP(signIn(managerEmail, managerPassword, false));
    // A copy, since startConsole() clears the token in memory before the keyring is read.
    const std::optional<QString> session = AuthService::token;

    // Both restart: the console without logging out, the demo with the key in its key file.
    STEP(stopConsole());
    STEP(stopDemo());
    // Has to come before the console, because it rewrites and reloads the environment file with
    // the address of the new demo.
    STEP(startDemo());
    STEP(startConsole());
    // The dashboard without a login in between is the proof that the stored session was accepted.
    QTRY_VERIFY_WITH_TIMEOUT(pageAs<DashboardScreen>(), loadMs);
    QCOMPARE(AuthService::token, session);
    // The role was cleared in memory too, so the full set of tiles shows that it came back as
    // well.
    QCOMPARE(tileTitles(), managerTiles);

    // Every screen loads with the restored session.
    STEP(openTile(QStringLiteral("Feedback Listing")));
    auto *list = page()->findChild<FeedbackCardList *>();
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() && list->entryCount() > 0, loadMs);
    STEP(goBack());

    STEP(openTile(QStringLiteral("QR Code Generator")));
    auto *qr = pageAs<QRGeneratorScreen>();
    QTRY_VERIFY_WITH_TIMEOUT(
        qr->findChild<QComboBox *>(QStringLiteral("outletCombo"))->count() > 0 && !qr->restaurantName().isEmpty(),
        loadMs);
    STEP(goBack());

    STEP(openTile(QStringLiteral("Loyalty Program")));
    QTRY_VERIFY_WITH_TIMEOUT(!page()->findChildren<TopCustomerCard *>().isEmpty(), loadMs);
    STEP(goBack());

    STEP(openTile(QStringLiteral("Analytics")));
    auto *analytics = pageAs<AnalyticsScreen>();
    QTRY_COMPARE_WITH_TIMEOUT(analytics->frame()->body(), AnalyticsFrame::Body::Pages, 30000);
    // Looks at each label, shown or not, since the tabs are not opened one by one here.
    QVERIFY(analytics->findChildren<QLabel *>(QStringLiteral("errorLabel")).isEmpty());
    STEP(goBack());

    STEP(openTile(QStringLiteral("Create Waiter")));
    QTRY_VERIFY_WITH_TIMEOUT(page()->findChild<QComboBox *>(QStringLiteral("outletComboBox"))->count() > 0, loadMs);
    STEP(goBack());

    STEP(openTile(QStringLiteral("Redeem Points")));
    auto *redeem = pageAs<RedeemPointsScreen>();
    QVERIFY(type(fieldEdit(redeem, QStringLiteral("Customer Phone Number")), guestPhone));
    QVERIFY(click(buttonByText(redeem, QStringLiteral("Search"))));
    QTRY_VERIFY_WITH_TIMEOUT(!redeem->isSearching() && redeem->isCustomerLoaded(), loadMs);
    STEP(goBack());

    STEP(openTile(QStringLiteral("Send SMS")));
    QTRY_VERIFY_WITH_TIMEOUT(page()->findChild<QComboBox *>(QStringLiteral("outletComboBox"))->count() > 0, loadMs);
    STEP(goBack());

    // Visiting the screens must give no message at all. The list also covers the first console of
    // this journey.
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('|'))));
    // Request lines end in the status code. The log was started anew by the second startDemo(), so
    // it holds only requests made after the restart.
    const QStringList refused = demoLogLines(QRegularExpression(QStringLiteral(" 401$")));
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('|'))));
    QVERIFY(!m_console->all().contains(QStringLiteral("Unauthorized")));
}

void TestJourneys::waiterJourney()
{
    STEP(startConsole());
    STEP(signIn(waiterEmail, waiterPassword, false));
    QCOMPARE(tileTitles(), waiterTiles);
    // The helpers are shared with the manager's journey and work here because the waiter has the
    // tiles they open.
    STEP(readFeedbackAndWinBackAGuest());
    STEP(redeemWithCodeFromTheLog());
    STEP(sendFeedbackSms());
    // Checked again, so that moving through the screens has not added or removed a tile.
    QCOMPARE(tileTitles(), waiterTiles);
    STEP(logOut());
}

// Creates a full widget application, which the real root window needs.
QTEST_MAIN(TestJourneys)
#include "tst_journeys.moc"
