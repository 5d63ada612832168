// Login, sign-up, the initial screen selector, the dashboard with its profile panel and the
// application root, driven through the real widget tree against a loopback backend.
#include "app.h"
#include "core/env_file.h"
#include "screens/dashboard_screen.h"
#include "screens/login_screen.h"
#include "screens/signup_screen.h"
#include "services/auth_service.h"
#include "support/console_capture.h"
#include "support/loopback_backend.h"
#include "support/memory_store.h"
#include "support/test_host.h"
#include "support/widget_finders.h"
#include "ui/app_bar.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "widgets/profile_side_panel.h"

#include <QCoro/QCoroSignal>

#include <QBackingStore>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QtTest>

using namespace testsupport;

namespace {

// Finds a text field by the accessible name of its inner edit, so each lookup also checks that the
// field is named for screen readers. The first match in child order wins; null means there is
// none.
TextField *field(QWidget *root, const QString &label)
{
    const auto fields = root->findChildren<TextField *>();
    for (TextField *f : fields) {
        if (f->edit()->accessibleName() == label)
            return f;
    }
    return nullptr;
}

// Replaces the text of a field through key events, as a user would, so that handlers of typed
// input run too. Clearing first matters for fields that were prefilled or typed into earlier in
// the same test.
void type(QWidget *root, const QString &label, const QString &text)
{
    TextField *f = field(root, label);
    QVERIFY2(f, qPrintable(label));
    f->edit()->clear();
    QTest::keyClicks(f->edit(), text);
}

// Clicks a button by its text, but only once it is visible and has a size. A mouse event sent by
// QTest goes straight to the widget, so without the check a test could press a button that no user
// could reach.
void click(QWidget *root, const QString &text)
{
    QAbstractButton *button = buttonByText(root, text);
    QVERIFY2(button, qPrintable(text));
    // The layout has to settle first: a button on a screen that was just pushed may not have its
    // final size yet.
    TestHost::settle();
    QVERIFY2(button->isVisible() && !button->size().isEmpty(), qPrintable(text));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Titles of the dashboard tiles in child order. A tile whose accessible name differs from its text
// is listed as <unnamed>, so a comparison with the expected list fails on accessibility as well as
// on missing or reordered tiles.
QStringList tileTitles(QWidget *root)
{
    QStringList titles;
    const auto tiles = root->findChildren<QAbstractButton *>(QStringLiteral("dashboardTile"));
    for (const QAbstractButton *tile : tiles) {
        // Screen readers read the tile by its title.
        titles << (tile->accessibleName() == tile->text() ? tile->text() : QStringLiteral("<unnamed>"));
    }
    return titles;
}

// Compared as whole lists, so the order of the tiles counts as well as which ones a role sees.
const QStringList managerTiles = {QStringLiteral("Feedback Listing"), QStringLiteral("QR Code Generator"),
    QStringLiteral("Loyalty Program"), QStringLiteral("Analytics"), QStringLiteral("Create Waiter"),
    QStringLiteral("Redeem Points"), QStringLiteral("Send SMS")};
const QStringList staffTiles
    = {QStringLiteral("Feedback Listing"), QStringLiteral("Redeem Points"), QStringLiteral("Send SMS")};

} // namespace

// Emits passed() when asked to from the event loop.
class NextTurn : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // Has no emitter of its own: TimedStore either queues a call to it, to get one turn of the
    // event loop, or emits it by hand to let held reads go on.
    void passed();
};

// Counts the login screens built, as they are polished.
class LoginScreenCount : public QObject
{
public:
    int count = 0;

protected:
    // Meant to be installed on the application object, where it sees the events of all widgets. It
    // returns false for every event, so counting does not change how any of them is delivered.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A widget is polished after its construction, when qobject_cast can already tell the
        // concrete class; during the base constructor the cast would still fail.
        if (event->type() == QEvent::Polish && qobject_cast<LoginScreen *>(watched))
            ++count;
        return false;
    }
};

class TestSessionScreens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void loginValidatesOnlyOnSubmit();
    void loginFailureShowsOneMessageAndStoresNothing();
    void loginSuccessOpensDashboardForRole_data();
    void loginSuccessOpensDashboardForRole();
    void rememberedCredentialsFillTheForm_data();
    void rememberedCredentialsFillTheForm();

    void loginRunsOneAtATime();
    void loginFinishingUnderAnotherPageLeavesItAlone();
    void loginReportsARefusedStore();
    void loginSurvivesHostileAnswers_data();
    void loginSurvivesHostileAnswers();

    void signupValidators_data();
    void signupValidators();
    void signupOutcomes_data();
    void signupOutcomes();
    void signupRunsOneAtATime();

    void selectorChoosesByStoredSession_data();
    void selectorChoosesByStoredSession();
    void selectorRunsUpdateCheckOnlyWhenEnabled();
    void selectorUsesAPreparedLoginScreen_data();
    void selectorUsesAPreparedLoginScreen();
    void startUpPreparesTheLoginScreenOnlyWithoutASession_data();
    void startUpPreparesTheLoginScreenOnlyWithoutASession();

    void profilePanelOpensClosesAndSwitchesTheme();
    void logoutClearsStackAndSession();
    void logoutReportsAStoreThatKeepsTheSession();
    void themeSwitchKeepsScreenState();

private:
    // Made anew for each test and data row, so scripted answers and request counts do not carry
    // over.
    std::unique_ptr<LoopbackBackend> m_backend;
    // Set by init() for every test. The start-up test installs a TimedStore in place of this store
    // and works through its own pointer instead.
    MemoryStore *m_store = nullptr;
};

// Answers a read on the next turn of the event loop, as a platform store that answers at once
// does; while held, it answers nothing until released, as a slow one.
class TimedStore : public MemoryStore
{
public:
    // Looked at when a read begins. Reads that begin while it is set wait for release().
    bool held = false;
    NextTurn released;
    int pending = 0; // reads not yet answered: the store must outlive them

