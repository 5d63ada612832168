// The feedback screen driven as a user drives it, against a real loopback backend: cards,
// colours and verdicts, the failure and empty states, the order-details sheet and the win-back
// dialog, and the requests they send.

#include "screens/feedback/feedback_list_screen.h"

#include "core/env_file.h"
#include "core/json.h"
#include "screens/feedback/feedback_card_list.h"
#include "services/auth_service.h"
#include "support/loopback_backend.h"
#include "support/message_log.h"
#include "support/test_host.h"
#include "support/time_zone.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QtTest>

#include <memory>

using testsupport::LoopbackBackend;
using testsupport::MessageLog;
using testsupport::ScriptedResponse;
using testsupport::TestHost;

namespace {

// Builds the real screen for each test and lets it talk over HTTP to a LoopbackBackend that
// answers as scripted. A test scripts its answers first, opens the screen through openWith() or by
// pushing it, clicks widgets found by object name, and then checks label texts and the requests
// the backend recorded. script() sets a standing answer, and scriptOnce() queues one that is used
// before it, which decides what a reload returns. Answers arrive through the event loop, so checks
// after a click wait with QTRY macros or waitFor(), and delays in the scripts fix the order in
// which competing answers come in. init() and cleanup() give each row its own backend and window.
const std::string feedbackPath = "/api/feedback";
const std::string orderPath = "/api/orders/order-details";
const std::string winBackPath = "/api/loyalty/winback";

const QString notShown = QStringLiteral("This feedback entry could not be shown.");

// The fields are Json and not strings or ints, so a test can pass a wrong type: table 7, phone
// 98765 or the rating "4". The default date reads 05 Mar 2024, 08:00 PM in the Kolkata zone set by
// initTestCase().
Json entry(const std::string &name, Json food, Json service, Json table = "T1", Json phone = "98765",
    Json createdAt = "2024-03-05T14:30:00Z")
{
    Json e = Json::object();
    e["customer_name"] = name;
    e["customer_phone"] = std::move(phone);
    e["restaurant_name"] = "Spice Hub";
    e["table_number"] = std::move(table);
    e["comment"] = "Nice";
    e["created_at"] = std::move(createdAt);
    e["food_rating"] = std::move(food);
    e["service_rating"] = std::move(service);
    return e;
}

// The status is left at the default of ScriptedResponse. Designated initialisers must follow the
// order in which the members are declared: status, body, contentType, delayMs.
ScriptedResponse answer(const Json &value, int delayMs = 0)
{
    return {.body = JsonText::encode(value).toStdString(), .delayMs = delayMs};
}

// The name is pasted into the JSON text as it is, so it must not hold quotes or backslashes. The
// order has one line, and that line's name is how tests tell one order from another.
Json orderWithLine(const std::string &name)
{
    return Json::parse(R"({"items":[{"name":")" + name
        + R"(","quantity":1,"unit_price":10,"total_price":10}],"payment_type":"Cash","grand_total":10})");
}

// The text a label shows (rich text read as the reader sees it).
// What a label shows; a rich-text label (a verdict, whose emoji is a picture) as screen readers
// get it.
QString shown(const QLabel *label)
{
    // A missing label gives a marker text instead of a crash, so the failed comparison shows that
    // the label was not found.
    if (!label)
        return QStringLiteral("<no label>");
    // For rich text, text() would return the HTML with its span. The accessible name holds the
    // same verdict as plain text.
    return label->textFormat() == Qt::RichText ? label->accessibleName() : label->text();
}

// Searches the whole tree below root and takes the first QLabel with that name. Pass a single card
// or order line as root when several of them use the same names.
QString shown(const QWidget *root, const char *objectName)
{
    return root ? shown(root->findChild<QLabel *>(QLatin1String(objectName))) : QStringLiteral("<no widget>");
}

// Looks for a QPushButton unless told otherwise; for another type the template argument is needed,
// or the result is null. A null root gives null too, so calls can be nested and click() turns the
// null into a failed check.
template <class T = QPushButton> T *child(const QWidget *root, const char *objectName)
{
    return root ? root->findChild<T *>(QLatin1String(objectName)) : nullptr;
}

// Samples one pixel 8 units from the left edge at half height, where the background is expected to
// be free of text. The image is in device pixels: at a ratio of 2 the column is 16, while
// image.height() is already scaled.
QColor backgroundOf(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(8 * ratio), image.height() / 2);
}

// Runs the event loop while it waits, so network answers and repaints go on. The condition is
// called many times and may have effects of its own, which the scroll test makes use of.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Every accessible (role, name) below root.
void collectAccessible(QAccessibleInterface *node, QList<QPair<QAccessible::Role, QString>> &out, int depth = 0)
{
    // child() may return null, which ends that branch. The depth limit stops the walk if the tree
    // is very deep or loops back on itself.
    if (!node || depth > 40)
        return;
    out.append({node->role(), node->text(QAccessible::Name)});
    for (int i = 0; i < node->childCount(); ++i)
        collectAccessible(node->child(i), out, depth + 1);
}

} // namespace

// Slots run in the order they are declared, and each must pass alone, since init() builds the
// window and backend again for every row. The private helpers look widgets up afresh at each call,
// because the list may drop a card and build it again after scrolling or a reload.
class TestFeedbackList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void cardStates_data();
    void cardStates();
    void cardTexts();
    void darkThemeKeepsCardsReadableWithoutReload();
    void emptyList();
    void failureState_data();
    void failureState();
    void undrawableEntriesBecomeRows();
    void cardsAreInTheAccessibilityTree();
    void tenThousandEntriesKeepFewWidgets();
    void pressOnPartlyHiddenCardKeepsScroll();

    void sheetOpenAndCloseReloadTheList();
    void staleListAnswerIsDropped();
    void sheetShowsTheOrder();
    void sheetDragsBetweenHalfAndFull_data();
    void sheetDragsBetweenHalfAndFull();
    void incompleteOrderStaysClosable_data();
    void incompleteOrderStaysClosable();
    void orderDetailsFailure();
    void orderQueryIsEncoded();
    void nonTextTableDoesNothing();
    void lastOrderAnswerWins();

    void winBackSavesThenSends();
    void winBackPointsReading_data();
    void winBackPointsReading();
    void failedSaveCanBeRetried();
    void dialogCloses_data();
    void dialogCloses();
    void lateAnswerAfterCloseChangesNothing_data();
    void lateAnswerAfterCloseChangesNothing();
    void nonTextPhoneFailsSave();
    void doubleClickSendsOneRequestPerAction_data();
    void doubleClickSendsOneRequestPerAction();

private:
    bool openWith(const Json &entries);
    FeedbackCardList *list() const { return m_screen ? m_screen->findChild<FeedbackCardList *>() : nullptr; }
    QWidget *listArea(const char *page) const { return child<QWidget>(m_screen, page); }
    // Gives null for an entry whose widget is not built at the moment, as the list keeps widgets
    // for part of its entries.
    QWidget *card(int index) const { return list() ? list()->itemWidget(index) : nullptr; }
    QWidget *sheet() const { return child<QWidget>(m_screen, "orderDetailsSheet"); }
    QWidget *body() const { return child<QWidget>(m_screen, "feedbackBody"); }
    QWidget *dialog() const;
    bool click(QWidget *widget);
    bool doubleClick(QWidget *widget);
    bool openDialog(int cardIndex);
    std::size_t count(const std::string &method, const std::string &path) const;
    std::vector<testsupport::RecordedRequest> requestsTo(const std::string &path) const;

    std::unique_ptr<LoopbackBackend> m_backend;
    std::unique_ptr<TestHost> m_host;
    // Becomes null by itself once the screen is destroyed. The failure test relies on this to see
    // that leaving the screen deletes it, and the helpers above check it before use.
    QPointer<FeedbackListScreen> m_screen;
};

