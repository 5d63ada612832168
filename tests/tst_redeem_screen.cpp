// The points redemption screen driven as staff use it, against a loopback backend: the journey
// from the search to the copied code, a wrong code then a right one, the single-shot "Verify",
// the fixed messages for bad answers, and a console that never sees a token or a code.
#include "screens/redeem/otp_dialog.h"
#include "screens/redeem/points_card.h"
#include "screens/redeem/redeem_points_screen.h"
#include "screens/redeem/redemption_code_dialog.h"
#include "screens/redeem/redemption_option_card.h"
#include "screens/redeem/table_number_dialog.h"

#include "core/env_file.h"
#include "outreach_test_helpers.h"
#include "services/auth_service.h"
#include "support/console_capture.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace outreach;

namespace {

// Drives the redemption screen through its visible widgets, then checks what staff see, what the
// backend received and what was logged. Before a case, init() scripts good answers for the four
// paths below; a case replaces the answer it is about. It then calls open(), search(), redeem()
// and verify() in that order, since each relies on the screen, cards or dialog the step before
// left visible. These helpers find widgets through m_screen, so open() has to come first. A
// helper's true means the input was delivered, not that the screen accepted it, which is why the
// cases check messages, dialogs and requests themselves.
const std::string pointsPath = "/api/loyalty/customer-by-phone";
const std::string optionsPath = "/api/redemption/options";
const std::string sendPath = "/api/redemption/redeem/send-otp";
const std::string verifyPath = "/api/redemption/redeem/verify";
// cleanup() searches the captured console for this value, the one-time code and the redemption
// code, so each has to be distinctive enough not to turn up there by chance.
const QString token = QStringLiteral("tok-redeem-8812");
const QString otp = QStringLiteral("482913");
const QString redemptionCode = QStringLiteral("RDM-7KQ2XZ");
// Not among the values cleanup() looks for: the screen logs the phone number in plain on its SEND
// OTP and VERIFY OTP lines.
const QString phone = QStringLiteral("9845012345");

// With the 120 points that init() gives the guest, options 1 (100) and 2 (120) are affordable,
// option 3 (150) is not, and option 4 has no requirement and is shown regardless. So three cards
// appear, and card index 1 is option id 2. At 20 points just option 4 is left.
Json menu()
{
    return Json::parse(R"([
        {"id":1,"title":"Free Masala Chai","points_required":100},
        {"id":2,"title":"Dessert on the house","points_required":120},
        {"id":3,"title":"10% off the bill","points_required":150},
        {"id":4,"title":"Welcome drink"}
    ])");
}

} // namespace

// Qt Test runs init() and cleanup() around every case, and around every row of a case that has a
// _data slot. The helpers must stay outside the private slots section, or Qt Test would try to run
// them as cases too.
class TestRedeemScreen : public outreach::ScreenTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void journeyFromSearchToCopiedCode();
    void wrongCodeThenRightCode();
    void doubleClickVerifiesOnce();
    void emptyPhoneSendsNothing();
    void tableNumberIsRequired();
    void sendFailureStaysOnCustomer();
    void codeGoesToTheNumberNowInTheField();
    void badSearchAnswers_data();
    void badSearchAnswers();
    void badVerifyAnswers_data();
    void badVerifyAnswers();
    void failedRefreshStillShowsTheCode();
    void echoedCodeIsMaskedOnTheConsole();
    void optionWithoutIdHasNoButton();

private:
    RedeemPointsScreen *open();
    bool search(const QString &text);
    QList<RedemptionOptionCard *> cards() const;
    QStringList cardTitles() const;
    template <class T> T *dialog() const;
    bool redeem(int cardIndex, const QString &table);
    bool verify(const QString &code);
    bool openAtCodeEntry(int cardIndex = 0, const QString &table = QStringLiteral("T1"));
    QString pointsShown() const;

    // Set by open(). A QPointer turns null when the screen is destroyed, so no dangling pointer is
    // carried from one case into the next.
    QPointer<RedeemPointsScreen> m_screen;
};