    // Goes through up to two waits, first for release() when held and then for one turn of the
    // event loop, and only then lets MemoryStore look up the key. The value is thus the one stored
    // at the time of the answer, not at the time of the request.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++pending;
        // Lives in the coroutine frame, so it outlasts the wait below, and each read waits on an
        // emitter of its own.
        NextTurn turn;
        if (held)
            co_await qCoro(&released, &NextTurn::passed);
        // Answered when the turn comes, before the reader is resumed (one more turn later).
        QObject::connect(&turn, &NextTurn::passed, &turn, [this] { m_answered = true; });
        // Queued, so the signal comes only after the co_await below has begun to listen; a direct
        // emit here would be lost and the read would never end.
        QMetaObject::invokeMethod(&turn, &NextTurn::passed, Qt::QueuedConnection);
        co_await qCoro(&turn, &NextTurn::passed);
        --pending;
        co_return co_await MemoryStore::read(std::move(key));
    }
    // Turns true when the first read gets its turn and stays true from then on, whatever later
    // reads do.
    bool hasAnswered() const override { return m_answered; }
    void release()
    {
        // Cleared before the signal goes out: a read begun by code that the signal resumes must
        // not start waiting for a release that has already happened.
        held = false;
        Q_EMIT released.passed();
    }

private:
    bool m_answered = false;
};

// Runs before each test function and each data row. The environment entries, the secure store, the
// session in AuthService and the theme are shared by the whole process, so every one of them is
// set back here; otherwise a login in one test would show up in the next.
void TestSessionScreens::init()
{
    // Comes before the environment is set, because API_URL is taken from the address of this new
    // backend.
    m_backend = std::make_unique<LoopbackBackend>();
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}});
    m_store = installMemoryStore();
    // Both are static and outlive the screens, so a successful login earlier in the run would
    // still be in them.
    AuthService::token.reset();
    AuthService::role.reset();
    themeNotifier().setValue(ThemeMode::Light);
}

void TestSessionScreens::cleanup()
{
    m_backend.reset();
}

// Covers the two sides of validation: typing alone shows no error, and pressing Login reports each
// empty field and sends nothing.
void TestSessionScreens::loginValidatesOnlyOnSubmit()
{
    TestHost host;
    auto *login = host.push(new LoginScreen);
    QTest::keyClicks(field(login, QStringLiteral("Email"))->edit(), QStringLiteral("x"));
    QVERIFY(field(login, QStringLiteral("Email"))->errorText().isEmpty());
    // Empties the field again so that the click below finds both fields blank.
    field(login, QStringLiteral("Email"))->edit()->clear();

    click(login, QStringLiteral("Login"));
    QCOMPARE(field(login, QStringLiteral("Email"))->errorText(), QStringLiteral("Enter your email"));
    QCOMPARE(field(login, QStringLiteral("Password"))->errorText(), QStringLiteral("Enter your password"));
    // A request sent by mistake would arrive a little later, so the count is read only after a
    // pause.
    QTest::qWait(100);
    QCOMPARE(m_backend->requestCount(), size_t(0));

    // Blanks pass the validators and go out trimmed to nothing.
    m_backend->script("POST", "/api/login", {.status = 401, .body = "{}"});
    type(login, QStringLiteral("Email"), QStringLiteral("   "));
    type(login, QStringLiteral("Password"), QStringLiteral("  "));
    click(login, QStringLiteral("Login"));
    QTRY_COMPARE(m_backend->requestCount(), size_t(1));
    // The body is compared byte for byte, so the order of the keys is fixed as well as the trimmed
    // values.
    QCOMPARE(m_backend->lastRequest()->body, std::string(R"({"email":"","password":""})"));
    // The error from the first attempt has to go once the field passes, even though the login
    // itself is refused.
    QVERIFY(field(login, QStringLiteral("Email"))->errorText().isEmpty());
}

void TestSessionScreens::loginFailureShowsOneMessageAndStoresNothing()
{
    m_backend->script("POST", "/api/login", {.status = 401, .body = R"({"message":"bad"})"});
    TestHost host;
    auto *login = host.push(new LoginScreen);
    type(login, QStringLiteral("Email"), QStringLiteral("a@b.c"));
    type(login, QStringLiteral("Password"), QStringLiteral("wrong"));
    // With Remember Me ticked, credentials saved before the answer came would be found in the
    // store at the end.
    findByText<QCheckBox>(login, QStringLiteral("Remember Me"))->setChecked(true);
    click(login, QStringLiteral("Login"));
    QTRY_COMPARE(host.message(), QStringLiteral("Login failed. Please check credentials."));
    QCOMPARE(field(login, QStringLiteral("Password"))->text(), QStringLiteral("wrong"));
    // The same page object is still on top: a refused login neither leaves the page nor rebuilds
    // it, so what was typed stays there.
    QCOMPARE(host.navigator->top(), login);
    QVERIFY(m_store->values.isEmpty());
}

void TestSessionScreens::loginSuccessOpensDashboardForRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QStringList>("tiles");
    QTest::newRow("manager, remembered") << "manager" << true << managerTiles;
    QTest::newRow("waiter, not remembered") << "waiter" << false << staffTiles;
    // The role is matched with its case, so "Manager" gets the short staff list rather than the
    // full one.
    QTest::newRow("Manager with a capital is staff") << "Manager" << false << staffTiles;
}

// Follows a login from the prefilled form to the dashboard and then looks at what was stored.
// Remember Me decides whether the old credentials are replaced or removed; the role is saved in
// both cases.
void TestSessionScreens::loginSuccessOpensDashboardForRole()
{
    QFETCH(QString, role);
    QFETCH(bool, remember);
    QFETCH(QStringList, tiles);
    // Old credentials are there from the start, so the unticked rows prove that login deletes them
    // and not merely that it writes none.
    m_store->values = {{QStringLiteral("remember_email"), QStringLiteral("old@x.in")},
        {QStringLiteral("remember_password"), QStringLiteral("old")}};
    m_backend->script("POST", "/api/login", {.body = R"({"token":"tok","role":")" + role.toStdString() + R"("})"});
    TestHost host;
    auto *login = host.push(new LoginScreen);
    // The prefill arrives asynchronously. Waiting for it keeps a late answer from overwriting the
    // text typed below or ticking the box again.
    QTRY_VERIFY(findByText<QCheckBox>(login, QStringLiteral("Remember Me"))->isChecked()); // prefilled
    findByText<QCheckBox>(login, QStringLiteral("Remember Me"))->setChecked(remember);
    type(login, QStringLiteral("Email"), QStringLiteral("asha@demo.in "));
    type(login, QStringLiteral("Password"), QStringLiteral(" secret1"));
    click(login, QStringLiteral("Login"));

    QTRY_VERIFY(qobject_cast<DashboardScreen *>(host.navigator->top()));
    // The login page was replaced: nothing to go back to.
    QCOMPARE(host.navigator->count(), 1);
    // Relies on the role from the answer having been handed to the new dashboard, which picks its
    // tiles by it.
    QCOMPARE(tileTitles(host.navigator->top()), tiles);
    if (remember) {
        QCOMPARE(m_store->values.value(QStringLiteral("remember_email")), QStringLiteral("asha@demo.in"));
        QCOMPARE(m_store->values.value(QStringLiteral("remember_password")), QStringLiteral("secret1"));
    } else {
        QVERIFY(!m_store->values.contains(QStringLiteral("remember_email")));
        QVERIFY(!m_store->values.contains(QStringLiteral("remember_password")));
    }
    // The role is stored exactly as the server sent it, so "Manager" keeps its capital.
    QCOMPARE(m_store->values.value(QStringLiteral("user_role")), role);
}