// Runs once for the whole class. The expected date texts assume this zone, and nothing here
// changes it again.
void TestFeedbackList::initTestCase()
{
    QVERIFY(testsupport::useTimeZone("Asia/Kolkata"));
    Theme::apply(ThemeMode::Light);
}

// The order matters: the address of the backend exists once it is constructed, and the environment
// and token must be in place before a test creates the screen. The base page gives the navigator
// something to return to when the screen is left.
void TestFeedbackList::init()
{
    m_backend = std::make_unique<LoopbackBackend>();
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}});
    AuthService::token = QStringLiteral("t0k");
    m_host = std::make_unique<TestHost>();
    auto *base = new QWidget;
    base->setObjectName(QStringLiteral("basePage"));
    m_host->push(base);
}

// The window goes first, so the screen and its open requests are gone before the backend they talk
// to. The theme is set back here, not at the end of the dark theme test, because a failed check
// leaves that test early.
void TestFeedbackList::cleanup()
{
    m_host.reset();
    m_backend.reset();
    AuthService::token.reset();
    Theme::apply(ThemeMode::Light);
}

// The list is a standing answer, so reloads get it again unless a test queues another. The entries
// must not be empty: the wait asks for at least one, and an empty list would run into the timeout.
// The 20 seconds leave room for the test with ten thousand entries.
bool TestFeedbackList::openWith(const Json &entries)
{
    m_backend->script("GET", feedbackPath, answer(entries));
    m_screen = m_host->push(new FeedbackListScreen);
    return waitFor([this] { return list() && list()->isVisible() && list()->entryCount() > 0; }, 20000);
}

QWidget *TestFeedbackList::dialog() const
{
    if (!m_screen)
        return nullptr;
    // A closed overlay may stay in the tree until it is deleted, so several can be found at once.
    // The visible one is the open dialog, and null means that none is open.
    const auto overlays = m_screen->findChildren<QWidget *>(QStringLiteral("winBackOverlay"));
    for (QWidget *overlay : overlays) {
        if (overlay->isVisible())
            return overlay;
    }
    return nullptr;
}

// A left click as the user makes it: only on a widget that is shown and enabled.
bool TestFeedbackList::click(QWidget *widget)
{
    // A null widget, which child() returns for an unknown name, also gives false.
    // QVERIFY(click(...)) thus checks that the control exists, can be seen and is enabled.
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    return true;
}

// A double click as the window system reports it (press, release, press, release in quick
// succession), so that the widget also gets its double-click event.
bool TestFeedbackList::doubleClick(QWidget *widget)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    // The events go to the window and Qt picks the receiver by position, as it does for real
    // input. That is why the centre of the widget has to be mapped into the coordinates of its
    // top-level window.
    QWidget *top = widget->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, widget->rect().center()));
    return true;
}

// Fails without waiting when the card is not built or its button is hidden, as it is for a guest
// whose ratings are both 4 or more.
bool TestFeedbackList::openDialog(int cardIndex)
{
    return click(child(card(cardIndex), "winBackButton")) && waitFor([this] { return dialog() != nullptr; });
}

// The comparison yields 0 or 1, which is added up. The path is compared without its query, which
// the backend records separately, so order requests for different tables count together.
std::size_t TestFeedbackList::count(const std::string &method, const std::string &path) const
{
    std::size_t n = 0;
    for (const auto &request : m_backend->requests())
        n += request.method == method && request.path == path;
    return n;
}

