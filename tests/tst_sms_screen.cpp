// The feedback-SMS form against a loopback backend: the outlets it offers, the input rules, the
// request it sends, what it keeps after success and after a refusal.
#include "screens/sms/send_sms_card.h"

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
const std::string smsPath = "/api/sms/send";
// Given to startCase() as the session's token and searched for in the console text by cleanup(),
// so it has to be a string that no other output would contain.
const QString token = QStringLiteral("tok-sms-3391");
} // namespace

// Each test runs in the same order: script the backend, open the screen, wait until the outlets
// are in the drop-down, fill the fields, click, then compare the message and the recorded
// requests. Skipping the wait would select an outlet in a list that is still empty.
class TestSmsScreen : public outreach::ScreenTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void inputRules_data();
    void inputRules();
    void successEmptiesFieldsAndKeepsOutlet();
    void refusalKeepsEntries();
    void noTokenAtSendTime();
    void sendingDisablesTheButton();
    void outletLoading_data();
    void outletLoading();

private:
    SendSmsScreen *open(const Json &outlets);
    // The helpers search m_screen by name at each call, so a screen must have been pushed first,
    // and renaming a widget in the form breaks them.
    QComboBox *outletBox() const { return m_screen->findChild<QComboBox *>(QStringLiteral("outletComboBox")); }
    QLineEdit *field(const char *label) const
    {
        return testsupport::lineEditByName(m_screen, QString::fromUtf8(label));
    }
    QPushButton *sendButton() const { return m_screen->findChild<QPushButton *>(QStringLiteral("sendSmsButton")); }
    bool fill(const QString &phone, const QString &table, int outlet);

    // A QPointer turns null when the screen is deleted, so it never dangles between tests.
    QPointer<SendSmsScreen> m_screen;
};

// Runs before every test and every data row. Sending succeeds by default; tests that need another
// answer script the same path again and count on the later script being used.
void TestSmsScreen::init()
{
    startCase(token);
    m_backend->script("POST", smsPath, answer(Json{{"success", true}}));
}

void TestSmsScreen::cleanup()
{
    // As this runs after each row, every test here also checks that the token was not printed,
    // whatever else it is about.
    QVERIFY2(!endCase().contains(token), "token on the console");
}

SendSmsScreen *TestSmsScreen::open(const Json &outlets)
{
    // The outlets answer has to be in place before the push, since the screen asks for them by
    // itself.
    m_backend->script("GET", outletsPath, answer(outlets));
    m_screen = m_host->push(new SendSmsScreen);
    return m_screen;
}

// The outlet is a position in the drop-down, not an id. With -1 the current choice is left alone
// rather than cleared. False means that typing into one of the fields failed.
bool TestSmsScreen::fill(const QString &phone, const QString &table, int outlet)
{
    if (!type(field("Phone Number"), phone) || !type(field("Table Number"), table))
        return false;
    if (outlet >= 0)
        outletBox()->setCurrentIndex(outlet);
    return true;
}

void TestSmsScreen::inputRules_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("outlet");
    QTest::addColumn<QString>("sentPhone"); // empty: nothing is sent
    QTest::newRow("9 digits") << "984501234"
                              << "T4" << 0 << "";
    QTest::newRow("10 digits") << "9845012345"
                               << "T4" << 0 << "9845012345";
    QTest::newRow("trimmed") << "  9845012345 "
                             << "T4" << 0 << "9845012345";
    // Thirteen characters that trim to nine: padding must not help a short number past the limit
    // of ten.
    QTest::newRow("9 digits and spaces") << " 984501234   "
                                         << "T4" << 0 << "";
    QTest::newRow("inner space counts") << "98450 1234"
                                        << "T4" << 0 << "98450 1234";
    // The phone and outlet are good in this row, so only the table, blank after trimming, can stop
    // the send.
    QTest::newRow("blank table") << "9845012345"
                                 << "   " << 0 << "";
    QTest::newRow("no outlet") << "9845012345"
                               << "T4" << -1 << "";
}