void TestSessionScreens::rememberedCredentialsFillTheForm_data()
{
    QTest::addColumn<bool>("withPassword");
    QTest::addColumn<bool>("failingStore");
    QTest::newRow("both remembered") << true << false;
    // An address without its password does not count as remembered: the form is expected to stay
    // empty and the box unticked.
    QTest::newRow("e-mail only") << false << false;
    QTest::newRow("store fails") << true << true;
}

// The form is filled only if both values can be read. A failing store must leave an ordinary empty
// form rather than a half-filled one.
void TestSessionScreens::rememberedCredentialsFillTheForm()
{
    QFETCH(bool, withPassword);
    QFETCH(bool, failingStore);
    m_store->values.insert(QStringLiteral("remember_email"), QStringLiteral("e@x.in"));
    if (withPassword)
        m_store->values.insert(QStringLiteral("remember_password"), QStringLiteral("pw"));
    // Set after the values went in, so in the failing row both credentials exist and only the
    // failed reads can explain an empty form.
    m_store->failReads = failingStore;
    TestHost host;
    auto *login = host.push(new LoginScreen);
    const bool filled = withPassword && !failingStore;
    if (filled) {
        QTRY_COMPARE(field(login, QStringLiteral("Email"))->text(), QStringLiteral("e@x.in"));
        QCOMPARE(field(login, QStringLiteral("Password"))->text(), QStringLiteral("pw"));
        QVERIFY(findByText<QCheckBox>(login, QStringLiteral("Remember Me"))->isChecked());
        // A password filled in by the program has to stay masked like a typed one.
        QCOMPARE(field(login, QStringLiteral("Password"))->edit()->echoMode(), QLineEdit::Password);
    } else {
        // That nothing happens cannot be waited for directly. The test waits until a read has been
        // logged, then gives the form a moment in which it could wrongly be filled.
        QTRY_VERIFY(m_store->log.size() >= 1);
        QTest::qWait(50);
        QVERIFY(field(login, QStringLiteral("Email"))->text().isEmpty());
        QVERIFY(!findByText<QCheckBox>(login, QStringLiteral("Remember Me"))->isChecked());
    }
}

void TestSessionScreens::loginRunsOneAtATime()
{
    // The 400 ms before the answer are the time in which the extra clicks and keys below are
    // tried.
    m_backend->script("POST", "/api/login", {.body = R"({"token":"tok","role":"waiter"})", .delayMs = 400});
    TestHost host;
    auto *login = host.push(new LoginScreen);
    type(login, QStringLiteral("Email"), QStringLiteral("a@b.c"));
    type(login, QStringLiteral("Password"), QStringLiteral("pw"));
    QAbstractButton *loginButton = buttonByText(login, QStringLiteral("Login"));
    QAbstractButton *signupLink = buttonByText(login, QStringLiteral("Don't have an account? Sign Up"));
    QTest::mouseClick(loginButton, Qt::LeftButton);
    // Checked straight after the click: the controls must be off as soon as the login starts, not
    // when the answer comes.
    QVERIFY(!loginButton->isEnabled());
    QVERIFY(!signupLink->isEnabled());
    // A second click, Enter in either field and the sign-up link do nothing while it runs.
    QTest::mouseClick(loginButton, Qt::LeftButton);
    QTest::keyClick(field(login, QStringLiteral("Password"))->edit(), Qt::Key_Return);
    QTest::keyClick(field(login, QStringLiteral("Email"))->edit(), Qt::Key_Enter);
    QTest::mouseClick(signupLink, Qt::LeftButton);
    QCOMPARE(host.navigator->top(), login);

    QTRY_VERIFY(qobject_cast<DashboardScreen *>(host.navigator->top()));
    // Longer than the answer's delay, so a second login started by one of the extra clicks would
    // have finished by now and shown in the request count or in the page stack.
    QTest::qWait(500);
    QCOMPARE(m_backend->requestCount(), size_t(1));
    QCOMPARE(host.navigator->count(), 1);

    // After a failure the controls are live again.
    m_backend->script("POST", "/api/login", {.status = 401, .body = "{}"});
    // A fresh login page on top of the dashboard, since the first one was replaced when its login
    // succeeded.
    auto *again = host.push(new LoginScreen);
    type(again, QStringLiteral("Email"), QStringLiteral("a@b.c"));
    type(again, QStringLiteral("Password"), QStringLiteral("pw"));
    click(again, QStringLiteral("Login"));
    QTRY_COMPARE(host.message(), QStringLiteral("Login failed. Please check credentials."));
    QVERIFY(buttonByText(again, QStringLiteral("Login"))->isEnabled());
    QVERIFY(buttonByText(again, QStringLiteral("Don't have an account? Sign Up"))->isEnabled());
}