// Returns copies in the order the requests arrived, whatever their method, so back() is the
// latest. Copies stay valid while further requests come in.
std::vector<testsupport::RecordedRequest> TestFeedbackList::requestsTo(const std::string &path) const
{
    std::vector<testsupport::RecordedRequest> found;
    for (auto &request : m_backend->requests()) {
        if (request.path == path)
            found.push_back(request);
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// Cards and list states

void TestFeedbackList::cardStates_data()
{
    QTest::addColumn<int>("food");
    QTest::addColumn<int>("service");
    QTest::addColumn<QRgb>("colour"); // 0: the default card colour
    QTest::addColumn<QString>("foodVerdict");
    QTest::addColumn<QString>("serviceVerdict");
    QTest::addColumn<bool>("winBack");

    const QString excellent = QStringLiteral("✅ Excellent");
    const QString okay = QStringLiteral("🙂 Okay");
    const QString attention = QStringLiteral("⚠️ Needs Attention");
    // A colour of 0 can stand for the default because the two tinted colours have an alpha of FF
    // and so can't be 0. The card of 5/3 is plain as well, although one of its ratings is
    // excellent.
    QTest::newRow("3/4") << 3 << 4 << QRgb(0) << okay << excellent << true;
    QTest::newRow("2/5") << 2 << 5 << QRgb(0xFFEF9A9A) << attention << excellent << true;
    QTest::newRow("4/4") << 4 << 4 << QRgb(0xFFC8E6C9) << excellent << excellent << false;
    QTest::newRow("5/3") << 5 << 3 << QRgb(0) << excellent << okay << true;
}

void TestFeedbackList::cardStates()
{
    QFETCH(int, food);
    QFETCH(int, service);
    QFETCH(QRgb, colour);
    QFETCH(QString, foodVerdict);
    QFETCH(QString, serviceVerdict);
    QFETCH(bool, winBack);

    QVERIFY(openWith(Json::array({entry("Asha", food, service)})));
    QWidget *c = card(0);
    QVERIFY(c);
    QCOMPARE(shown(c, "foodLabel"), QStringLiteral("Food: %1").arg(food));
    QCOMPARE(shown(c, "serviceLabel"), QStringLiteral("Service: %1").arg(service));
    QCOMPARE(shown(c, "foodVerdictLabel"), foodVerdict);
    QCOMPARE(shown(c, "serviceVerdictLabel"), serviceVerdict);
    // The order button is shown for every rating, while the win-back button depends on it: 4/4 is
    // the row without one.
    QVERIFY(child(c, "orderDetailsButton")->isVisible());
    QCOMPARE(child(c, "winBackButton")->isVisible(), winBack);
    // The default colour is read from the palette of the card itself, so the check holds whatever
    // base colour the theme sets.
    const QColor expected = colour ? QColor::fromRgba(colour) : c->palette().color(QPalette::Base);
    QCOMPARE(backgroundOf(c), expected);
}

// Both entries carry the clock time 14:30. The first ends in Z and shows 08:00 PM in Kolkata; the
// second has no zone and shows 02:30 PM.
void TestFeedbackList::cardTexts()
{
    Json missing = Json::object({{"created_at", "2024-03-05T14:30:00"}, {"food_rating", 5}, {"service_rating", 4}});
    QVERIFY(openWith(Json::array({entry("Asha", 3, 4, "T4", "+91 98765"), missing})));

    QWidget *first = card(0);
    QCOMPARE((QStringList{shown(first, "titleLabel"), shown(first, "restaurantLabel"), shown(first, "tableLabel"),
                 shown(first, "commentLabel"), shown(first, "dateLabel")}),
        (QStringList{"Asha (+91 98765)", "Restaurant: Spice Hub", "Table No: T4", "Comment: Nice",
            "Date: 05 Mar 2024, 08:00 PM"}));
    // Missing shown keys read null; a date without a zone is local time.
    QWidget *second = card(1);
    QCOMPARE((QStringList{shown(second, "titleLabel"), shown(second, "restaurantLabel"), shown(second, "tableLabel"),
                 shown(second, "commentLabel"), shown(second, "dateLabel")}),
        (QStringList{
            "null (null)", "Restaurant: null", "Table No: null", "Comment: null", "Date: 05 Mar 2024, 02:30 PM"}));
    QCOMPARE(shown(m_screen, "appBarTitle"), QStringLiteral("Feedback List"));
}

// A tinted card keeps its light colour in the dark theme, so its text must stay dark, while a
// plain card follows the theme. Lightness runs from 0 to 255: below 60 is dark text, above 200
// light text. The two card pointers are used across both switches, so the cards must be restyled
// in place and not rebuilt.
void TestFeedbackList::darkThemeKeepsCardsReadableWithoutReload()
{
    QVERIFY(openWith(Json::array({entry("Red", 2, 5), entry("Plain", 3, 4)})));
    Theme::apply(ThemeMode::Dark);
    QWidget *red = card(0);
    QWidget *plain = card(1);
    QCOMPARE(backgroundOf(red), QColor::fromRgba(0xFFEF9A9A));
    QVERIFY(child<QLabel>(red, "titleLabel")->palette().color(QPalette::WindowText).lightness() < 60);
    QVERIFY(child<QLabel>(red, "foodVerdictLabel")->palette().color(QPalette::WindowText).lightness() < 60);
    QCOMPARE(backgroundOf(plain), Theme::palette(ThemeMode::Dark).color(QPalette::Base));
    QVERIFY(child<QLabel>(plain, "titleLabel")->palette().color(QPalette::WindowText).lightness() > 200);

    Theme::apply(ThemeMode::Light);
    QCOMPARE(backgroundOf(plain), QColor(Qt::white));
    QVERIFY(child<QLabel>(plain, "titleLabel")->palette().color(QPalette::WindowText).lightness() < 60);
    // A single request in total shows that changing the theme twice did not fetch the list again.
    QCOMPARE(count("GET", feedbackPath), std::size_t(1));
}

// openWith() can't be used here, since it waits for at least one entry. The label is looked up
// again on each try because it may not be there yet.
void TestFeedbackList::emptyList()
{
    m_backend->script("GET", feedbackPath, {.body = "[]"});
    m_screen = m_host->push(new FeedbackListScreen);
    QTRY_VERIFY(listArea("emptyLabel") && listArea("emptyLabel")->isVisible());
    QCOMPARE(shown(m_screen, "emptyLabel"), QStringLiteral("No feedback found."));
    QVERIFY(!list()->isVisible());
}

// The status and the body fail in different ways: a status other than 200 quotes the body, text
// that is not JSON gives a FormatException, and JSON of the wrong shape gives a TypeError. For the
// last two the rest of the text is parser detail, so the start alone is compared.
void TestFeedbackList::failureState_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("responseBody");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("exact"); // false: expected is the start of the text

    QTest::newRow("500") << 500 << QByteArray("boom") << true << "Error: Exception: Failed to load feedback: boom"
                         << true;
    // The body would be a valid empty list, but 200 is the status that counts as success, so the
    // result is an error and not the empty state.
    QTest::newRow("201 is no success") << 201 << QByteArray("[]") << true
                                       << "Error: Exception: Failed to load feedback: []" << true;
    // Uses an answer that would succeed, so the error can come from nothing but the missing token.
    QTest::newRow("no token") << 200 << QByteArray("[]") << false
                              << "Error: Exception: Authentication token missing. Please login again." << true;
    QTest::newRow("html page") << 200 << QByteArray("<html>oops</html>") << true << "Error: FormatException: " << false;
    QTest::newRow("array of numbers") << 200 << QByteArray("[1,2]") << true << "Error: TypeError: " << false;
}

void TestFeedbackList::failureState()
{
    QFETCH(int, status);
    QFETCH(QByteArray, responseBody);
    QFETCH(bool, withToken);
    QFETCH(QString, expected);
    QFETCH(bool, exact);

    // init() has set a token, so it must be removed before the screen is created and starts
    // loading.
    if (!withToken)
        AuthService::token.reset();
    m_backend->script("GET", feedbackPath, {.status = status, .body = responseBody.toStdString()});
    m_screen = m_host->push(new FeedbackListScreen);
    QTRY_VERIFY(listArea("errorText") && listArea("errorText")->isVisible());
    const QString text = shown(m_screen, "errorText");
    if (exact)
        QCOMPARE(text, expected);
    else
        QVERIFY2(text.startsWith(expected), qPrintable(text));
    QVERIFY(listArea("errorIcon")->isVisible());
    // Without a token the screen must fail before it sends anything, so the backend sees 0
    // requests; otherwise it sees 1, with no automatic retry.
    QCOMPARE(count("GET", feedbackPath), std::size_t(withToken ? 1 : 0));

    QVERIFY(click(child(m_screen, "backToLoginButton")));
    QCOMPARE(m_host->navigator->top()->objectName(), QStringLiteral("basePage"));
    // The base page is on top at once, but the screen is deleted a little later through the event
    // loop. m_screen turning null shows that it is gone.
    QTRY_VERIFY(!m_screen);
}

// Three kinds of broken entry stand between good ones: a date in another format, a rating given as
// text, and a missing rating. A broken entry keeps its place, so indices 1, 3 and 4 show the note
// while 0 and 2 stay cards, and the list as a whole still loads.
void TestFeedbackList::undrawableEntriesBecomeRows()
{
    Json badDate = entry("BadDate", 3, 4, "T1", "1", "05/03/2024 10:00");
    Json textRating = entry("TextRating", "4", 4);
    Json noService = entry("NoService", 4, 4);
    noService.erase("service_rating");
    QVERIFY(openWith(Json::array({entry("First", 3, 4), badDate, entry("Second", 2, 5), textRating, noService})));

    QStringList shownItems;
    for (int i = 0; i < 5; ++i) {
        QWidget *item = card(i);
        QVERIFY(item && item->isVisible());
        // Both kinds of item come from the same index, and the object name tells which one it is
        // and so which label to read.
        shownItems << (item->objectName() == QLatin1String("feedbackCard") ? shown(item, "titleLabel")
                                                                           : shown(item, "unshownEntryLabel"));
    }
    QCOMPARE(shownItems, (QStringList{"First (98765)", notShown, "Second (98765)", notShown, notShown}));
}

void TestFeedbackList::cardsAreInTheAccessibilityTree()
{
    QVERIFY(openWith(Json::array({entry("Asha", 2, 5)})));
    m_backend->script("GET", orderPath, answer(orderWithLine("Dosa")));
    QVERIFY(click(child(card(0), "orderDetailsButton")));
    QTRY_VERIFY(sheet()->isVisible());
    // Opening the sheet reloads the list, which is hidden meanwhile. The walk must wait until it
    // is back, or the buttons and labels of the card could be missing from the tree.
    QTRY_VERIFY(list()->isVisible());

    QList<QPair<QAccessible::Role, QString>> nodes;
    // Starts from the top-level window, so the card and the sheet above it must both hang on one
    // tree. The roles are compared with the names: a button that reads as static text would fail.
    collectAccessible(QAccessible::queryAccessibleInterface(m_host->window.get()), nodes);
    for (const auto &expected : QList<QPair<QAccessible::Role, QString>>{{QAccessible::Button, "Order Details"},
             {QAccessible::Button, "Win Back Customer"}, {QAccessible::StaticText, "Asha (98765)"},
             {QAccessible::StaticText, "Food: 2"}, {QAccessible::StaticText, "⚠️ Needs Attention"},
             {QAccessible::Button, "Close"}, {QAccessible::StaticText, "Dosa"}}) {
        QVERIFY2(nodes.contains(expected), qPrintable(expected.second));
    }
}

void TestFeedbackList::tenThousandEntriesKeepFewWidgets()
{
    Json entries = Json::array();
    // The ratings run through all 25 pairs in 25 entries: entry 7 gets food 1 + 2 = 3 and service
    // 1 + 1 = 2. The number in the name lets a card be matched with its index.
    for (int i = 0; i < 10000; ++i)
        entries.push_back(entry("Guest " + std::to_string(i), 1 + i % 5, 1 + (i / 5) % 5));
    QVERIFY(openWith(entries));
    FeedbackCardList *cards = list();
    QCOMPARE(cards->entryCount(), 10000);

    // Counts card widgets in the whole screen, not what the list reports. Cards that were dropped
    // but not yet deleted count too, which is why the checks after scrolling wait for the number
    // to fall.
    const auto liveCards = [this] { return m_screen->findChildren<QWidget *>(QStringLiteral("feedbackCard")).size(); };
    // Each built widget must show the entry of its own index, so a widget that kept the text of an
    // earlier entry would be caught. An empty set fails, or the check could pass with nothing
    // built.
    const auto checkBuilt = [&] {
        for (int index : cards->builtIndices()) {
            if (shown(cards->itemWidget(index), "titleLabel") != QStringLiteral("Guest %1 (98765)").arg(index))
                return false;
        }
        return !cards->builtIndices().empty();
    };
    QVERIFY(checkBuilt());
    QVERIFY2(liveCards() < 60, qPrintable(QString::number(liveCards())));

    QScrollBar *bar = cards->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QVERIFY(checkBuilt());
    // Halfway down ten thousand entries the first built index lies near 5000; 3000 leaves room for
    // estimated heights. It proves that the cards near the top were let go.
    QVERIFY(cards->builtIndices().front() > 3000);
    QTRY_VERIFY2(liveCards() < 60, qPrintable(QString::number(liveCards())));

    // At the end the last entry is fully in view, whatever the estimates were.
    QVERIFY(waitFor([&] {
        // The end is set again on each try: once real cards replace estimated heights the maximum
        // can move, and a single jump could stop short of the last entry.
        bar->setValue(bar->maximum());
        QWidget *last = cards->itemWidget(9999);
        return last && last->isVisible() && last->geometry().bottom() < cards->viewport()->height()
            && bar->value() == bar->maximum();
    }));
    QVERIFY(checkBuilt());
    QTRY_VERIFY2(liveCards() < 60, qPrintable(QString::number(liveCards())));
}

// A mouse press focuses the button it lands on; the list must not scroll away under the pointer
// before the release, or the click is lost.
void TestFeedbackList::pressOnPartlyHiddenCardKeepsScroll()
{
    Json entries = Json::array();
    // Ratings of 2 and 2 give each card a win-back button. Twelve cards make the list long enough
    // to scroll.
    for (int i = 0; i < 12; ++i)
        entries.push_back(entry("Guest " + std::to_string(i), 2, 2));
    QVERIFY(openWith(entries));
    FeedbackCardList *cards = list();
    QScrollBar *bar = cards->verticalScrollBar();
    QWidget *second = card(1);
    QVERIFY(second);
    // Scroll so that the top of the second card is hidden and its buttons are still in view.
    bar->setValue(second->y() + bar->value() + second->height() / 2);
    // Lets the list lay out its cards at the new position. The button is looked up after this,
    // since card(1) may be a different widget by then.
    TestHost::settle();
    QWidget *button = child(card(1), "winBackButton");
    QVERIFY(button && button->isVisible());
    // Checks the set-up: the top of the card has to be cut off, otherwise a list that scrolls to
    // the focused card would have no reason to move.
    QVERIFY(card(1)->y() < 0);
    const int before = bar->value();
    // Press and release are sent apart, with the event loop running in between, so that a scroll
    // caused by the focus change has time to happen. mouseClick() would leave no such gap.
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    TestHost::settle();
    QCOMPARE(bar->value(), before);
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    QVERIFY(waitFor([this] { return dialog() != nullptr; }));
}

// ---------------------------------------------------------------------------------------------
// Order details

void TestFeedbackList::sheetOpenAndCloseReloadTheList()
{
    Json entries = Json::array();
    for (int i = 0; i < 30; ++i)
        entries.push_back(entry("Guest " + std::to_string(i), 3, 4));
    QVERIFY(openWith(entries));
    QCOMPARE(count("GET", feedbackPath), std::size_t(1));
    QScrollBar *bar = list()->verticalScrollBar();
    bar->setValue(700);
    // Takes the first built card whose top edge is in view. Its index must be above 0, so that
    // there is hidden content above it which a reload could lose.
    int opened = -1;
    for (int index : list()->builtIndices()) {
        if (list()->itemWidget(index)->y() >= 0) {
            opened = index;
            break;
        }
    }
    QVERIFY(opened > 0);
    const QString title = shown(card(opened), "titleLabel");
    // The position within the viewport is noted before the click. The reload is judged by this
    // value and not by the scroll bar, which has to change when an entry is added above.
    const int top = card(opened)->y();

    // Newer feedback has come in above it by the time the list is fetched again.
    Json newer = entries;
    // The new entry goes to the front and shifts the others by one. What was card(opened) is
    // card(opened + 1) after the reload.
    newer.insert(newer.begin(), entry("Newcomer", 5, 5));
    m_backend->script("GET", orderPath, answer(orderWithLine("Dosa")));
    // The 400 ms delay keeps the busy page up long enough for the check below to see it. An answer
    // at once could go by between two tries.
    m_backend->scriptOnce("GET", feedbackPath, answer(newer, 400));
    QVERIFY(click(child(card(opened), "orderDetailsButton")));
    QTRY_VERIFY(sheet()->isVisible());
    QTRY_VERIFY(listArea("feedbackBusyPage")->isVisible());
    QTRY_COMPARE(count("GET", feedbackPath), std::size_t(2));
    QTRY_VERIFY(list()->isVisible());
    // The reader keeps their place: the card that was opened stands where it stood, under the sheet.
    QCOMPARE(shown(card(opened + 1), "titleLabel"), title);
    QCOMPARE(card(opened + 1)->y(), top);
    QVERIFY(bar->value() > 0);

    // Closing fetches the list as well, so a third answer is needed. Without it the standing list,
    // which lacks the newcomer, would come back and the index would be off by one.
    m_backend->scriptOnce("GET", feedbackPath, answer(newer, 400));
    QVERIFY(click(child<QToolButton>(sheet(), "closeOrderDetailsButton")));
    QVERIFY(!sheet()->isVisible());
    // The order is let go together with the sheet, at once and not after the reload.
    QVERIFY(!m_screen->heldOrder());
    QTRY_VERIFY(listArea("feedbackBusyPage")->isVisible());
    QTRY_COMPARE(count("GET", feedbackPath), std::size_t(3));
    QTRY_VERIFY(list()->isVisible());
    QCOMPARE(shown(card(opened + 1), "titleLabel"), title);
    QCOMPARE(card(opened + 1)->y(), top);
}

void TestFeedbackList::staleListAnswerIsDropped()
{
    QVERIFY(openWith(Json::array({entry("New", 3, 4)})));
    m_backend->script("GET", orderPath, answer(orderWithLine("Dosa")));
    // The answer for the reload on opening: it carries Old and takes 900 ms. The standing answer
    // from openWith() carries New and serves the request made on closing, so the newer request is
    // answered first.
    m_backend->scriptOnce("GET", feedbackPath, answer(Json::array({entry("Old", 3, 4)}), 900));
    QVERIFY(click(child(card(0), "orderDetailsButton")));
    QTRY_VERIFY(sheet()->isVisible());
    QTRY_COMPARE(count("GET", feedbackPath), std::size_t(2));
    // Closing starts a newer request, answered at once; the slow older answer must not win.
    QVERIFY(click(child<QToolButton>(sheet(), "closeOrderDetailsButton")));
    QTRY_VERIFY(list()->isVisible());
    QCOMPARE(shown(card(0), "titleLabel"), QStringLiteral("New (98765)"));

    // An order request answered well after the stale list answer tells when that one is in.
    m_backend->script("GET", orderPath, {.status = 404, .body = "gone", .contentType = "text/plain", .delayMs = 1500});
    // This order is answered after 1500 ms, later than the 900 ms of the stale list, so its error
    // message marks a time when Old has already arrived. The title is then compared once more.
    QVERIFY(click(child(card(0), "orderDetailsButton")));
    QTRY_COMPARE(m_host->message(),
        QStringLiteral("Failed to load order details: Exception: Failed to load order details: gone"));
    QVERIFY(list()->isVisible());
    QCOMPARE(shown(card(0), "titleLabel"), QStringLiteral("New (98765)"));
}

void TestFeedbackList::sheetShowsTheOrder()
{
    QVERIFY(openWith(Json::array({entry("Asha", 3, 4)})));
    m_backend->script("GET", orderPath,
        {.body = R"({"items":[)"
                 R"({"name":"Paneer Tikka","quantity":2,"unit_price":250.0,"total_price":500},)"
                 R"({"name":"Lassi","quantity":1,"unit_price":80,"total_price":80.5}],)"
                 R"("payment_type":"UPI","grand_total":580.5,"extra":1})"});
    QVERIFY(click(child(card(0), "orderDetailsButton")));
    QTRY_VERIFY(sheet()->isVisible());

    QStringList lines;
    // findChildren() returns the lines in the order of the tree, so the comparison covers their
    // order as well as their texts. Labels are read per line because the lines use the same names.
    for (QWidget *line : sheet()->findChildren<QWidget *>(QStringLiteral("orderLine")))
        lines << shown(line, "lineNameLabel") + " | " + shown(line, "lineQuantityLabel") + " | "
                + shown(line, "lineTotalLabel");
    QCOMPARE(lines, (QStringList{"Paneer Tikka | Qty: 2 x ₹250.0 | ₹500", "Lassi | Qty: 1 x ₹80 | ₹80.5"}));
    QCOMPARE(
        (QStringList{shown(sheet(), "orderDetailsTitle"), shown(sheet(), "paymentHeading"),
            shown(sheet(), "paymentLabel"), shown(sheet(), "grandTotalHeading"), shown(sheet(), "grandTotalLabel")}),
        (QStringList{"Order Details", "Payment:", "UPI", "Grand Total:", "₹580.5"}));
    QVERIFY(child<QLabel>(sheet(), "orderDetailsTitle")->font().bold());
    QVERIFY(child<QLabel>(sheet(), "paymentHeading")->font().bold());

    // Anchored at the bottom of the body at 80 %, the list above it still in use.
    const QRect area = sheet()->geometry();
    // QRect::bottom() is top + height - 1, so a sheet that touches the lower edge ends at the
    // height of the body minus 1. With a body of 700 the sheet would be 560 high and start at 140.
    QCOMPARE(area.bottom(), body()->height() - 1);
    QCOMPARE(area.height(), qRound(0.8 * body()->height()));
    QCOMPARE(area.width(), body()->width());
    // The list can be scrolled clear of the sheet, so that every card's buttons can be reached.
    QTRY_VERIFY(list()->isVisible());
    QScrollBar *bar = list()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QPushButton *again = child(card(0), "orderDetailsButton");
    // The button is measured in body coordinates, the same as the sheet, since its own position is
    // relative to its parent. At the end of the scroll range even a lone card must clear the
    // sheet.
    QVERIFY(QRect(again->mapTo(body(), QPoint(0, 0)), again->size()).bottom() < area.top());
    m_backend->script("GET", orderPath, answer(orderWithLine("Second order")));
    QVERIFY(click(again));
    // The second order replaces the first in the open sheet, which keeps its height instead of
    // jumping back or opening a second time.
    QTRY_COMPARE(shown(sheet(), "lineNameLabel"), QStringLiteral("Second order"));
    QCOMPARE(sheet()->height(), area.height());
}

// Drags of 2000 go far beyond the window and must stop at the limits, 95 % and 50 %. The small
// drag stays between them and shows that the sheet follows the pointer exactly.
void TestFeedbackList::sheetDragsBetweenHalfAndFull_data()
{
    QTest::addColumn<int>("dragBy");
    QTest::addColumn<double>("fraction"); // < 0: 80 % of the body plus the drag
    QTest::newRow("up past the top") << -2000 << 0.95;
    QTest::newRow("down past half") << 2000 << 0.5;
    QTest::newRow("up a little") << -40 << -1.0;
}

void TestFeedbackList::sheetDragsBetweenHalfAndFull()
{
    QFETCH(int, dragBy);
    QFETCH(double, fraction);
    QVERIFY(openWith(Json::array({entry("Asha", 3, 4)})));
    m_backend->script("GET", orderPath, answer(orderWithLine("Dosa")));
    QVERIFY(click(child(card(0), "orderDetailsButton")));
    QTRY_VERIFY(sheet()->isVisible());

    const int bodyHeight = body()->height();
    // Moving up is negative in y and makes the sheet taller, hence the minus. With a body of 700 a
    // drag of -40 gives 560 + 40 = 600.
    const int expected = fraction < 0 ? qRound(0.8 * bodyHeight) - dragBy : qRound(fraction * bodyHeight);
    QWidget *handle = child<QWidget>(sheet(), "sheetDragHandle");
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QTest::mouseMove(handle, start + QPoint(0, dragBy));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(0, dragBy));
    // One pixel of difference is allowed for rounding. The check after it shows that a drag moves
    // the top edge while the bottom stays in place.
    QVERIFY2(qAbs(sheet()->height() - expected) <= 1, qPrintable(QString::number(sheet()->height())));
    QCOMPARE(sheet()->geometry().bottom(), bodyHeight - 1);
}