void TestRedeemScreen::init()
{
    startCase(token);
    // 120 equals the price of the second option exactly, so the cases also cover the boundary
    // where the points are just enough.
    m_backend->script("GET", pointsPath, answer(Json{{"phone", phone.toStdString()}, {"points", 120}}));
    m_backend->script("GET", optionsPath, answer(menu()));
    m_backend->script("POST", sendPath, answer(Json{{"message", "OTP sent"}}));
    m_backend->script("POST", verifyPath, answer(Json{{"redemption_code", redemptionCode.toStdString()}}));
}

void TestRedeemScreen::cleanup()
{
    // Nothing secret on the console, whatever the case did.
    const QString console = endCase();
    // A failure here fails the case even if its body passed. The text names the kind of secret but
    // not its value, so the test report does not print it either.
    QVERIFY2(!console.contains(token), "token on the console");
    QVERIFY2(!console.contains(otp), "one-time code on the console");
    QVERIFY2(!console.contains(redemptionCode), "redemption code on the console");
}

RedeemPointsScreen *TestRedeemScreen::open()
{
    m_screen = m_host->push(new RedeemPointsScreen);
    return m_screen;
}

// True means that the search has ended, not that it found a customer. badSearchAnswers() relies on
// this, and so does emptyPhoneSendsNothing(), where no request is made.
bool TestRedeemScreen::search(const QString &text)
{
    if (!type(testsupport::lineEditByName(m_screen, QStringLiteral("Customer Phone Number")), text))
        return false;
    if (!click(testsupport::buttonByText(m_screen, QStringLiteral("Search"))))
        return false;
    // qWaitFor() tests the condition before it waits, so this depends on the searching flag being
    // up by the time click() returns.
    return QTest::qWaitFor([this] { return !m_screen->isSearching(); }, 10000);
}

// findChildren() also returns hidden cards, so they are filtered out here. Indexes passed to
// redeem() therefore count the visible cards, not the entries of the menu.
QList<RedemptionOptionCard *> TestRedeemScreen::cards() const
{
    QList<RedemptionOptionCard *> shown;
    for (auto *card : m_screen->findChildren<RedemptionOptionCard *>()) {
        if (card->isVisible())
            shown << card;
    }
    return shown;
}

// The titles are read from the accessible names, so a card has to carry its option title there for
// the comparisons to hold.
QStringList TestRedeemScreen::cardTitles() const
{
    QStringList titles;
    for (auto *card : cards())
        titles << card->accessibleName();
    return titles;
}

// Returns the first visible T below the screen, or nullptr. A dialog has to be a descendant of the
// screen to be found, and one that is closed but not yet deleted is passed over because it is
// hidden.
template <class T> T *TestRedeemScreen::dialog() const
{
    for (T *d : m_screen->findChildren<T *>()) {
        if (d->isVisible())
            return d;
    }
    return nullptr;
}

// Picks a card and fills in the table dialog, which must be open as soon as the click on the card
// returns, since nothing waits for it. True does not mean the table number was accepted: a blank
// one also gets as far as the click on Continue.
bool TestRedeemScreen::redeem(int cardIndex, const QString &table)
{
    const auto shown = cards();
    if (cardIndex >= shown.size() || !click(shown[cardIndex]->redeemButton()))
        return false;
    auto *tableDialog = dialog<TableNumberDialog>();
    if (!tableDialog || tableDialog->title() != QStringLiteral("Confirm Table Number"))
        return false;
    return type(testsupport::lineEditByName(tableDialog, QStringLiteral("Table Number")), table)
        && click(testsupport::buttonByText(tableDialog, QStringLiteral("Continue")));
}