// The user moves on to another page while the login is still running. The session is stored when
// the answer comes, but the page now on top must not be replaced and must keep its text.
void TestSessionScreens::loginFinishingUnderAnotherPageLeavesItAlone()
{
    m_backend->script("POST", "/api/login", {.body = R"({"token":"tok","role":"manager"})", .delayMs = 300});
    TestHost host;
    auto *login = host.push(new LoginScreen);
    type(login, QStringLiteral("Email"), QStringLiteral("a@b.c"));
    type(login, QStringLiteral("Password"), QStringLiteral("pw"));
    click(login, QStringLiteral("Login"));
    // Pushed well inside the 300 ms delay, so the login page is covered when its answer arrives.
    auto *above = host.push(new SignupScreen);
    type(above, QStringLiteral("Full Name"), QStringLiteral("Typed"));
    // The role appearing in AuthService is the sign that the login has finished; the wait after it
    // leaves time for a navigation that should not happen.
    QTRY_COMPARE(AuthService::role, std::optional<QString>(QStringLiteral("manager")));
    QTest::qWait(200);
    QCOMPARE(host.navigator->top(), above);
    // Two pages means that the login page below was not replaced by a dashboard either.
    QCOMPARE(host.navigator->count(), 2);
    QCOMPARE(field(above, QStringLiteral("Full Name"))->text(), QStringLiteral("Typed"));
}

void TestSessionScreens::loginReportsARefusedStore()
{
    // The server accepts the login, so the refused write is the only thing that can go wrong here.
    m_store->failWrites = true;
    m_backend->script("POST", "/api/login", {.body = R"({"token":"tok","role":"manager"})"});
    TestHost host;
    auto *login = host.push(new LoginScreen);
    type(login, QStringLiteral("Email"), QStringLiteral("a@b.c"));
    type(login, QStringLiteral("Password"), QStringLiteral("pw"));
    click(login, QStringLiteral("Login"));
    QTRY_COMPARE(host.message(), QStringLiteral("Could not save the session: StorageException: store is read-only"));
    QCOMPARE(host.navigator->top(), login);
    // A session that could not be saved is not kept in memory either, so the app is not logged in
    // behind a page that reports a failure.
    QVERIFY(!AuthService::token && !AuthService::role);
    QVERIFY(buttonByText(login, QStringLiteral("Login"))->isEnabled());
}

void TestSessionScreens::loginSurvivesHostileAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    // The largest double is about 1.8e308, so 1e400 cannot be represented, although the text
    // around it is well-formed JSON.
    QTest::newRow("number beyond double range") << QByteArray(R"({"token":"tokSECRET","role":"manager","n":1e400})");
    // The brackets are never closed. The depth matters: a parser that calls itself for each level
    // could run out of stack before it noticed the missing end.
    QTest::newRow("nested 50,000 deep") << QByteArray(R"({"token":"tokSECRET","role":)") + QByteArray(50000, '[');
    // The body ends in the middle of a string, which tempts an error message to quote the part of
    // the token read so far.
    QTest::newRow("truncated inside the token") << QByteArray(R"({"role":"manager","token":"tokSECRETab)");
}

// Each body has to end as an ordinary failed login: one message, live controls, no token, and a
// log line that names the parse error without quoting the answer.
void TestSessionScreens::loginSurvivesHostileAnswers()
{
    QFETCH(QByteArray, body);
    m_backend->script("POST", "/api/login", {.body = body.toStdString()});
    // Created before the screen, so it holds everything logged during the login.
    ConsoleCapture console;
    TestHost host;
    auto *login = host.push(new LoginScreen);
    type(login, QStringLiteral("Email"), QStringLiteral("a@b.c"));
    type(login, QStringLiteral("Password"), QStringLiteral("pw"));
    click(login, QStringLiteral("Login"));
    QTRY_COMPARE(host.message(), QStringLiteral("Login failed. Please check credentials."));
    QVERIFY(buttonByText(login, QStringLiteral("Login"))->isEnabled());
    QVERIFY(!AuthService::token);
    QVERIFY(console.all().contains(QStringLiteral("🔥 Login error: FormatException: ")));
    // Every body has SECRET inside its token; finding the word in the log would mean that part of
    // the answer was printed.
    QVERIFY2(!console.all().contains(QStringLiteral("SECRET")), qPrintable(console.all()));
}

void TestSessionScreens::signupValidators_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString badPhone = QStringLiteral("Enter valid 10-digit Indian number");
    QTest::newRow("name empty") << "Full Name"
                                << ""
                                << "Enter your name";
    // Only an empty text is refused; blanks count as a name here.
    QTest::newRow("name blanks pass") << "Full Name"
                                      << "   "
                                      << "";
    QTest::newRow("email empty") << "Email"
                                 << ""
                                 << "Enter your email";
    // The form checks that an address was entered, not what it looks like.
    QTest::newRow("email unchecked") << "Email"
                                     << "not-an-address"
                                     << "";
    QTest::newRow("phone empty") << "Phone Number"
                                 << ""
                                 << "Enter phone number";
    QTest::newRow("phone starts with 9") << "Phone Number"
                                         << "9876543210"
                                         << "";
    QTest::newRow("phone starts with 6") << "Phone Number"
                                         << "6000000000"
                                         << "";
    // Together with the two rows above, this sets the lower limit for the first digit at 6.
    QTest::newRow("phone starts with 5") << "Phone Number"
                                         << "5876543210" << badPhone;
    QTest::newRow("phone nine digits") << "Phone Number"
                                       << "987654321" << badPhone;
    // The ten digits must stand alone: a country code is refused even in front of a valid number.
    QTest::newRow("phone with +91") << "Phone Number"
                                    << "+919876543210" << badPhone;
    // The number is checked as typed; a blank is not trimmed off before the check.
    QTest::newRow("phone leading blank") << "Phone Number"
                                         << " 9876543210" << badPhone;
    // An empty password gets the same message as a short one, since the length check covers both.
    QTest::newRow("password empty") << "Password"
                                    << ""
                                    << "Min 6 characters";
    // The limit lies between this row and the next: five characters are refused and six pass.
    QTest::newRow("password five") << "Password"
                                   << "abcde"
                                   << "Min 6 characters";
    QTest::newRow("password six") << "Password"
                                  << "abcdef"
                                  << "";
    QTest::newRow("restaurant empty") << "Restaurant Name"
                                      << ""
                                      << "Enter restaurant name";
    QTest::newRow("location empty") << "Restaurant Location"
                                    << ""
                                    << "Enter location";
    QTest::newRow("review link empty") << "Google Review Link"
                                       << ""
                                       << "Enter review link";
}