// Payment and item name are replaced by a readable note when they are not text, while an absent
// total is written as null after the currency sign. A missing items key and an items value that is
// not a list give the same note.
void TestFeedbackList::incompleteOrderStaysClosable_data()
{
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<QString>("lineText"); // the first line's name, or the note
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("total");

    QTest::newRow("no items, payment not text")
        << QByteArray(R"({"payment_type":5,"grand_total":100})") << "Order lines unavailable"
        << "Not available"
        << "₹100";
    QTest::newRow("items not a list") << QByteArray(R"({"items":"none","payment_type":"Cash"})")
                                      << "Order lines unavailable"
                                      << "Cash"
                                      << "₹null";
    QTest::newRow("line without a name") << QByteArray(
        R"({"items":[{"name":12,"quantity":1,"unit_price":5,"total_price":5}],"payment_type":null,"grand_total":5})")
                                         << "Item name unavailable"
                                         << "Not available"
                                         << "₹5";
}

void TestFeedbackList::incompleteOrderStaysClosable()
{
    QFETCH(QByteArray, order);
    QFETCH(QString, lineText);
    QFETCH(QString, payment);
    QFETCH(QString, total);
    QVERIFY(openWith(Json::array({entry("Asha", 3, 4)})));
    m_backend->script("GET", orderPath, {.body = order.toStdString()});
    QVERIFY(click(child(card(0), "orderDetailsButton")));
    QTRY_VERIFY(sheet()->isVisible());

    // The sheet shows either the note or the order lines. The expected text in the table belongs
    // to whichever of the two is present.
    const QLabel *note = child<QLabel>(sheet(), "orderLinesUnavailable");
    QCOMPARE(note ? shown(note) : shown(sheet(), "lineNameLabel"), lineText);
    QCOMPARE(shown(sheet(), "paymentLabel"), payment);
    QCOMPARE(shown(sheet(), "grandTotalLabel"), total);
    // A sheet built from incomplete data must still close and release its order, or it would stay
    // over the list.
    QVERIFY(click(child<QToolButton>(sheet(), "closeOrderDetailsButton")));
    QVERIFY(!sheet()->isVisible());
    QVERIFY(!m_screen->heldOrder());
}