// Returns right after the click without waiting for the backend, so callers have to wait for the
// message or dialog they expect. False if no code dialog is visible.
bool TestRedeemScreen::verify(const QString &code)
{
    auto *otpDialog = dialog<OtpDialog>();
    return otpDialog && type(testsupport::lineEditByName(otpDialog, QStringLiteral("OTP")), code)
        && click(testsupport::buttonByText(otpDialog, QStringLiteral("Verify")));
}

// Opens the screen, finds the guest and redeems one option at a table, up to the code dialog.
bool TestRedeemScreen::openAtCodeEntry(int cardIndex, const QString &table)
{
    open();
    // The code dialog opens after the backend has answered the send request, hence the wait. The
    // chain stops at the first step that fails, so a failed search does not go on to click a card.
    return search(phone) && redeem(cardIndex, table)
        && QTest::qWaitFor([this] { return dialog<OtpDialog>() != nullptr; }, 5000);
}

// An empty string covers both a missing and a hidden points card.
QString TestRedeemScreen::pointsShown() const
{
    auto *card = m_screen->findChild<PointsCard *>();
    return card && card->isVisible() ? card->pointsText() : QString();
}

void TestRedeemScreen::journeyFromSearchToCopiedCode()
{
    open();
    QVERIFY(testsupport::findByText<QLabel>(m_screen, QStringLiteral("Search customer to see redemption options"))
                ->isVisible());
    // The spaces around the number must be trimmed by the screen: the query checked below holds
    // the bare number.
    QVERIFY(search(QStringLiteral("  ") + phone + QStringLiteral(" ")));
    QCOMPARE(pointsShown(), QStringLiteral("120"));
    QCOMPARE(cardTitles(),
        (QStringList{QStringLiteral("Free Masala Chai"), QStringLiteral("Dessert on the house"),
            QStringLiteral("Welcome drink")}));
    QCOMPARE(requestsTo(*m_backend, pointsPath).front().query, "phone=" + phone.toStdString());

    QVERIFY(redeem(0, QStringLiteral(" T4 ")));
    QTRY_VERIFY(dialog<OtpDialog>());
    const auto sent = requestsTo(*m_backend, sendPath);
    QCOMPARE(sent.size(), std::size_t(1));
    // The whole body is compared as text, so key order and spacing count as well as values. The
    // table typed as " T4 " must arrive as "T4".
    QCOMPARE(
        sent[0].body, std::string(R"({"customer_phone":"9845012345","redemption_option_id":1,"table_number":"T4"})"));

    // After the redemption the guest has 20 points left.
    m_backend->script("GET", pointsPath, answer(Json{{"points", 20}}));
    // Created before the verification, so that it also catches messages that a later one replaces,
    // such as "Code copied to clipboard".
    MessageLog log(*m_host);
    QVERIFY(verify(QStringLiteral(" ") + otp));
    QTRY_VERIFY(dialog<RedemptionCodeDialog>());
    QVERIFY(!dialog<OtpDialog>());
    QVERIFY(!m_screen->isVerifying());
    const auto verified = requestsTo(*m_backend, verifyPath);
    QCOMPARE(verified.size(), std::size_t(1));
    // The code was typed with a leading space and must be sent without it. Here too the key order
    // counts, with otp between the option id and the table number.
    QCOMPARE(verified[0].body,
        std::string(R"({"customer_phone":"9845012345","redemption_option_id":1,"otp":"482913","table_number":"T4"})"));
    // The refreshed customer view is in place under the code dialog.
    QCOMPARE(pointsShown(), QStringLiteral("20"));
    // At 20 points the options for 100 and 120 are gone, and the one without a requirement stays.
    QCOMPARE(cardTitles(), QStringList{QStringLiteral("Welcome drink")});
    // One search by staff and one refresh after the redemption.
    QCOMPARE(requestsTo(*m_backend, pointsPath).size(), std::size_t(2));

    auto *codeDialog = dialog<RedemptionCodeDialog>();
    QCOMPARE(codeDialog->title(), QStringLiteral("Redemption Successful"));
    auto *codeLabel = codeDialog->findChild<QLabel *>(QStringLiteral("redemptionCodeLabel"));
    QCOMPARE(codeLabel->text(), redemptionCode);
    QVERIFY(codeLabel->textInteractionFlags() & Qt::TextSelectableByMouse);

    // Puts other text on the clipboard first, so the comparison below passes only if the click
    // really wrote the code.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    QVERIFY(click(testsupport::buttonByText(codeDialog, QStringLiteral("Copy Code"))));
    QCOMPARE(QGuiApplication::clipboard()->text(), redemptionCode);
    QCOMPARE(m_host->message(), QStringLiteral("Code copied to clipboard"));
    // Clearing and copying again shows that the button keeps working and that a copy does not
    // close the dialog.
    QGuiApplication::clipboard()->clear();
    QVERIFY(click(testsupport::buttonByText(codeDialog, QStringLiteral("Copy Code"))));
    QCOMPARE(QGuiApplication::clipboard()->text(), redemptionCode);
    QVERIFY(codeDialog->isVisible());
    QVERIFY(click(testsupport::buttonByText(codeDialog, QStringLiteral("Cancel"))));
    QTRY_VERIFY(!dialog<RedemptionCodeDialog>());
    QVERIFY(testsupport::buttonByText(m_screen, QStringLiteral("Search"))->isEnabled());

    const QStringList lines = m_console->lines();
    QVERIFY(lines.contains(QStringLiteral("[SEND OTP] phone=9845012345, redemptionOptionId=1, table=T4")));
    const qsizetype start = lines.indexOf(QStringLiteral("🟢 verifyOtp START"));
    QVERIFY(start >= 0);
    // value() returns an empty string past the end of the list, so a missing line fails the
    // comparison instead of reading out of range.
    QCOMPARE(lines.value(start + 1), QStringLiteral("[VERIFY OTP] phone=9845012345, redemptionOptionId=1, table=T4"));
    QVERIFY(lines.indexOf(QStringLiteral("🔵 verifyOtp END")) > start);
    QVERIFY(!log.seen().contains(QStringLiteral("Redemption failed")));
}