// Fills a single field and submits. The other fields stay empty, so the form as a whole never
// passes and nothing goes out; only the error of the field under test is compared, and an empty
// message means that it passed.
void TestSessionScreens::signupValidators()
{
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestHost host;
    auto *signup = host.push(new SignupScreen);
    type(signup, label, value);
    click(signup, QStringLiteral("Sign Up"));
    QCOMPARE(field(signup, label)->errorText(), message);
}

void TestSessionScreens::signupOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    QTest::newRow("201") << 201 << R"({"message":"Signup successful"})"
                         << "Signup successful! Please log in." << true;
    QTest::newRow("409 with message") << 409 << R"({"message":"Email already registered"})"
                                      << "Email already registered" << false;
    QTest::newRow("400 without message") << 400 << R"({"error":"bad"})"
                                         << "Signup failed" << false;
    // Only the start of the message is given, because the parser's own wording follows it; the
    // test compares with startsWith.
    QTest::newRow("400 not json") << 400 << "<html>Bad Request</html>"
                                  << "Error during signup: FormatException: " << false;
    // A status of 0 is no HTTP answer but this table's mark for a server that cannot be reached.
    QTest::newRow("no connection") << 0 << ""
                                   << "Network error" << false;
}

void TestSessionScreens::signupOutcomes()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    // For that row the base address is pointed at a loopback port where no server is expected, so
    // the connection itself fails. The other rows script the backend.
    if (status == 0)
        Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), QStringLiteral("http://127.0.0.1:1")}});
    else
        m_backend->script("POST", "/api/signup", {.status = status, .body = body.toStdString()});
    TestHost host;
    auto *login = host.push(new LoginScreen);
    // Opened through the link on the login page, so that there is a page to return to after a
    // successful sign-up.
    click(login, QStringLiteral("Don't have an account? Sign Up"));
    auto *signup = qobject_cast<SignupScreen *>(host.navigator->top());
    QVERIFY(signup);
    type(signup, QStringLiteral("Full Name"), QStringLiteral("Asha Rao"));
    type(signup, QStringLiteral("Email"), QStringLiteral("asha@spice.in"));
    type(signup, QStringLiteral("Phone Number"), QStringLiteral("9876543210"));
    type(signup, QStringLiteral("Password"), QStringLiteral("secret1"));
    // Differs from the password only by a blank at the end, so the first submission has to fail:
    // the two are compared without trimming.
    type(signup, QStringLiteral("Confirm Password"), QStringLiteral("secret1 "));
    type(signup, QStringLiteral("Restaurant Name"), QStringLiteral("Spice Route"));
    type(signup, QStringLiteral("Restaurant Location"), QStringLiteral("Indiranagar"));
    type(signup, QStringLiteral("Google Review Link"), QStringLiteral("https://g.page/r/x"));
    click(signup, QStringLiteral("Sign Up"));
    QCOMPARE(field(signup, QStringLiteral("Confirm Password"))->errorText(), QStringLiteral("Passwords do not match"));
    // Once this is corrected, the second click is the one that reaches the backend.
    type(signup, QStringLiteral("Confirm Password"), QStringLiteral("secret1"));
    click(signup, QStringLiteral("Sign Up"));

    QTRY_VERIFY(host.message().startsWith(message));
    if (closes) {
        // The login page left underneath must come back as the same object, not as a new one.
        QTRY_COMPARE(host.navigator->top(), login);
        // Pins the exact JSON: account data under "user", the rest under "restaurant", and no
        // confirmation of the password.
        QCOMPARE(m_backend->lastRequest()->body,
            std::string("{\"user\":{\"email\":\"asha@spice.in\",\"password\":\"secret1\",\"name\":\"Asha Rao\","
                        "\"phone\":\"9876543210\"},\"restaurant\":{\"gmb_name\":\"Spice Route\","
                        "\"gmb_location\":\"Indiranagar\",\"google_review_link\":\"https://g.page/r/x\"}}"));
    } else {
        // After a failure the form stays open with its text, so the user can correct it and try
        // again.
        QCOMPARE(host.navigator->top(), signup);
        QCOMPARE(field(signup, QStringLiteral("Full Name"))->text(), QStringLiteral("Asha Rao"));
    }
}

void TestSessionScreens::signupRunsOneAtATime()
{
    // The refusal is deliberate: a successful sign-up would close the screen, and the button could
    // not be checked for being live again.
    m_backend->script(
        "POST", "/api/signup", {.status = 409, .body = R"({"message":"Email already registered"})", .delayMs = 400});
    TestHost host;
    host.push(new LoginScreen);
    auto *signup = host.push(new SignupScreen);
    type(signup, QStringLiteral("Full Name"), QStringLiteral("Asha Rao"));
    type(signup, QStringLiteral("Email"), QStringLiteral("asha@spice.in"));
    type(signup, QStringLiteral("Phone Number"), QStringLiteral("9876543210"));
    type(signup, QStringLiteral("Password"), QStringLiteral("secret1"));
    type(signup, QStringLiteral("Confirm Password"), QStringLiteral("secret1"));
    type(signup, QStringLiteral("Restaurant Name"), QStringLiteral("Spice Route"));
    type(signup, QStringLiteral("Restaurant Location"), QStringLiteral("Indiranagar"));
    type(signup, QStringLiteral("Google Review Link"), QStringLiteral("https://g.page/r/x"));
    QAbstractButton *button = buttonByText(signup, QStringLiteral("Sign Up"));
    // A double click and then another single click, all within the 400 ms delay; only the first
    // press may send a request.
    QTest::mouseDClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isEnabled());
    QTRY_COMPARE(host.message(), QStringLiteral("Email already registered"));
    QVERIFY(button->isEnabled());
    // Gives a second request time to reach the backend before the requests are counted.
    QTest::qWait(100);
    QCOMPARE(m_backend->requestCount(), size_t(1));
}

void TestSessionScreens::selectorChoosesByStoredSession_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("dashboard");
    QTest::newRow("nothing stored") << ""
                                    << "" << false;
    // Both values are needed: a token without a role, or a role without a token, leads to the
    // login screen.
    QTest::newRow("token without role") << "t"
                                        << "" << false;
    QTest::newRow("role without token") << ""
                                        << "manager" << false;
    QTest::newRow("token and role") << "t"
                                    << "waiter" << true;
}