// The text holds the same words twice: once from the screen and once from the exception, which
// ends in the body of the answer. The sheet stays closed and the list is not fetched again, as a
// reload belongs to an opened sheet.
void TestFeedbackList::orderDetailsFailure()
{
    QVERIFY(openWith(Json::array({entry("Asha", 3, 4)})));
    m_backend->script("GET", orderPath, {.status = 404, .body = "not found", .contentType = "text/plain"});
    QVERIFY(click(child(card(0), "orderDetailsButton")));
    QTRY_COMPARE(m_host->message(),
        QStringLiteral("Failed to load order details: Exception: Failed to load order details: not found"));
    QVERIFY(!sheet()->isVisible());
    QVERIFY(list()->isVisible());
    QCOMPARE(count("GET", feedbackPath), std::size_t(1));
}

// Raw, the & would end the value, the + could be read as a space and the # would start a fragment.
// They must go out as %26, %2B and %23, and a space as %20. The time is sent in its UTC form with
// microseconds: 20:00 at +05:30 is 14:30. A token is set, yet this request must not carry it.
void TestFeedbackList::orderQueryIsEncoded()
{
    QVERIFY(openWith(Json::array({entry("Asha", 3, 4, "T&1+#2 a", "1", "2024-03-05T20:00:00.000250+05:30")})));
    m_backend->script("GET", orderPath, answer(orderWithLine("Dosa")));
    QVERIFY(click(child(card(0), "orderDetailsButton")));
    QTRY_COMPARE(count("GET", orderPath), std::size_t(1));
    const auto request = requestsTo(orderPath).front();
    QCOMPARE(QByteArray::fromStdString(request.query),
        QByteArray("table_number=T%261%2B%232%20a&feedback_time=2024-03-05%2014%3A30%3A00.000250Z"));
    QVERIFY(!request.hasHeader("Authorization"));
}