void TestSmsScreen::inputRules()
{
    QFETCH(QString, phone);
    QFETCH(QString, table);
    QFETCH(int, outlet);
    QFETCH(QString, sentPhone);
    // The first id is text and the second a number, so both forms pass through the form. Rows that
    // send use position 0, hence id 7.
    open(Json::parse(R"([{"id":"7","name":"MG Road"},{"id":8,"name":"Indiranagar"}])"));
    QTRY_COMPARE(outletBox()->count(), 2);
    // Nothing is chosen in advance. The "no outlet" row relies on this, because fill() with -1
    // does not touch the drop-down.
    QCOMPARE(outletBox()->currentIndex(), -1);
    QVERIFY(fill(phone, table, outlet));
    QVERIFY(click(sendButton()));
    if (sentPhone.isEmpty()) {
        // Compared without waiting: the rule must answer within the click itself.
        QCOMPARE(m_host->message(), QStringLiteral("Fill all fields"));
        // Runs the event loop for a moment, so that a request sent by mistake would reach the
        // backend before the count is taken.
        QTest::qWait(50);
        QCOMPARE(requestsTo(*m_backend, smsPath).size(), std::size_t(0));
        return;
    }
    QTRY_COMPARE(m_host->message(), QStringLiteral("SMS sent ✅"));
    const auto sent = requestsTo(*m_backend, smsPath);
    QCOMPARE(sent.size(), std::size_t(1));
    // The outlet id that came as the text "7" goes out as the integer 7.
    QCOMPARE(QString::fromStdString(sent[0].body),
        QStringLiteral(R"({"phone":"%1","table":"T4","outlet_id":7})").arg(sentPhone));
}

void TestSmsScreen::successEmptiesFieldsAndKeepsOutlet()
{
    open(Json::parse(R"([{"id":1,"name":"MG Road"},{"id":2,"name":"Indiranagar"}])"));
    QTRY_COMPARE(outletBox()->count(), 2);
    // Position 1 is the outlet with id 2, and the padded table must go out as T9, as the body
    // below shows.
    QVERIFY(fill(QStringLiteral("9845012345"), QStringLiteral(" T9 "), 1));
    QVERIFY(click(sendButton()));
    QTRY_COMPARE(m_host->message(), QStringLiteral("SMS sent ✅"));
    // No wait here, so the fields have to be empty by the time the success message can be seen.
    QCOMPARE(field("Phone Number")->text(), QString());
    QCOMPARE(field("Table Number")->text(), QString());
    QCOMPARE(outletBox()->currentText(), QStringLiteral("Indiranagar"));
    QCOMPARE(m_screen->selectedOutletId().value_or(-1), qint64(2));
    QCOMPARE(
        requestsTo(*m_backend, smsPath)[0].body, std::string(R"({"phone":"9845012345","table":"T9","outlet_id":2})"));
    // The next guest needs only the new phone and table.
    QVERIFY(fill(QStringLiteral("9731198765"), QStringLiteral("T1"), -1));
    QVERIFY(click(sendButton()));
    // The success message would read the same as after the first send, so the request count is
    // what shows that a second one went out. It also proves the kept outlet still satisfies the
    // rule.
    QTRY_COMPARE(requestsTo(*m_backend, smsPath).size(), std::size_t(2));
}

void TestSmsScreen::refusalKeepsEntries()
{
    m_backend->script("POST", smsPath, answer(Json{{"message", "Invalid phone number"}}, 400));
    open(Json::parse(R"([{"id":1,"name":"MG Road"}])"));
    QTRY_COMPARE(outletBox()->count(), 1);
    // Ten characters satisfy the form's own rule, so the refusal can come only from the backend.
    QVERIFY(fill(QStringLiteral("0000000000"), QStringLiteral("T1"), 0));
    QVERIFY(click(sendButton()));
    // The answer's body appears in the message as raw JSON, not just its "message" text.
    QTRY_COMPARE(
        m_host->message(), QStringLiteral(R"(Error: Exception: SMS failed: {"message":"Invalid phone number"})"));
    QCOMPARE(field("Phone Number")->text(), QStringLiteral("0000000000"));
    QCOMPARE(field("Table Number")->text(), QStringLiteral("T1"));
    // The button may come back slightly after the message, so this waits.
    QTRY_VERIFY(sendButton()->isEnabled());
    QCOMPARE(sendButton()->text(), QStringLiteral("Send SMS"));
}

void TestSmsScreen::noTokenAtSendTime()
{
    open(Json::parse(R"([{"id":1,"name":"MG Road"}])"));
    QTRY_COMPARE(outletBox()->count(), 1);
    // Cleared only once the outlets are in, so loading is unaffected and the send must look at the
    // token as it stands at that moment.
    AuthService::token.reset();
    QVERIFY(fill(QStringLiteral("9845012345"), QStringLiteral("T1"), 0));
    QVERIFY(click(sendButton()));
    QTRY_COMPARE(m_host->message(), QStringLiteral("Error: Exception: Authentication token missing"));
    QCOMPARE(requestsTo(*m_backend, smsPath).size(), std::size_t(0));
}