void TestRedeemScreen::wrongCodeThenRightCode()
{
    QVERIFY(openAtCodeEntry(1, QStringLiteral("T2")));
    // Served for one request; after that the good answer from init() applies again, which the
    // second attempt below needs.
    m_backend->scriptOnce("POST", verifyPath, answer(Json{{"message", "Invalid OTP"}}, 400));
    QVERIFY(verify(QStringLiteral("111111")));
    // Staff see a fixed text, while the backend's own "Invalid OTP" goes to the console line
    // checked below.
    QTRY_COMPARE(m_host->message(), QStringLiteral("Redemption failed"));
    QTRY_VERIFY(!m_screen->isVerifying());
    auto *otpDialog = dialog<OtpDialog>();
    QVERIFY(otpDialog);
    // The rejected code stays in the field, so staff can correct it rather than start over.
    QCOMPARE(otpDialog->codeText(), QStringLiteral("111111"));
    QVERIFY(m_console->lines().contains(QStringLiteral("❌ OTP verify UI error: Exception: Invalid OTP")));
    QVERIFY(!dialog<RedemptionCodeDialog>());

    QVERIFY(verify(otp));
    QTRY_VERIFY(dialog<RedemptionCodeDialog>());
    const auto verified = requestsTo(*m_backend, verifyPath);
    QCOMPARE(verified.size(), std::size_t(2));
    // The quotes on both sides of the value matter: a leftover of the first attempt, such as
    // 111111482913, would not match.
    QVERIFY(verified[1].body.find("\"otp\":\"482913\"") != std::string::npos);
    QVERIFY(verified[1].body.find("\"redemption_option_id\":2") != std::string::npos);
    // The END line is logged for the failed attempt as well as for the successful one, which makes
    // two.
    QCOMPARE(m_console->lines().count(QStringLiteral("🔵 verifyOtp END")), 2);
}