// Pushes a selector over a prepared store and checks which screen it settles on, that the update
// check leaves its usual lines in the log, and that the backend is not asked about the session.
void TestSessionScreens::selectorChoosesByStoredSession()
{
    QFETCH(QString, token);
    QFETCH(QString, role);
    QFETCH(bool, dashboard);
    if (!token.isEmpty())
        m_store->values.insert(QStringLiteral("auth_token"), token);
    if (!role.isEmpty())
        m_store->values.insert(QStringLiteral("user_role"), role);
    ConsoleCapture console;
    TestHost host;
    auto *selector = new InitialScreenSelector;
    // Looked at before the selector is pushed and the event loop runs: it begins in the loading
    // state with nothing to show.
    QVERIFY(selector->isLoading());
    QVERIFY(!selector->content());
    host.push(selector);
    QTRY_VERIFY(!selector->isLoading());
    if (dashboard) {
        auto *screen = qobject_cast<DashboardScreen *>(selector->content());
        QVERIFY(screen);
        QCOMPARE(screen->role(), role);
    } else {
        auto *login = qobject_cast<LoginScreen *>(selector->content());
        QVERIFY(login);
        // The first screen has the keyboard: typing at once fills its first field.
        QTest::keyClick(host.window->windowHandle(), Qt::Key_A);
        QCOMPARE(field(login, QStringLiteral("Email"))->edit()->text(), QStringLiteral("a"));
    }
    // Takes three lines from the first "Checking for update..." on, so they have to follow one
    // another directly. init() sets no ENABLE_UPDATER, which counts as disabled.
    QCOMPARE(console.lines().mid(console.lines().indexOf(QStringLiteral("Checking for update...")), 3),
        (QStringList{QStringLiteral("Checking for update..."), QStringLiteral("Updater disabled via .env"),
            QStringLiteral("Update data received: null")}));
    // A stored session is not checked against the backend.
    QTest::qWait(50);
    QCOMPARE(m_backend->requestCount(), size_t(0));
}

void TestSessionScreens::selectorRunsUpdateCheckOnlyWhenEnabled()
{
    m_backend->script("GET", "/updates/version.json", {.body = R"({"build_number":1})"});
    // The flag is compared exactly: "TRUE" leaves the updater off, and only "true" sends the
    // request.
    for (const QString &flag : {QStringLiteral("TRUE"), QStringLiteral("true")}) {
        // Each pass starts with a cleared backend, so the answer is scripted again before the
        // selector is built.
        m_backend->clear();
        m_backend->script("GET", "/updates/version.json", {.body = R"({"build_number":1})"});
        // VERSION_URL names a folder: with "/updates" at its end, the request is expected at
        // "/updates/version.json".
        Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()},
            {QStringLiteral("VERSION_URL"), m_backend->baseUrlQ() + QStringLiteral("/updates")},
            {QStringLiteral("ENABLE_UPDATER"), flag}});
        TestHost host;
        auto *selector = host.push(new InitialScreenSelector);
        // The request is already counted once loading ends, so the update check is sent no later
        // than the choice of the first screen.
        QTRY_VERIFY(!selector->isLoading());
        const size_t expected = flag == QLatin1String("true") ? 1 : 0;
        QCOMPARE(m_backend->requestCount(), expected);
        if (expected)
            QCOMPARE(m_backend->lastRequest()->path, std::string("/updates/version.json"));
    }
}

void TestSessionScreens::selectorUsesAPreparedLoginScreen_data()
{
    QTest::addColumn<bool>("session");
    QTest::newRow("no session: the prepared screen is shown") << false;
    QTest::newRow("a session: the dashboard, the prepared screen dropped") << true;
}

// A login screen may be built ahead while the session is still unknown. The selector then either
// shows that very screen or deletes it, and the log of the store proves the order in which the
// keys were read.
void TestSessionScreens::selectorUsesAPreparedLoginScreen()
{
    QFETCH(bool, session);
    // Credentials are stored in both rows, so a prepared screen that read them too early, or for
    // nothing, would show up in the log.
    m_store->values = {{QStringLiteral("remember_email"), QStringLiteral("kept@demo.test")},
        {QStringLiteral("remember_password"), QStringLiteral("kept-secret")}};
    if (session) {
        m_store->values.insert(QStringLiteral("auth_token"), QStringLiteral("t"));
        m_store->values.insert(QStringLiteral("user_role"), QStringLiteral("manager"));
    }
    TestHost host;
    auto *selector = new InitialScreenSelector;
    selector->prepareLoginScreen();
    // A QPointer turns null when its widget is deleted, which is how the session row sees that the
    // prepared screen was dropped.
    QPointer<LoginScreen> prepared = selector->findChild<LoginScreen *>();
    QVERIFY(prepared && prepared->isHidden());
    // Prepared ahead, it reads nothing: the session restore comes first.
    QVERIFY(m_store->log.isEmpty());
    host.push(selector);
    QTRY_VERIFY(!selector->isLoading());
    const QStringList sessionReads{QStringLiteral("read auth_token"), QStringLiteral("read user_role")};
    if (session) {
        QVERIFY(qobject_cast<DashboardScreen *>(selector->content()));
        QTRY_VERIFY(!prepared);
        // No read of the remembered credentials: a screen that is never shown does not touch them.
        QCOMPARE(m_store->log, sessionReads);
        return;
    }
    QCOMPARE(selector->content(), prepared.data());
    QVERIFY(prepared->isVisible());
    // Waits for the prefill, so that both credential reads are in the log before it is compared.
    QTRY_COMPARE(field(prepared, QStringLiteral("Email"))->text(), QStringLiteral("kept@demo.test"));
    QVERIFY(findByText<QCheckBox>(prepared, QStringLiteral("Remember Me"))->isChecked());
    const QStringList credentialReads{QStringLiteral("read remember_email"), QStringLiteral("read remember_password")};
    // The two session keys come first and the credentials after them, each read once and in this
    // order.
    QCOMPARE(m_store->log, sessionReads + credentialReads);
    // A second preparation once the content is chosen builds nothing more.
    selector->prepareLoginScreen();
    QCOMPARE(selector->findChildren<LoginScreen *>().size(), 1);
}