// Doing nothing can't be waited for, so a second card with a text table is clicked afterwards.
// Once its sheet is open, a request from the first click would have been counted too; the one
// request found belongs to T9.
void TestFeedbackList::nonTextTableDoesNothing()
{
    QVERIFY(openWith(Json::array({entry("Numeric", 3, 4, 7), entry("Text", 3, 4, "T9")})));
    QCOMPARE(shown(card(0), "tableLabel"), QStringLiteral("Table No: 7"));
    m_backend->script("GET", orderPath, answer(orderWithLine("Dosa")));
    QVERIFY(click(child(card(0), "orderDetailsButton")));
    QVERIFY(click(child(card(1), "orderDetailsButton")));
    QTRY_VERIFY(sheet()->isVisible());
    QCOMPARE(count("GET", orderPath), std::size_t(1));
    QVERIFY(requestsTo(orderPath).front().query.starts_with("table_number=T9&"));
    QCOMPARE(m_host->message(), QString());
}

// Here the answer that arrives last wins, not the card clicked last: B comes at once and A after
// 800 ms, so the sheet changes from B to A. The list works the other way round and drops a late
// answer.
void TestFeedbackList::lastOrderAnswerWins()
{
    QVERIFY(openWith(Json::array({entry("A", 3, 4, "T1"), entry("B", 3, 4, "T2")})));
    m_backend->scriptOnce("GET", orderPath, answer(orderWithLine("Order of A"), 800));
    m_backend->scriptOnce("GET", orderPath, answer(orderWithLine("Order of B")));
    QVERIFY(click(child(card(0), "orderDetailsButton")));
    // The first request must be in before the second click. The queued answers are handed out in
    // order of arrival, so this makes sure that A gets the slow one.
    QTRY_COMPARE(count("GET", orderPath), std::size_t(1));
    QVERIFY(click(child(card(1), "orderDetailsButton")));
    QTRY_COMPARE(shown(sheet(), "lineNameLabel"), QStringLiteral("Order of B"));
    QTRY_COMPARE(shown(sheet(), "lineNameLabel"), QStringLiteral("Order of A"));
    // The order the screen holds must be the one on display, so it has to be replaced together
    // with the texts.
    QCOMPARE(JsonText::textForm(JsonText::member((*m_screen->heldOrder())["items"][0], "name")),
        QStringLiteral("Order of A"));
}

// ---------------------------------------------------------------------------------------------
// Win-back dialog