void TestRedeemScreen::doubleClickVerifiesOnce()
{
    QVERIFY(openAtCodeEntry());
    m_backend->script("POST", verifyPath, answer(Json{{"redemption_code", redemptionCode.toStdString()}}, 200, 400));
    auto *otpDialog = dialog<OtpDialog>();
    QLineEdit *field = testsupport::lineEditByName(otpDialog, QStringLiteral("OTP"));
    QVERIFY(type(field, otp));
    QPushButton *verifyButton
        = qobject_cast<QPushButton *>(testsupport::buttonByText(otpDialog, QStringLiteral("Verify")));
    doubleClick(verifyButton);
    // Checked without waiting: the flag must be up and the button disabled by the time the double
    // click returns, or a second click could start another request.
    QVERIFY(m_screen->isVerifying());
    QVERIFY(!verifyButton->isEnabled());
    // Enter in the field while the first verification runs starts nothing either.
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(dialog<RedemptionCodeDialog>());
    QTRY_VERIFY(!m_screen->isVerifying());
    QCOMPARE(requestsTo(*m_backend, verifyPath).size(), std::size_t(1));
    // Counting START lines as well as requests shows that the extra click and the Enter key were
    // stopped before the verification began.
    QCOMPARE(m_console->lines().count(QStringLiteral("🟢 verifyOtp START")), 1);
}

void TestRedeemScreen::emptyPhoneSendsNothing()
{
    open();
    QVERIFY(search(QStringLiteral("   ")));
    QCOMPARE(m_host->message(), QStringLiteral("Enter customer phone number"));
    // Counts requests to any path, so a blank number must stop the search before the options are
    // asked for too.
    QCOMPARE(m_backend->requestCount(), std::size_t(0));
    QVERIFY(!m_screen->isCustomerLoaded());
}

void TestRedeemScreen::tableNumberIsRequired()
{
    open();
    QVERIFY(search(phone));
    // redeem() still returns true here because Continue was clicked; the refusal shows in the
    // message and in the dialog staying open.
    QVERIFY(redeem(0, QStringLiteral("   ")));
    QCOMPARE(m_host->message(), QStringLiteral("Table number is required"));
    auto *tableDialog = dialog<TableNumberDialog>();
    QVERIFY(tableDialog);
    // The screen below takes no input while the dialog is open.
    QVERIFY(!testsupport::buttonByText(m_screen, QStringLiteral("Search"))->isEnabled());
    QVERIFY(click(testsupport::buttonByText(tableDialog, QStringLiteral("Cancel"))));
    QTRY_VERIFY(!dialog<TableNumberDialog>());
    QCOMPARE(requestsTo(*m_backend, sendPath).size(), std::size_t(0));
    // A new dialog starts empty.
    QVERIFY(click(cards()[0]->redeemButton()));
    QCOMPARE(dialog<TableNumberDialog>()->tableText(), QString());
}

void TestRedeemScreen::sendFailureStaysOnCustomer()
{
    m_backend->script("POST", sendPath, answer(Json{{"message", "Insufficient points"}}, 400));
    open();
    QVERIFY(search(phone));
    QVERIFY(redeem(0, QStringLiteral("T1")));
    QTRY_COMPARE(m_host->message(), QStringLiteral("OTP could not be sent"));
    QVERIFY(!dialog<OtpDialog>());
    // A failed send leaves the loaded customer in place, so staff can try again without a new
    // search.
    QCOMPARE(cards().size(), 3);
}