void TestSessionScreens::startUpPreparesTheLoginScreenOnlyWithoutASession_data()
{
    QTest::addColumn<bool>("slowStore");
    QTest::addColumn<bool>("session");
    QTest::addColumn<int>("loginScreens");
    QTest::newRow("quick store, no session: one login screen") << false << false << 1;
    QTest::newRow("quick store, a session: none") << false << true << 0;
    QTest::newRow("slow store, no session: the one built ahead") << true << false << 1;
    // The screen counts as built although nobody sees it: the session turns up only after the
    // store is released, when the preparation has already been done.
    QTest::newRow("slow store, a session: one built ahead, dropped") << true << true << 1;
}

// While a slow store reads, start-up builds the login screen ahead; a store that answered at once
// may have found a session, and start-up must not spend that time on a screen it then drops.
void TestSessionScreens::startUpPreparesTheLoginScreenOnlyWithoutASession()
{
    QFETCH(bool, slowStore);
    QFETCH(bool, session);
    QFETCH(int, loginScreens);
    auto owned = std::make_unique<TimedStore>();
    // Ownership moves to the installed store below; this pointer stays for releasing the reads and
    // watching the pending count.
    TimedStore *store = owned.get();
    // Set before start-up begins, because a read looks at the flag only when it starts.
    store->held = slowStore;
    if (session)
        store->values = {{QStringLiteral("auth_token"), QStringLiteral("t")},
            {QStringLiteral("user_role"), QStringLiteral("manager")}};
    setSecureStore(std::move(owned));
    LoginScreenCount built;
    // Installed before start-up, so that a login screen built early on is counted too.
    qApp->installEventFilter(&built);
    std::unique_ptr<ManagerDashboardApp> root;
    // Fills root later, from the event loop: with a held store it is still empty after the wait
    // below.
    startConsole(root);
    // While a slow store reads, the hidden window also gets its first frame ready: its native
    // window and a back buffer of its size, which its first paint then uses as it is.
    const uchar *preparedBuffer = nullptr;
    if (slowStore) {
        QTest::qWait(100);
        QVERIFY(!root);
        ManagerDashboardApp *waiting = nullptr;
        // root does not own the hidden window yet, so it has to be found among the top-level
        // widgets of the application.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *app = qobject_cast<ManagerDashboardApp *>(widget))
                waiting = app;
        QVERIFY(waiting);
        QVERIFY(!waiting->isVisible());
        QVERIFY(waiting->windowHandle());
        QBackingStore *backing = waiting->backingStore();
        QVERIFY(backing);
        QCOMPARE(backing->size(), waiting->size());
        // Guards the casts to QImage here and further down, which are valid only for a paint
        // device of that kind.
        QCOMPARE(backing->paintDevice()->devType(), int(QInternal::Image));
        // constBits() does not detach the image, so the address identifies this buffer. Finding
        // the same address after the first paint shows that no new buffer was allocated.
        preparedBuffer = static_cast<const QImage *>(backing->paintDevice())->constBits();
        QVERIFY(preparedBuffer);
        // The held reads may now go on, and the session is found or not.
        store->release();
    }
    QTRY_VERIFY(root && root->isVisible());
    auto *selector = root->initialScreenSelector();
    QVERIFY(selector);
    QTRY_VERIFY(!selector->isLoading());
    if (preparedBuffer) {
        // The exposure and a forced repaint make sure that a paint has really taken place before
        // the buffers are compared. With a quick store no buffer was recorded and the whole step
        // is left out.
        QVERIFY(QTest::qWaitForWindowExposed(root.get()));
        root->repaint();
        QCOMPARE(static_cast<const QImage *>(root->backingStore()->paintDevice())->constBits(), preparedBuffer);
    }
    if (session)
        QVERIFY(qobject_cast<DashboardScreen *>(selector->content()));
    else
        QVERIFY(qobject_cast<LoginScreen *>(selector->content()));
    QCOMPARE(built.count, loginScreens);
    // The filter is a local object, so it is taken off while it still exists and before the window
    // is torn down.
    qApp->removeEventFilter(&built);
    root.reset();
    // The login screen's read of the remembered credentials may still be under way.
    QTRY_COMPARE(store->pending, 0);
}

void TestSessionScreens::profilePanelOpensClosesAndSwitchesTheme()
{
    TestHost host;
    auto *dashboard = host.push(new DashboardScreen(QStringLiteral("manager")));
    auto *panel = dashboard->findChild<ProfileSidePanel *>();
    QWidget *dim = dashboard->findChild<QWidget *>(QStringLiteral("dimLayer"));
    QVERIFY(panel && dim);
    QVERIFY(!dashboard->isPanelOpen());
    // Closed means moved left by its full width, just outside the window, so that opening it only
    // has to slide x up to 0.
    QCOMPARE(panel->x(), -panel->width());

    QAbstractButton *menu = findByText<QAbstractButton>(dashboard, QStringLiteral("Menu"));
    QVERIFY(menu);
    QTest::mouseClick(menu, Qt::LeftButton);
    QVERIFY(dashboard->isPanelOpen() && dim->isVisible());
    QCOMPARE(panel->width(), dashboard->width() * 3 / 4);
    // Read right after the click, while the slide has only begun; a panel already at 0 would have
    // jumped.
    QVERIFY2(panel->x() < 0, "the panel slides in rather than jumping");
    QTRY_COMPARE(panel->x(), 0);

    // Dark mode restyles at once and leaves the panel open.
    auto *dark = findByText<QAbstractButton>(panel, QStringLiteral("Dark Mode"));
    QVERIFY(dark);
    QTest::mouseClick(dark, Qt::LeftButton);
    QCOMPARE(themeNotifier().value(), ThemeMode::Dark);
    QVERIFY(dark->isChecked() && dashboard->isPanelOpen());

    // A tap on the dimmed area closes it with the slide.
    QTest::mouseClick(dim, Qt::LeftButton, {}, QPoint(dim->width() - 5, dim->height() / 2));
    // The state and the dimming change at once; only the panel itself takes time, and it is hidden
    // when the slide is over.
    QVERIFY(!dashboard->isPanelOpen() && !dim->isVisible());
    QVERIFY2(panel->x() > -panel->width(), "the panel slides out rather than jumping");
    QTRY_COMPARE(panel->x(), -panel->width());
    QTRY_VERIFY(panel->isHidden());

    // "Help & Support" only closes the panel.
    QTest::mouseClick(menu, Qt::LeftButton);
    click(panel, QStringLiteral("Help & Support"));
    QVERIFY(!dashboard->isPanelOpen());
    QCOMPARE(host.navigator->count(), 1);
    QCOMPARE(host.navigator->top(), dashboard);
    // Changed from outside the panel: the switch has to follow the shared theme and not only its
    // own clicks.
    themeNotifier().setValue(ThemeMode::Light);
    QVERIFY(!dark->isChecked());
}