void TestFeedbackList::winBackSavesThenSends()
{
    // The & in the phone number checks that the label does not take it for a keyboard shortcut and
    // that it reaches the JSON body unchanged.
    QVERIFY(openWith(Json::array({entry("Asha", 3, 4, "T1", "+91 98765&1")})));
    QVERIFY(openDialog(0));
    QWidget *d = dialog();
    auto *points = child<QLineEdit>(d, "pointsEdit");
    auto *save = child(d, "savePointsButton");
    auto *message = child<QPlainTextEdit>(d, "messageEdit");
    auto *send = child(d, "sendButton");
    auto *cancel = child(d, "cancelButton");
    auto *busy = child<QWidget>(d, "savePointsBusyIndicator");
    QCOMPARE((QStringList{shown(d, "winBackTitle"), shown(d, "customerLabel"), shown(d, "phoneLabel")}),
        (QStringList{"Win Back Customer", "Customer: Asha", "Phone: +91 98765&1"}));
    QCOMPARE(points->accessibleName(), QStringLiteral("Points to Add"));
    QCOMPARE(message->accessibleName(), QStringLiteral("Message"));

    // Entering points.
    QCOMPARE(points->text(), QStringLiteral("20"));
    QVERIFY(points->isEnabled() && save->isEnabled() && cancel->isEnabled());
    // The dialog has two steps, and the message part is locked until the points are saved.
    QVERIFY(!message->isEnabled() && !send->isEnabled());
    QVERIFY(!body()->isEnabled()); // modal: the list below does not take input

    // Saving.
    m_backend->scriptOnce("POST", winBackPath, {.body = "{}", .delayMs = 500});
    QVERIFY(click(save));
    // These checks run right after the click, without waiting: the button must lock at once. The
    // 500 ms delay keeps the request open meanwhile. The visible text gives way to the busy
    // indicator, so the accessible name has to keep saying what the button is.
    QVERIFY(!save->isEnabled() && busy->isVisible() && save->text().isEmpty());
    QCOMPARE(save->accessibleName(), QStringLiteral("Save Points"));
    QVERIFY(points->isEnabled() && !send->isEnabled());

    // Message step.
    QTRY_VERIFY(send->isEnabled());
    QCOMPARE(m_host->message(), QStringLiteral("Points saved to DB"));
    QVERIFY(!points->isEnabled() && !save->isEnabled() && !busy->isVisible() && message->isEnabled());
    // The message is filled in once the save has succeeded, with the number that was saved. The
    // two apostrophes differ, U+2019 in the first word and ASCII in the second, and the comparison
    // is exact.
    QCOMPARE(message->toPlainText(),
        QStringLiteral("We’re sorry about your experience. We've added 20 loyalty points to your account."));
    // Saving posts an empty message and sending posts to the same path with the text, so the two
    // requests differ in that field alone. The bytes are compared, which fixes the order of the
    // keys as well.
    QCOMPARE(requestsTo(winBackPath).back().bodyBytes(),
        QByteArray(R"({"customer_phone":"+91 98765&1","points":20,"message":""})"));

    // Typing goes in at the cursor, so it is moved behind the prepared text first.
    message->moveCursor(QTextCursor::End);
    QTest::keyClicks(message, " See you soon!");
    m_backend->scriptOnce("POST", winBackPath, {.body = "{}"});
    QVERIFY(click(send));
    QTRY_COMPARE(m_host->message(), QStringLiteral("Message sent successfully"));
    QTRY_VERIFY(!dialog());
    QVERIFY(body()->isEnabled());
    QCOMPARE(requestsTo(winBackPath).size(), std::size_t(2));
    QCOMPARE(requestsTo(winBackPath).back().bodyBytes(),
        QStringLiteral(R"({"customer_phone":"+91 98765&1","points":20,"message":"We’re sorry about your )"
                       R"(experience. We've added 20 loyalty points to your account. See you soon!"})")
            .toUtf8());
}

// Saving reads the points leniently and sending reads them strictly. "abc" is saved as 0, but Send
// refuses it with an error and makes no request. Text that both can read, such as 0x1F for 31,
// goes through.
void TestFeedbackList::winBackPointsReading_data()
{
    QTest::addColumn<QString>("pointsText");
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("sendStatus"); // 0: Send must not reach the backend
    QTest::addColumn<QString>("sendMessage");

    QTest::newRow("letters") << "abc" << 0 << 0 << R"(Error: FormatException: Points to Add is not an integer: "abc")";
    QTest::newRow("spaces around") << " 35 " << 35 << 200 << "Message sent successfully";
    QTest::newRow("hex") << "0x1F" << 31 << 200 << "Message sent successfully";
    QTest::newRow("message refused") << "20" << 20 << 500 << "Error: Exception: Failed to win back customer";
}

void TestFeedbackList::winBackPointsReading()
{
    QFETCH(QString, pointsText);
    QFETCH(int, saved);
    QFETCH(int, sendStatus);
    QFETCH(QString, sendMessage);

    QVERIFY(openWith(Json::array({entry("Asha", 3, 4)})));
    QVERIFY(openDialog(0));
    QWidget *d = dialog();
    auto *points = child<QLineEdit>(d, "pointsEdit");
    // The field starts with 20; selecting it makes the typed text replace that number instead of
    // being added to it.
    points->selectAll();
    QTest::keyClicks(points, pointsText);
    m_backend->scriptOnce("POST", winBackPath, {.body = "{}"});
    QVERIFY(click(child(d, "savePointsButton")));
    QTRY_VERIFY(child(d, "sendButton")->isEnabled());
    QCOMPARE(requestsTo(winBackPath).back().bodyBytes(),
        QStringLiteral(R"({"customer_phone":"98765","points":%1,"message":""})").arg(saved).toUtf8());
    // The apology names the number that was read, not the typed text: " 35 " gives 35 and 0x1F
    // gives 31.
    const QString apology
        = QStringLiteral("We’re sorry about your experience. We've added %1 loyalty points to your account.")
              .arg(saved);
    QCOMPARE(child<QPlainTextEdit>(d, "messageEdit")->toPlainText(), apology);

    if (sendStatus)
        m_backend->scriptOnce("POST", winBackPath, {.status = sendStatus, .body = "{}"});
    QVERIFY(click(child(d, "sendButton")));
    QTRY_COMPARE(m_host->message(), sendMessage);
    // One request is the save; the second exists if Send got as far as the backend. In the row
    // with letters the error came up before anything was sent.
    QCOMPARE(requestsTo(winBackPath).size(), std::size_t(sendStatus ? 2 : 1));
    if (sendStatus == 200) {
        QCOMPARE(requestsTo(winBackPath).back().bodyBytes(),
            (QStringLiteral(R"({"customer_phone":"98765","points":%1,"message":")").arg(saved) + apology + "\"}")
                .toUtf8());
        QTRY_VERIFY(!dialog());
    } else {
        // A failed send leaves the dialog open in its message step.
        QCOMPARE(dialog(), d);
        QVERIFY(child(d, "sendButton")->isEnabled());
        QCOMPARE(child<QPlainTextEdit>(d, "messageEdit")->toPlainText(), apology);
    }
}

// A failed save must put the dialog back to its first step: both controls enabled, the label back
// in place of the busy indicator, Send still locked. The retry then has to read the field again,
// so 15 is posted and not the 20 of the first try.
void TestFeedbackList::failedSaveCanBeRetried()
{
    QVERIFY(openWith(Json::array({entry("Asha", 3, 4)})));
    QVERIFY(openDialog(0));
    QWidget *d = dialog();
    auto *points = child<QLineEdit>(d, "pointsEdit");
    auto *save = child(d, "savePointsButton");
    m_backend->scriptOnce("POST", winBackPath, {.status = 500, .body = "{}"});
    QVERIFY(click(save));
    QTRY_COMPARE(m_host->message(), QStringLiteral("Failed: Exception: Failed to win back customer"));
    QVERIFY(save->isEnabled() && points->isEnabled() && !child(d, "sendButton")->isEnabled());
    QCOMPARE(save->text(), QStringLiteral("Save Points"));

    points->selectAll();
    QTest::keyClicks(points, "15");
    m_backend->scriptOnce("POST", winBackPath, {.body = "{}"});
    QVERIFY(click(save));
    QTRY_VERIFY(child(d, "sendButton")->isEnabled());
    QCOMPARE(requestsTo(winBackPath).back().bodyBytes(),
        QByteArray(R"({"customer_phone":"98765","points":15,"message":""})"));
    QVERIFY(child<QPlainTextEdit>(d, "messageEdit")->toPlainText().contains(QLatin1String("added 15 loyalty points")));
}

void TestFeedbackList::dialogCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("click outside") << "outside";
    QTest::newRow("Escape") << "Escape";
}