void TestRedeemScreen::codeGoesToTheNumberNowInTheField()
{
    open();
    QVERIFY(search(phone));
    // Changes the number without searching again. The cards of the first guest stay up, and the
    // redemption must use the number the field holds when it is sent.
    QVERIFY(type(
        testsupport::lineEditByName(m_screen, QStringLiteral("Customer Phone Number")), QStringLiteral("9731198765")));
    QVERIFY(redeem(0, QStringLiteral("T1")));
    QTRY_VERIFY(dialog<OtpDialog>());
    QVERIFY(requestsTo(*m_backend, sendPath)[0].body.find("\"customer_phone\":\"9731198765\"") != std::string::npos);
    QVERIFY(verify(otp));
    QTRY_VERIFY(dialog<RedemptionCodeDialog>());
    const auto searches = requestsTo(*m_backend, pointsPath);
    // The last points request is the refresh after the redemption, and it must follow the new
    // number as well.
    QCOMPARE(searches.back().query, std::string("phone=9731198765"));
}

void TestRedeemScreen::badSearchAnswers_data()
{
    QTest::addColumn<int>("pointsStatus");
    QTest::addColumn<QString>("pointsBody");
    QTest::addColumn<QString>("optionsBody");
    QTest::addColumn<bool>("noToken");
    // Points sent as text are refused, not converted: "120" in quotes fails the search although it
    // reads as a number.
    QTest::newRow("points as a string") << 200 << R"({"points":"120"})"
                                        << "[]" << false;
    QTest::newRow("points refused") << 404 << R"({"message":"Customer not found"})"
                                    << "[]" << false;
    QTest::newRow("options not an array") << 200 << R"({"points":120})"
                                          << R"({"id":1})" << false;
    // One option with a malformed requirement fails the whole search. A malformed id or title does
    // not, as optionWithoutIdHasNoButton() shows.
    QTest::newRow("requirement as a string") << 200 << R"({"points":120})"
                                             << R"([{"id":1,"title":"Tea","points_required":"100"}])" << false;
    QTest::newRow("points not JSON") << 200 << "<html>"
                                     << "[]" << false;
    // Both bodies are good in this row, so the failure can come only from the missing token.
    QTest::newRow("no token") << 200 << R"({"points":120})"
                              << "[]" << true;
}

void TestRedeemScreen::badSearchAnswers()
{
    QFETCH(int, pointsStatus);
    QFETCH(QString, pointsBody);
    QFETCH(QString, optionsBody);
    QFETCH(bool, noToken);
    open();
    QVERIFY(search(phone)); // a good search first: a failed one must not keep its results
    QCOMPARE(cards().size(), 3);
    m_backend->script("GET", pointsPath, {.status = pointsStatus, .body = pointsBody.toStdString()});
    m_backend->script("GET", optionsPath, {.body = optionsBody.toStdString()});
    // Dropped after the good search, so just the second one runs without a token.
    if (noToken)
        AuthService::token.reset();
    QVERIFY(search(phone));
    QCOMPARE(m_host->message(), QStringLiteral("Failed to fetch customer details"));
    QVERIFY(!m_screen->isCustomerLoaded());
    QVERIFY(cards().isEmpty());
    QVERIFY(pointsShown().isEmpty());
    QVERIFY(testsupport::findByText<QLabel>(m_screen, QStringLiteral("Search customer to see redemption options"))
                ->isVisible());
    QVERIFY(testsupport::buttonByText(m_screen, QStringLiteral("Search"))->isEnabled());
    bool logged = false;
    // Compares the prefix alone, because the text after it depends on what went wrong in the row.
    for (const QString &line : m_console->lines())
        logged |= line.startsWith(QStringLiteral("❌ searchCustomer error: "));
    QVERIFY(logged);
    if (noToken) {
        // The points request still goes out, with the word null for the token.
        QCOMPARE(
            requestsTo(*m_backend, pointsPath).back().header("Authorization").value_or(""), std::string("Bearer null"));
        // The one options request belongs to the good search at the start, so the search without a
        // token did not ask for options.
        QCOMPARE(requestsTo(*m_backend, optionsPath).size(), std::size_t(1));
    }
}