// Uses the real application root instead of a bare host, so that the whole way from the restored
// session through the logout to the login page is run.
void TestSessionScreens::logoutClearsStackAndSession()
{
    m_store->values = {{QStringLiteral("auth_token"), QStringLiteral("t")},
        {QStringLiteral("user_role"), QStringLiteral("manager")},
        {QStringLiteral("remember_email"), QStringLiteral("e")},
        {QStringLiteral("remember_password"), QStringLiteral("p")}};
    // Memory and store agree from the start, so logout has something to clear in both.
    AuthService::token = QStringLiteral("t");
    AuthService::role = QStringLiteral("manager");
    ManagerDashboardApp app;
    app.show();
    auto *selector = qobject_cast<InitialScreenSelector *>(app.navigator()->top());
    QTRY_VERIFY(selector && qobject_cast<DashboardScreen *>(selector->content()));
    // The dashboard is the content of the selector and not a page of its own; the page on the
    // stack is the selector.
    auto *dashboard = selector->content();
    QTest::mouseClick(findByText<QAbstractButton>(dashboard, QStringLiteral("Menu")), Qt::LeftButton);
    click(dashboard->findChild<ProfileSidePanel *>(), QStringLiteral("Logout"));

    QTRY_VERIFY(qobject_cast<LoginScreen *>(app.navigator()->top()));
    QCOMPARE(app.navigator()->count(), 1);
    QVERIFY(!app.navigator()->canPop());
    // With a single page left there is nothing to go back to, and the app bar must not offer it.
    QVERIFY(app.navigator()->top()->findChild<AppBar *>()->backButton()->isHidden());
    QVERIFY(!AuthService::token && !AuthService::role);
    // Compares the complete set of keys: the session entries are gone, the remembered credentials
    // stay, and nothing new was written.
    QCOMPARE(QSet<QString>(m_store->values.keyBegin(), m_store->values.keyEnd()),
        (QSet<QString>{QStringLiteral("remember_email"), QStringLiteral("remember_password")}));
}

void TestSessionScreens::logoutReportsAStoreThatKeepsTheSession()
{
    m_store->values = {
        {QStringLiteral("auth_token"), QStringLiteral("t")}, {QStringLiteral("user_role"), QStringLiteral("manager")}};
    // Only the token refuses to go, so the test can tell whether the role is still removed after
    // that failure.
    m_store->failingRemoves = {QStringLiteral("auth_token")};
    AuthService::token = QStringLiteral("t");
    AuthService::role = QStringLiteral("manager");
    TestHost host;
    // Logout is expected to end on the login page, and this host is given that route by hand.
    host.navigator->setRoutes({{QStringLiteral("/login"), [] { return new LoginScreen; }}});
    auto *dashboard = host.push(new DashboardScreen(QStringLiteral("manager")));
    QTest::mouseClick(findByText<QAbstractButton>(dashboard, QStringLiteral("Menu")), Qt::LeftButton);
    click(dashboard->findChild<ProfileSidePanel *>(), QStringLiteral("Logout"));

    QTRY_VERIFY(qobject_cast<LoginScreen *>(host.navigator->top()));
    QTRY_COMPARE(host.message(),
        QStringLiteral("Could not remove the saved session: StorageException: store refused the delete"));
    // The failed delete does not stop the rest: the session in memory is cleared and the role
    // leaves the store. A token left without its role does not restore a session at the next
    // start, as the selector's table shows.
    QVERIFY(!AuthService::token && !AuthService::role);
    QVERIFY(!m_store->values.contains(QStringLiteral("user_role")));
}

// Switches the theme while a half-filled form is open. The pages have to be restyled in place;
// rebuilding them would lose the text and perhaps the position in the stack.
void TestSessionScreens::themeSwitchKeepsScreenState()
{
    ManagerDashboardApp app;
    app.show();
    QCOMPARE(app.windowTitle(), QStringLiteral("VORNEX Dashboard"));
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(0xFF2196F3));
    auto *selector = qobject_cast<InitialScreenSelector *>(app.navigator()->top());
    // init() leaves the store without a session, so the selector settles on the login screen.
    QTRY_VERIFY(selector && qobject_cast<LoginScreen *>(selector->content()));
    click(selector->content(), QStringLiteral("Don't have an account? Sign Up"));
    auto *signup = app.navigator()->top();
    type(signup, QStringLiteral("Full Name"), QStringLiteral("Kept Text"));

    themeNotifier().setValue(ThemeMode::Dark);
    // The new theme holds at once; the fade is a separate widget that exists only during the
    // transition and must remove itself afterwards.
    QVERIFY(Theme::isDark(signup));
    QVERIFY(app.findChild<QWidget *>(QStringLiteral("themeFade")));
    QTRY_VERIFY(!app.findChild<QWidget *>(QStringLiteral("themeFade")));
    // The same page object, still second in the stack, shows that nothing was built again.
    QCOMPARE(app.navigator()->top(), signup);
    QCOMPARE(app.navigator()->count(), 2);
    QCOMPARE(field(signup, QStringLiteral("Full Name"))->text(), QStringLiteral("Kept Text"));
    themeNotifier().setValue(ThemeMode::Light);
    QVERIFY(!Theme::isDark(signup));
}

// Creates the full application object that the widgets and the palette need. The moc file included
// below holds the meta-object code for the classes in this source that carry Q_OBJECT.
QTEST_MAIN(TestSessionScreens)
#include "tst_session_screens.moc"
