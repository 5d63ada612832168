// The waiter form against a loopback backend: the outlets it offers, the request as typed,
// "Waiter created" and back, a refused waiter, and answers that arrive after the form was left.
#include "screens/waiter/create_waiter_screen.h"

#include "core/env_file.h"
#include "outreach_test_helpers.h"
#include "services/auth_service.h"
#include "support/console_capture.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace outreach;

namespace {
const std::string outletsPath = "/api/outlets";
const std::string waiterPath = "/api/admin/create-waiter";
// An unusual value, so that cleanup() can search the console for it without chance matches.
const QString token = QStringLiteral("tok-waiter-4471");
const QString password = QStringLiteral("s3cret-Pass");
// The second id is a string, not a number. The form is expected to leave that outlet out, which is
// why the tests wait for two entries and not three.
const Json outlets
    = Json::parse(R"([{"id":1,"name":"MG Road"},{"id":"2","name":"Text id"},{"id":3,"name":"Indiranagar"}])");
} // namespace

class TestWaiterScreen : public outreach::ScreenTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void createsAndGoesBack();
    void refusedWaiterStaysWithEntries();
    void echoedPasswordIsNeverShown();
    void noOutletSendsNothing();
    void outletLoadFailure();
    void answerAfterLeavingClosesNothing();
    void noToken();

private:
    CreateWaiterScreen *open();
    // Looked up at each call, so it has to be used while the form is open: m_screen must not be
    // null.
    QComboBox *outletBox() const { return m_screen->findChild<QComboBox *>(QStringLiteral("outletComboBox")); }
    QLineEdit *field(const char *label) const
    {
        return testsupport::lineEditByName(m_screen, QString::fromUtf8(label));
    }
    QAbstractButton *createButton() const
    {
        return testsupport::buttonByText(m_screen, QStringLiteral("Create Waiter"));
    }
    bool fill(int outlet);

    // Both are QPointers, which turn null when their widget is destroyed, so a form that has been
    // closed leaves no dangling pointer.
    QPointer<QWidget> m_base;
    QPointer<CreateWaiterScreen> m_screen;
};

void TestWaiterScreen::init()
{
    // Gives the page that lies under the form; going back must bring it to the top again.
    m_base = startCase(token);
    // Scripted before the form opens, since the form fetches its outlets on opening. A test that
    // needs another answer scripts the same route again.
    m_backend->script("GET", outletsPath, answer(outlets));
    m_backend->script("POST", waiterPath, answer(Json{{"message", "Waiter created"}}, 201));
}

void TestWaiterScreen::cleanup()
{
    // Checked after every test, so each path through the form, failures included, also proves that
    // neither secret was logged.
    const QString console = endCase();
    QVERIFY2(!console.contains(token), "token on the console");
    QVERIFY2(!console.contains(password), "password on the console");
}

CreateWaiterScreen *TestWaiterScreen::open()
{
    m_screen = m_host->push(new CreateWaiterScreen);
    return m_screen;
}

// The name and email carry outer spaces so that trimming would show in the request. The argument
// is a position in the box, not an outlet id, and a negative one leaves the box untouched. Returns
// false if a field cannot be filled in.
bool TestWaiterScreen::fill(int outlet)
{
    if (!type(field("Name"), QStringLiteral("Ravi ")) || !type(field("Email"), QStringLiteral(" ravi@demo.vornex "))
        || !type(field("Password"), password))
        return false;
    if (outlet >= 0)
        outletBox()->setCurrentIndex(outlet);
    return true;
}

void TestWaiterScreen::createsAndGoesBack()
{
    open();
    // The outlets arrive asynchronously, so the box has to be filled before an entry can be
    // chosen.
    QTRY_COMPARE(outletBox()->count(), 2);
    // The outlet whose id is a text is not offered.
    QCOMPARE(outletBox()->itemText(1), QStringLiteral("Indiranagar"));
    // The log shows the answer as received, with all three outlets, including the one the box
    // leaves out.
    QVERIFY(m_console->lines().contains(QStringLiteral(
        "🧪 Outlets response: [{id: 1, name: MG Road}, {id: 2, name: Text id}, {id: 3, name: Indiranagar}]")));
    QCOMPARE(field("Password")->echoMode(), QLineEdit::Password);
    // Position 1 is Indiranagar, whose id is 3, so the request below must carry outletId 3 and not
    // 1.
    QVERIFY(fill(1));
    QVERIFY(click(createButton()));
    QTRY_COMPARE(m_host->navigator->top(), m_base.data());
    QCOMPARE(m_host->message(), QStringLiteral("Waiter created"));
    const auto sent = requestsTo(*m_backend, waiterPath);
    // Ends the test if nothing was sent, before sent[0] is read.
    QCOMPARE(sent.size(), std::size_t(1));
    // Sent exactly as typed, spaces included, keys in their order.
    QCOMPARE(sent[0].body,
        std::string(R"({"name":"Ravi ","email":" ravi@demo.vornex ","password":"s3cret-Pass","outletId":3})"));
    QCOMPARE(sent[0].header("Authorization").value_or(""), "Bearer " + token.toStdString());
}