void TestSmsScreen::sendingDisablesTheButton()
{
    // Replaces the default answer with a slower one, so that the state during sending can be
    // examined before it ends.
    m_backend->script("POST", smsPath, answer(Json{{"success", true}}, 200, 300));
    open(Json::parse(R"([{"id":1,"name":"MG Road"}])"));
    QTRY_COMPARE(outletBox()->count(), 1);
    QVERIFY(fill(QStringLiteral("9845012345"), QStringLiteral("T1"), 0));
    // The second press tries to start another send while the first is under way; the count of one
    // at the end shows that it had no effect.
    doubleClick(sendButton());
    // These checks do not wait: the form must be locked as soon as the click returns, with the
    // indicator in place of the button's text.
    QVERIFY(m_screen->isSending());
    QVERIFY(!sendButton()->isEnabled());
    QVERIFY(sendButton()->text().isEmpty());
    QVERIFY(m_screen->findChild<QWidget *>(QStringLiteral("sendBusyIndicator"))->isVisible());
    QTRY_COMPARE(m_host->message(), QStringLiteral("SMS sent ✅"));
    // Here the button must already be usable when the success message is seen.
    QVERIFY(sendButton()->isEnabled());
    QCOMPARE(requestsTo(*m_backend, smsPath).size(), std::size_t(1));
}

void TestSmsScreen::outletLoading_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("offered");
    // Empty when loading should bring up no message.
    QTest::addColumn<QString>("message");
    QTest::newRow("name not text left out")
        << 200 << R"([{"id":1,"name":null},{"id":"2","name":"B"}])" << QStringList{QStringLiteral("B")} << "";
    // Outlet A is valid but is not offered either: one bad id fails the whole load.
    QTest::newRow("id not a number") << 200 << R"([{"id":1,"name":"A"},{"id":"two","name":"B"}])" << QStringList{}
                                     << "Failed to load outlets: FormatException: Invalid outlet id: two";
    QTest::newRow("refused") << 500 << R"({"error":"down"})" << QStringList{}
                             << R"(Failed to load outlets: Exception: Failed to fetch outlets: {"error":"down"})";
    // Valid JSON with status 200 can still be refused for its shape. The message shows the object
    // as {error: x}, without JSON quotes.
    QTest::newRow("object, not a list") << 200 << R"({"error":"x"})" << QStringList{}
                                        << "Failed to load outlets: Exception: Expected List but got: {error: x}";
}

void TestSmsScreen::outletLoading()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QStringList, offered);
    QFETCH(QString, message);
    // Scripted here and not through open(), because the rows need their own status and raw body.
    // The delay of 150 ms leaves time to see the busy indicator.
    m_backend->script("GET", outletsPath, {.status = status, .body = body.toStdString(), .delayMs = 150});
    // Attached before the push so that a message raised during loading is not missed.
    MessageLog log(*m_host);
    m_screen = m_host->push(new SendSmsScreen);
    // The drop-down says that its outlets are on their way, until they came or failed.
    auto *busy = m_screen->findChild<QWidget *>(QStringLiteral("outletsBusyIndicator"));
    QVERIFY(busy);
    QCOMPARE(busy->accessibleName(), QStringLiteral("Loading outlets"));
    QTRY_VERIFY(busy->isVisible());
    // This console line marks the arrival of the answer and is expected for refused loads too. The
    // short wait after it lets the form finish handling the body.
    QTRY_VERIFY(m_console->all().contains(QStringLiteral("🔵 getOutlets body: ")));
    QTest::qWait(20);
    QVERIFY(!busy->isVisible());
    QStringList items;
    for (int i = 0; i < outletBox()->count(); ++i)
        items << outletBox()->itemText(i);
    QCOMPARE(items, offered);
    // value(0) gives an empty string when nothing was logged, which matches the row that expects
    // no message.
    QCOMPARE(log.seen().value(0), message);
    // With nothing selectable every send stops at the rule.
    if (offered.isEmpty()) {
        // The phone and table are valid, so the missing outlet alone must stop the send.
        QVERIFY(fill(QStringLiteral("9845012345"), QStringLiteral("T1"), -1));
        QVERIFY(click(sendButton()));
        QCOMPARE(m_host->message(), QStringLiteral("Fill all fields"));
    }
}

// The form is made of widgets, so this test needs the full application object, unlike the rules
// test.
QTEST_MAIN(TestSmsScreen)
#include "tst_sms_screen.moc"