void TestRedeemScreen::badVerifyAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::newRow("no redemption_code") << 200 << R"({"success":true})";
    // The number has the same digits as the one-time code, so cleanup() would notice if the
    // rejected body were logged.
    QTest::newRow("code not text") << 200 << R"({"redemption_code":482913})";
    // The refusal carries no message to report, and the fixed text must appear all the same.
    QTest::newRow("refused without message") << 400 << R"({})";
    QTest::newRow("not JSON") << 200 << "OK";
    // A bare code is still not an answer, and it stays off the console.
    QTest::newRow("bare code") << 200 << R"("RC-77X9-QK")";
}

void TestRedeemScreen::badVerifyAnswers()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    m_backend->script("POST", verifyPath, {.status = status, .body = body.toStdString()});
    QVERIFY(openAtCodeEntry());
    QVERIFY(verify(otp));
    QTRY_COMPARE(m_host->message(), QStringLiteral("Redemption failed"));
    // cleanup() does not know this code, so it is checked here. Looking for its first part also
    // catches a code that was cut short.
    QVERIFY(!m_console->all().contains(QStringLiteral("RC-77X9")));
    QTRY_VERIFY(!m_screen->isVerifying());
    QVERIFY(dialog<OtpDialog>());
    QVERIFY(!dialog<RedemptionCodeDialog>());
    QCOMPARE(requestsTo(*m_backend, pointsPath).size(), std::size_t(1)); // no refresh search
}

void TestRedeemScreen::failedRefreshStillShowsTheCode()
{
    QVERIFY(openAtCodeEntry());
    // Scripted after the first search has succeeded, so that the refresh following the redemption
    // is what fails.
    m_backend->script("GET", pointsPath, {.status = 500, .body = "{}"});
    MessageLog log(*m_host);
    QVERIFY(verify(otp));
    // The backend has already issued the code at this point, so a failed refresh must not keep it
    // from the guest.
    QTRY_VERIFY(dialog<RedemptionCodeDialog>());
    QVERIFY(log.seen().contains(QStringLiteral("Failed to fetch customer details")));
    QVERIFY(!log.seen().contains(QStringLiteral("Redemption failed")));
}

void TestRedeemScreen::echoedCodeIsMaskedOnTheConsole()
{
    // The refusal repeats the code that was typed. The console line must keep the rest of the
    // message and show six asterisks for the six digits.
    m_backend->script("POST", verifyPath, answer(Json{{"message", "Code 482913 expired"}}, 400));
    QVERIFY(openAtCodeEntry());
    QVERIFY(verify(otp));
    QTRY_COMPARE(m_host->message(), QStringLiteral("Redemption failed"));
    QVERIFY(m_console->lines().contains(QStringLiteral("❌ OTP verify UI error: Exception: Code ****** expired")));
}

void TestRedeemScreen::optionWithoutIdHasNoButton()
{
    // The first option has its id as text, the second a number for its title, and the third is
    // well formed with a fractional requirement. All are within the 120 points, so the price hides
    // none of them.
    m_backend->script("GET", optionsPath,
        answer(Json::parse(R"([{"id":"1","title":"Tea","points_required":10},{"id":2,"title":7,"points_required":10},
                              {"id":3,"title":"Cake","points_required":10.5}])")));
    open();
    QVERIFY(search(phone));
    const auto shown = cards();
    QCOMPARE(shown.size(), 3);
    // A card that cannot be redeemed is still shown, and its redeemButton() is null, so code using
    // the button has to allow for that.
    QVERIFY(!shown[0]->redeemButton());
    QVERIFY(!shown[1]->redeemButton());
    QVERIFY(shown[2]->redeemButton());
    // The fraction must reach the label as it is, not rounded to 10 or 11.
    QVERIFY(!testsupport::labelsContaining(shown[2], QStringLiteral("10.5 points")).isEmpty());
}

QTEST_MAIN(TestRedeemScreen)
#include "tst_redeem_screen.moc"