void TestWaiterScreen::refusedWaiterStaysWithEntries()
{
    m_backend->script("POST", waiterPath, answer(Json{{"message", "Email already registered"}}, 409));
    open();
    QTRY_COMPARE(outletBox()->count(), 2);
    QVERIFY(fill(0));
    QVERIFY(click(createButton()));
    QTRY_COMPARE(m_host->message(),
        QStringLiteral(
            R"(Failed to create waiter: Exception: Failed to create waiter: {"message":"Email already registered"})"));
    // After a refusal the form stays on top and keeps its entries, so the user can correct one and
    // try again.
    QCOMPARE(m_host->navigator->top(), m_screen.data());
    QCOMPARE(field("Email")->text(), QStringLiteral(" ravi@demo.vornex "));
    QCOMPARE(field("Password")->text(), password);
    QCOMPARE(outletBox()->currentIndex(), 0);
    bool logged = false;
    for (const QString &line : m_console->lines())
        logged |= line.startsWith(QStringLiteral("❌ Failed to create waiter: "));
    QVERIFY(logged);
    // Another try goes out.
    QVERIFY(click(createButton()));
    // The count includes the refused request, so 2 means that the button still works after a
    // failure.
    QTRY_COMPARE(requestsTo(*m_backend, waiterPath).size(), std::size_t(2));
}

void TestWaiterScreen::echoedPasswordIsNeverShown()
{
    // The server repeats the password in its answer. The form must mask it in the message, one
    // asterisk for each of its 11 characters.
    m_backend->script("POST", waiterPath,
        answer(Json{{"message", "Password s3cret-Pass is too weak"}}, 400));
    open();
    QTRY_COMPARE(outletBox()->count(), 2);
    QVERIFY(fill(0));
    QVERIFY(click(createButton()));
    QTRY_COMPARE(m_host->message(),
        QStringLiteral(R"(Failed to create waiter: Exception: Failed to create waiter: {"message":"Password *********** is too weak"})"));
}

void TestWaiterScreen::noOutletSendsNothing()
{
    open();
    QTRY_COMPARE(outletBox()->count(), 2);
    QVERIFY(fill(-1));
    QVERIFY(click(createButton()));
    // No event marks a request that is not sent, so a short pause gives a wrongly sent one time to
    // arrive.
    QTest::qWait(50);
    // Two outlets are on offer but none was picked, so the form must not fall back on the first.
    QCOMPARE(requestsTo(*m_backend, waiterPath).size(), std::size_t(0));
    QCOMPARE(m_host->navigator->top(), m_screen.data());
}

void TestWaiterScreen::outletLoadFailure()
{
    m_backend->script("GET", outletsPath, {.status = 500, .body = "down"});
    open();
    QTRY_COMPARE(m_host->message(), QStringLiteral("Failed to load outlets: Exception: Failed to fetch outlets: down"));
    // With no outlets loaded there is nothing to choose, so pressing the button below must not
    // send a request.
    QCOMPARE(outletBox()->count(), 0);
    QVERIFY(m_console->lines().contains(
        QStringLiteral("❌ Failed to load outlets: Exception: Failed to fetch outlets: down")));
    QVERIFY(fill(-1));
    QVERIFY(click(createButton()));
    QCOMPARE(requestsTo(*m_backend, waiterPath).size(), std::size_t(0));
}

void TestWaiterScreen::answerAfterLeavingClosesNothing()
{
    // The answer is held back for 300 ms, which leaves time to go back before it arrives.
    m_backend->script("POST", waiterPath, answer(Json{{"message", "Waiter created"}}, 201, 300));
    open();
    QTRY_COMPARE(outletBox()->count(), 2);
    QVERIFY(fill(0));
    // Two quick presses send two requests; then the manager leaves before either answers.
    QVERIFY(click(createButton()));
    QVERIFY(click(createButton()));
    // Waits until both requests have reached the host, so that leaving the form cannot keep one
    // from being sent.
    QTRY_COMPARE(requestsTo(*m_backend, waiterPath).size(), std::size_t(2));
    QVERIFY(click(m_screen->findChild<QAbstractButton *>(QStringLiteral("backButton"))));
    // Another page takes the form's place. If a late answer still went back, it would close this
    // page instead.
    auto *other = m_host->push(new QWidget);
    // Twice the delay of the answers, so both have arrived before the checks.
    QTest::qWait(600);
    QCOMPARE(m_host->navigator->top(), other);
    // The base page and the new one: nothing was closed, and the form is gone.
    QCOMPARE(m_host->navigator->count(), 2);
    QVERIFY(m_host->message() != QStringLiteral("Waiter created"));
}

void TestWaiterScreen::noToken()
{
    // startCase() has set the token, so it is cleared before the form opens and asks for the
    // outlets.
    AuthService::token.reset();
    open();
    QTRY_COMPARE(m_host->message(),
        QStringLiteral("Failed to load outlets: Exception: No auth token found while fetching outlets"));
    // The missing token is noticed before a request is made, so the backend sees none.
    QCOMPARE(m_backend->requestCount(), std::size_t(0));
}

QTEST_MAIN(TestWaiterScreen)
#include "tst_waiter_screen.moc"