// The points are saved before closing, so the dialog is in its second step with a filled message.
// Opening it again can then show that none of this is carried over.
void TestFeedbackList::dialogCloses()
{
    QFETCH(QString, how);
    QVERIFY(openWith(Json::array({entry("Asha", 3, 4)})));
    QVERIFY(openDialog(0));
    QWidget *d = dialog();
    m_backend->scriptOnce("POST", winBackPath, {.body = "{}"});
    QVERIFY(click(child(d, "savePointsButton")));
    QTRY_VERIFY(child(d, "sendButton")->isEnabled());

    // A click on the dialog itself keeps it open.
    QWidget *card = child<QWidget>(d, "winBackDialog");
    // The point lies just inside the corner of the dialog. The overlay around it closes on a
    // click, so a click that passed through the dialog would close it.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(dialog(), d);

    // The ways to close take different paths: a button, the overlay near its own corner, and a key
    // pressed in the message field, which must let Escape pass on to the dialog.
    if (how == QLatin1String("Cancel"))
        QVERIFY(click(child(d, "cancelButton")));
    else if (how == QLatin1String("outside"))
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(4, 4));
    else
        QTest::keyClick(child<QPlainTextEdit>(d, "messageEdit"), Qt::Key_Escape);
    QTRY_VERIFY(!dialog());
    QVERIFY(body()->isEnabled());
    // Closing must take away the dialog alone. An Escape handled twice could leave the screen as
    // well.
    QCOMPARE(m_host->navigator->top(), m_screen.data());

    // Opened again for the same guest it starts afresh.
    QVERIFY(openDialog(0));
    QCOMPARE(child<QLineEdit>(dialog(), "pointsEdit")->text(), QStringLiteral("20"));
    QVERIFY(child(dialog(), "savePointsButton")->isEnabled());
    QVERIFY(!child(dialog(), "sendButton")->isEnabled());
    QVERIFY(child<QPlainTextEdit>(dialog(), "messageEdit")->toPlainText().isEmpty());
}

void TestFeedbackList::lateAnswerAfterCloseChangesNothing_data()
{
    QTest::addColumn<bool>("lateSend"); // false: the save answers late
    QTest::newRow("save") << false;
    QTest::newRow("send") << true;
}

// The dialog is cancelled while its request is still open, and a second one is opened for another
// guest. The late answer must not show a message, close the second dialog or change its buttons.
void TestFeedbackList::lateAnswerAfterCloseChangesNothing()
{
    QFETCH(bool, lateSend);
    QVERIFY(openWith(Json::array({entry("First", 3, 4), entry("Second", 2, 5)})));
    QVERIFY(openDialog(0));
    QWidget *first = dialog();
    if (lateSend) {
        m_backend->scriptOnce("POST", winBackPath, {.body = "{}"});
        QVERIFY(click(child(first, "savePointsButton")));
        QTRY_VERIFY(child(first, "sendButton")->isEnabled());
    }
    m_backend->scriptOnce("POST", winBackPath, {.body = "{}", .delayMs = 400});
    QVERIFY(click(child(first, lateSend ? "sendButton" : "savePointsButton")));
    // Waits until the backend has the request. Cancelling earlier could stop it before it was
    // sent, and then there would be no late answer to test.
    QTRY_COMPARE(requestsTo(winBackPath).size(), std::size_t(lateSend ? 2 : 1));
    QVERIFY(click(child(first, "cancelButton")));
    QTRY_VERIFY(!dialog());

    // A second dialog whose own save is answered well after the late one.
    MessageLog log(*m_host);
    QVERIFY(openDialog(1));
    QWidget *second = dialog();
    QCOMPARE(shown(second, "customerLabel"), QStringLiteral("Customer: Second"));
    // Answered after 1200 ms, against 400 ms for the first request, so by the time this failure
    // shows the late answer has had its turn.
    m_backend->scriptOnce("POST", winBackPath, {.status = 500, .body = "{}", .delayMs = 1200});
    QVERIFY(click(child(second, "savePointsButton")));
    QTRY_COMPARE(m_host->message(), QStringLiteral("Failed: Exception: Failed to win back customer"));
    QVERIFY2(!log.seen().contains("Message sent successfully"), qPrintable(log.seen().join(" | ")));
    // Checked for the late save alone. In the other row the first save did succeed before the
    // dialog was closed, and its message may still be on display when the log starts.
    if (!lateSend)
        QVERIFY2(!log.seen().contains("Points saved to DB"), qPrintable(log.seen().join(" | ")));
    QCOMPARE(dialog(), second);
    QVERIFY(child(second, "savePointsButton")->isEnabled());
    QCOMPARE(m_host->navigator->top(), m_screen.data());
}

// A phone given as a number is shown like text, but the request needs a string and is not sent.
// The failure names the key and the type that was found, and the dialog stays ready for another
// try.
void TestFeedbackList::nonTextPhoneFailsSave()
{
    QVERIFY(openWith(Json::array({entry("Asha", 3, 4, "T1", 98765)})));
    QVERIFY(openDialog(0));
    QCOMPARE(shown(dialog(), "phoneLabel"), QStringLiteral("Phone: 98765"));
    QVERIFY(click(child(dialog(), "savePointsButton")));
    QTRY_COMPARE(m_host->message(), QStringLiteral("Failed: TypeError: customer_phone is int, expected String"));
    QVERIFY(child(dialog(), "savePointsButton")->isEnabled());
    QCOMPARE(count("POST", winBackPath), std::size_t(0));
}

void TestFeedbackList::doubleClickSendsOneRequestPerAction_data()
{
    QTest::addColumn<int>("sendStatus");
    QTest::newRow("sent") << 200;
    QTest::newRow("refused") << 500;
}

// The first click must lock the button before the second one arrives, both for saving and for
// sending. The delays keep each request open while the rest of the double click is handled.
void TestFeedbackList::doubleClickSendsOneRequestPerAction()
{
    QFETCH(int, sendStatus);
    QVERIFY(openWith(Json::array({entry("Asha", 3, 4)})));
    QVERIFY(openDialog(0));
    QWidget *d = dialog();
    auto *save = child(d, "savePointsButton");
    auto *send = child(d, "sendButton");

    m_backend->scriptOnce("POST", winBackPath, {.body = "{}", .delayMs = 300});
    QVERIFY(doubleClick(save));
    QTRY_VERIFY(send->isEnabled());
    QCOMPARE(m_host->message(), QStringLiteral("Points saved to DB"));
    QCOMPARE(requestsTo(winBackPath).size(), std::size_t(1));

    // Every request reaches the backend at once; an answer 300 ms later shows that no second
    // request followed the first.
    m_backend->scriptOnce("POST", winBackPath, {.status = sendStatus, .body = "{}", .delayMs = 300});
    QVERIFY(doubleClick(send));
    QVERIFY(!send->isEnabled()); // idle while its request runs
    QVERIFY(child(d, "cancelButton")->isEnabled());
    if (sendStatus == 200) {
        QTRY_COMPARE(m_host->message(), QStringLiteral("Message sent successfully"));
        QTRY_VERIFY(!dialog());
        // One save and one send make two; a second click that got through would make three.
        QCOMPARE(requestsTo(winBackPath).size(), std::size_t(2));
        // The dialog is closed and may be deleted at this point, so the button pointers must not
        // be used any more. The code below is for the refused send, where the dialog stays open.
        return;
    }
    QTRY_COMPARE(m_host->message(), QStringLiteral("Error: Exception: Failed to win back customer"));
    QCOMPARE(requestsTo(winBackPath).size(), std::size_t(2));
    // A failed send can be tried again, once.
    QVERIFY(send->isEnabled());
    // The refused request used up its queued answer, so the retry needs its own. It brings the
    // total to three: the save, the refused send and the repeat.
    m_backend->scriptOnce("POST", winBackPath, {.body = "{}"});
    QVERIFY(click(send));
    QTRY_VERIFY(!dialog());
    QCOMPARE(requestsTo(winBackPath).size(), std::size_t(3));
}

QTEST_MAIN(TestFeedbackList)
#include "tst_feedback_list.moc"
