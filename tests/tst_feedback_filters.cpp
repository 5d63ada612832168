// Search and filters of the feedback screen driven as a user drives them, against a real loopback
// backend: typing (accents, several words, phones), chips and periods, the "N of M" line, the
// empty result, Ctrl+F and Escape, and filters that outlive reloads but not the screen.

#include "screens/feedback/feedback_list_screen.h"

#include "core/env_file.h"
#include "core/json.h"
#include "screens/feedback/feedback_card_list.h"
#include "services/auth_service.h"
#include "support/colour_sampling.h"
#include "support/loopback_backend.h"
#include "support/test_host.h"
#include "support/time_zone.h"
#include "support/widget_finders.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using testsupport::buttonByText;
using testsupport::LoopbackBackend;
using testsupport::ScriptedResponse;
using testsupport::TestHost;

namespace {

// Runs the feedback screen inside a real window against a scripted HTTP backend and checks which
// entries stay on show as filters change. Before a test or data row, init builds the backend, the
// environment, the login token and the window; openWith then scripts a reply, pushes the screen
// and waits for its cards. Input goes in as key, mouse and wheel events, and the outcome is read
// both from the cards and from the indices the screen reports, which have to agree. Filtering may
// finish after the input returns, so results are mostly awaited with the QTRY macros. Request
// counts show whether a step filtered the loaded list or fetched it again.
const std::string feedbackPath = "/api/feedback";
const std::string orderPath = "/api/orders/order-details";
// Serves twice: searchField finds the line edit by this text, and accessibleNames expects it as
// the field's accessible name.
const QString searchPlaceholder = QStringLiteral("Search name, phone, table or comment");

// created_at for a moment daysAgo local days before now, at a local hour (UTC written out).
std::string daysAgo(int days, int hour = 12)
{
    // Built as local time first, because the period filters are tested by local calendar day. In
    // Asia/Kolkata (UTC+5:30) hour 9 becomes 03:30Z on the same date, while an hour before 05:30
    // would be written with the previous UTC date.
    const QDateTime local(QDate::currentDate().addDays(-days), QTime(hour, 0), Qt::LocalTime);
    return local.toUTC().toString(Qt::ISODate).toStdString();
}

// Builds one feedback record as the backend would send it. The default for createdAt is evaluated
// at each call, so it uses the time zone in force then; 40 days back puts it outside the "30 days"
// period.
Json entry(const std::string &name, const std::string &phone, const std::string &table, const std::string &comment,
    int food = 5, int service = 5, const std::string &createdAt = daysAgo(40))
{
    Json e = Json::object();
    e["customer_name"] = name;
    e["customer_phone"] = phone;
    e["restaurant_name"] = "Spice Hub";
    e["table_number"] = table;
    e["comment"] = comment;
    e["created_at"] = createdAt;
    e["food_rating"] = food;
    e["service_rating"] = service;
    return e;
}

// Six guests; ratings and days chosen so that chips and periods each let a different set through.
Json guests()
{
    // Array order matters: tests expect cards in this order and address them by position, so José
    // is entry 4. Spellings and phone spacing differ on purpose for the typing rows, with "Crème"
    // against "creme" and "98765 43210" against "9123456789".
    Json list = Json::array();
    list.push_back(entry("Amélie Dubois", "98765 43210", "T4", "Crème brûlée was superb", 5, 5, daysAgo(0, 9)));
    // Stamped 13:00 today, which may still lie ahead when the tests run in the morning; the
    // "today" and "7 days" rows expect it all the same.
    list.push_back(entry("Asha Rao", "9123456789", "Patio 2", "Cold naan, slow service", 2, 3, daysAgo(0, 13)));
    list.push_back(entry("Zoë Fernandes", "9988776655", "T12", "Loved the creme caramel", 3, 5, daysAgo(3)));
    list.push_back(entry("Rahul Mehta", "9000011111", "T7", "Waiter forgot the drinks", 4, 2, daysAgo(10)));
    // Both ratings are 3, so this guest passes the two "≤ 3" chips but not "Needs attention", and
    // 29 days is just inside the "30 days" period.
    list.push_back(entry("José Álvarez", "9555512345", "T4", "Biryani too spicy", 3, 3, daysAgo(29)));
    list.push_back(entry("Meera Nair", "9444400000", "Patio 1", "Perfect evening", 5, 4, daysAgo(45)));
    return list;
}

ScriptedResponse answer(const Json &value, int delayMs = 0)
{
    return {.body = JsonText::encode(value).toStdString(), .delayMs = delayMs};
}

using Names = QStringList;

// Types text into widget key by key, as a keyboard with those letters would (QTest::keyClicks
// takes ASCII only).
void typeInto(QWidget *widget, const QString &text)
{
    // The event goes straight to the widget, so this works without keyboard focus and proves
    // nothing about where focus is; typeIntoWindow is for that.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// Qt Test runs the private slots in declaration order and pairs a slot with the one of the same
// name ending in _data. The helpers look widgets up afresh at each call instead of storing
// pointers, since a test may close the screen and open another.
class TestFeedbackFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void noFilterShowsEverything();
    void typing_data();
    void typing();
    void chipsAndPeriods_data();
    void chipsAndPeriods();
    void emptyResultAndClearFilters();
    void ctrlFAndEscape();
    void filtersSurviveReloads_data();
    void filtersSurviveReloads();
    void leavingDropsFilters();
    void longListStaysVirtual();
    void accessibleNames();
    void readableInBothThemes_data();
    void readableInBothThemes();

private:
    bool openWith(const Json &entries);
    // Null before a screen is pushed, after it is destroyed, or while it has no such child, so
    // waiting code can poll it.
    FeedbackCardList *list() const { return m_screen ? m_screen->findChild<FeedbackCardList *>() : nullptr; }
    QLineEdit *searchField() const { return testsupport::lineEditByName(m_screen, searchPlaceholder); }
    QAbstractButton *button(const QString &text) const { return buttonByText(m_screen, text); }
    QLabel *countLabel() const { return m_screen ? m_screen->findChild<QLabel *>(QStringLiteral("feedbackMatchCount")) : nullptr; }
    bool click(QAbstractButton *button);
    void typeIntoWindow(const QString &text);
    // The names on the cards shown, top to bottom (read from the screen's list).
    Names shownNames() const;
    // The names the screen says it shows (what an export takes).
    Names reportedNames() const;
    // True once cards and reported entries both equal names, in the same order. A hidden list also
    // gives no names, so an empty expectation would prove little; the tests check the no-match
    // page or the "Clear filters" button in that case.
    bool settledOn(const Names &names) const;

    // Declared before the host so that the host, and with it the screen that sends requests, is
    // destroyed first.
    std::unique_ptr<LoopbackBackend> m_backend;
    std::unique_ptr<TestHost> m_host;
    // Turns null by itself when the screen is deleted, which leavingDropsFilters waits for and the
    // helpers test before use.
    QPointer<FeedbackListScreen> m_screen;
};

void TestFeedbackFilters::initTestCase()
{
    // Has to come before any entry is built, because daysAgo turns local hours into UTC. A fixed
    // zone makes the day boundaries the same on every machine.
    QVERIFY(testsupport::useTimeZone("Asia/Kolkata"));
    Theme::apply(ThemeMode::Light);
}

void TestFeedbackFilters::init()
{
    // The backend comes first because its base URL goes into the environment entries, and both
    // must be ready before openWith pushes a screen that fetches.
    m_backend = std::make_unique<LoopbackBackend>();
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}});
    // Static state that outlives a test, which is why cleanup resets it.
    AuthService::token = QStringLiteral("t0k");
    m_host = std::make_unique<TestHost>();
    // Tall enough that the six guests' cards all stand in view at once.
    m_host->window->resize(900, 1900);
    // A page beneath the feedback screen gives the navigator something to return to:
    // leavingDropsFilters pops down to it, and ctrlFAndEscape would find it on top if Escape
    // closed the screen.
    auto *base = new QWidget;
    base->setObjectName(QStringLiteral("basePage"));
    m_host->push(base);
}

void TestFeedbackFilters::cleanup()
{
    // The host goes before the backend that its screen fetches from. Qt Test calls cleanup after a
    // failed check too, so the next row starts afresh.
    m_host.reset();
    m_backend.reset();
    AuthService::token.reset();
}

bool TestFeedbackFilters::openWith(const Json &entries)
{
    // The reply has to be scripted before the push, because opening the screen triggers the fetch.
    m_backend->script("GET", feedbackPath, answer(entries));
    m_screen = m_host->push(new FeedbackListScreen);
    // Waits up to 20 seconds for a visible list with at least one entry. An empty array would
    // therefore run into the timeout and return false, so this helper suits non-empty lists only.
    return QTest::qWaitFor([this] { return list() && list()->isVisible() && list()->entryCount() > 0; }, 20000);
}

bool TestFeedbackFilters::click(QAbstractButton *button)
{
    // A missing, hidden or disabled button gives false, so the QVERIFY around the call fails at
    // the click itself and not at some later check.
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return true;
}

void TestFeedbackFilters::typeIntoWindow(const QString &text)
{
    // Through the window, so that the keys go wherever the keyboard is.
    QWindow *window = m_host->window->windowHandle();
    // Meant for plain ASCII text; accented letters need typeInto.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

Names TestFeedbackFilters::shownNames() const
{
    // Returns no names while the list is hidden, as it is when nothing matches, so cards left over
    // from before are not counted as shown.
    Names names;
    if (!list() || !list()->isVisible())
        return names;
    // Every card built is in list order; the first few are enough to see which entries stand.
    for (int index : list()->builtIndices()) {
        // Indices are positions in the full loaded array, not rows on screen. The name is the part
        // of the title before " ("; a card without a title label yields "<no title>", which fails
        // the comparison instead of crashing.
        const auto *title = list()->itemWidget(index)->findChild<QLabel *>(QStringLiteral("titleLabel"));
        names << (title ? title->text().section(QStringLiteral(" ("), 0, 0) : QStringLiteral("<no title>"));
    }
    return names;
}

Names TestFeedbackFilters::reportedNames() const
{
    Names names;
    const Json *entries = m_screen ? m_screen->loadedEntries() : nullptr;
    if (!entries)
        return names;
    // These indices also point into the unfiltered array: with only José on show the list is {4},
    // and entry 4 supplies the name.
    for (int index : m_screen->shownEntryIndices())
        names << QString::fromStdString((*entries)[std::size_t(index)]["customer_name"].get<std::string>());
    return names;
}

bool TestFeedbackFilters::settledOn(const Names &names) const
{
    return shownNames() == names && reportedNames() == names;
}

// ---------------------------------------------------------------------------------------------

void TestFeedbackFilters::noFilterShowsEverything()
{
    QVERIFY(openWith(guests()));
    const Names all = {QStringLiteral("Amélie Dubois"), QStringLiteral("Asha Rao"), QStringLiteral("Zoë Fernandes"),
        QStringLiteral("Rahul Mehta"), QStringLiteral("José Álvarez"), QStringLiteral("Meera Nair")};
    // Expects the order in which the backend sent the entries.
    QTRY_VERIFY(settledOn(all));
    QVERIFY(searchField() && searchField()->isVisible());
    QVERIFY(searchField()->text().isEmpty());
    // "All" is the period chosen; no chip is on; no count while nothing narrows the list.
    QVERIFY(button(QStringLiteral("All"))->isChecked());
    for (const QString &chip : {QStringLiteral("Needs attention"), QStringLiteral("Food ≤ 3"), QStringLiteral("Service ≤ 3"),
             QStringLiteral("Today"), QStringLiteral("7 days"), QStringLiteral("30 days")})
        QVERIFY2(button(chip) && !button(chip)->isChecked(), qPrintable(chip));
    QVERIFY(!countLabel()->isVisible());
    // One request in total: opening the screen fetches the list once.
    QCOMPARE(m_backend->requests().size(), std::size_t(1));
}

void TestFeedbackFilters::typing_data()
{
    // An empty expected list stands for the no-match page, and an empty count means that the count
    // line must be hidden.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Names>("expected");
    QTest::addColumn<QString>("count");
    QTest::newRow("accent typed finds both spellings")
        << QStringLiteral("crème") << Names{QStringLiteral("Amélie Dubois"), QStringLiteral("Zoë Fernandes")}
        << QStringLiteral("2 of 6");
    QTest::newRow("no accent typed, accents stored")
        << QStringLiteral("jose alvarez") << Names{QStringLiteral("José Álvarez")} << QStringLiteral("1 of 6");
    QTest::newRow("upper case") << QStringLiteral("ASHA") << Names{QStringLiteral("Asha Rao")} << QStringLiteral("1 of 6");
    // Words may match in different fields and in any order: "patio" in the table, "naan" in the
    // comment, "asha" in the name. Meera also sits at a Patio table but lacks the other two words.
    QTest::newRow("words in several fields") << QStringLiteral("patio naan asha") << Names{QStringLiteral("Asha Rao")}
                                             << QStringLiteral("1 of 6");
    // All words have to match, so finding "asha" alone is not enough.
    QTest::newRow("one word missing") << QStringLiteral("asha pizza") << Names{} << QStringLiteral("0 of 6");
    QTest::newRow("phone without its space") << QStringLiteral("9876543210") << Names{QStringLiteral("Amélie Dubois")}
                                             << QStringLiteral("1 of 6");
    // The stored number has no space, yet both typed halves occur in it: 91234 and 56789 in
    // 9123456789.
    QTest::newRow("phone with a space it lacks")
        << QStringLiteral("91234 56789") << Names{QStringLiteral("Asha Rao")} << QStringLiteral("1 of 6");
    // Matching ignores case, and T12 and T7 stay out because neither contains "t4".
    QTest::newRow("table") << QStringLiteral("t4") << Names{QStringLiteral("Amélie Dubois"), QStringLiteral("José Álvarez")}
                           << QStringLiteral("2 of 6");
    // Blank input counts as no filter: all six stay and the count line stays hidden.
    QTest::newRow("spaces only narrow nothing")
        << QStringLiteral("   ")
        << Names{QStringLiteral("Amélie Dubois"), QStringLiteral("Asha Rao"), QStringLiteral("Zoë Fernandes"),
               QStringLiteral("Rahul Mehta"), QStringLiteral("José Álvarez"), QStringLiteral("Meera Nair")}
        << QString();
}

void TestFeedbackFilters::typing()
{
    QFETCH(QString, typed);
    QFETCH(Names, expected);
    QFETCH(QString, count);
    QVERIFY(openWith(guests()));
    typeInto(searchField(), typed);
    // Confirms that the accented letters reached the field unchanged before any result is judged.
    QCOMPARE(searchField()->text(), typed);
    if (expected.isEmpty()) {
        QTRY_VERIFY(m_screen->findChild<QWidget *>(QStringLiteral("feedbackNoMatchPage"))->isVisible());
        QVERIFY(m_screen->shownEntryIndices().empty());
    } else {
        // On failure the message lists the names that were on the cards.
        QTRY_VERIFY2(settledOn(expected), qPrintable(shownNames().join(QStringLiteral(", "))));
    }
    QCOMPARE(countLabel()->isVisible(), !count.isEmpty());
    if (!count.isEmpty())
        QCOMPARE(countLabel()->text(), count);
    // Typing looks at the list already loaded: nothing is fetched again.
    QCOMPARE(m_backend->requests().size(), std::size_t(1));
}

void TestFeedbackFilters::chipsAndPeriods_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Names>("expected");
    const QString amelie = QStringLiteral("Amélie Dubois"), asha = QStringLiteral("Asha Rao"),
                  zoe = QStringLiteral("Zoë Fernandes"), rahul = QStringLiteral("Rahul Mehta"),
                  jose = QStringLiteral("José Álvarez"), meera = QStringLiteral("Meera Nair");
    // Pins the threshold: Asha (2 and 3) and Rahul (4 and 2) have a rating of 2, while Zoë and
    // José, whose lowest is 3, stay out.
    QTest::newRow("needs attention") << QStringList{QStringLiteral("Needs attention")} << QString() << Names{asha, rahul};
    QTest::newRow("food at most 3") << QStringList{QStringLiteral("Food ≤ 3")} << QString() << Names{asha, zoe, jose};
    QTest::newRow("service at most 3") << QStringList{QStringLiteral("Service ≤ 3")} << QString()
                                       << Names{asha, rahul, jose};
    // Chips combine as "and": Zoë passes on food (3) but has service 5, and Rahul passes on
    // service (2) but has food 4.
    QTest::newRow("both rating chips") << QStringList{QStringLiteral("Food ≤ 3"), QStringLiteral("Service ≤ 3")}
                                       << QString() << Names{asha, jose};
    // Had the second click left "Food ≤ 3" on, Rahul with food 4 would be missing here.
    QTest::newRow("chip clicked twice is off again")
        << QStringList{QStringLiteral("Food ≤ 3"), QStringLiteral("Food ≤ 3"), QStringLiteral("Needs attention")}
        << QString() << Names{asha, rahul};
    QTest::newRow("today") << QStringList{QStringLiteral("Today")} << QString() << Names{amelie, asha};
    // Zoë at 3 days is in, Rahul at 10 days is out.
    QTest::newRow("7 days") << QStringList{QStringLiteral("7 days")} << QString() << Names{amelie, asha, zoe};
    QTest::newRow("30 days") << QStringList{QStringLiteral("30 days")} << QString()
                             << Names{amelie, asha, zoe, rahul, jose};
    // Periods replace one another, unlike the rating chips, so "All" lifts "Today" and brings back
    // even Meera's entry of 45 days ago.
    QTest::newRow("period changed back to all")
        << QStringList{QStringLiteral("Today"), QStringLiteral("All")} << QString()
        << Names{amelie, asha, zoe, rahul, jose, meera};
    // The chip and the period leave Asha, Zoë and José; "t4" then leaves José. Amélie also has
    // table T4, but her food rating is 5.
    QTest::newRow("chip, period and words") << QStringList{QStringLiteral("Food ≤ 3"), QStringLiteral("30 days")}
                                            << QStringLiteral("t4") << Names{jose};
    // The chip leaves Asha and Rahul, the word would leave Amélie and Zoë, and no guest is in both
    // sets.
    QTest::newRow("chip and words that exclude each other")
        << QStringList{QStringLiteral("Needs attention")} << QStringLiteral("creme") << Names{};
}

void TestFeedbackFilters::chipsAndPeriods()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, typed);
    QFETCH(Names, expected);
    QVERIFY(openWith(guests()));
    // Clicks run in the order given, which matters for rows that toggle a chip or switch the
    // period.
    for (const QString &text : clicks)
        QVERIFY2(click(button(text)), qPrintable(text));
    typeInto(searchField(), typed);
    if (expected.isEmpty()) {
        QTRY_VERIFY(button(QStringLiteral("Clear filters")) && button(QStringLiteral("Clear filters"))->isVisible());
        QCOMPARE(countLabel()->text(), QStringLiteral("0 of 6"));
    } else if (expected.size() == 6) {
        // Six names means that nothing is narrowed, so the count line must be gone instead of
        // reading "6 of 6".
        QTRY_VERIFY(settledOn(expected));
        QVERIFY(!countLabel()->isVisible());
    } else {
        QTRY_VERIFY2(settledOn(expected), qPrintable(shownNames().join(QStringLiteral(", "))));
        QCOMPARE(countLabel()->text(), QStringLiteral("%1 of 6").arg(expected.size()));
        QVERIFY(countLabel()->isVisible());
    }
}

void TestFeedbackFilters::emptyResultAndClearFilters()
{
    QVERIFY(openWith(guests()));
    QVERIFY(click(button(QStringLiteral("Needs attention"))));
    QVERIFY(click(button(QStringLiteral("Today"))));
    // The chip and the period alone would still leave Asha; this word matches nobody and empties
    // the result.
    typeInto(searchField(), QStringLiteral("zzz"));
    QTRY_VERIFY(testsupport::findByText<QLabel>(m_screen, QStringLiteral("No feedback matches"))
        && testsupport::findByText<QLabel>(m_screen, QStringLiteral("No feedback matches"))->isVisible());
    QVERIFY(!list()->isVisible());
    QCOMPARE(countLabel()->text(), QStringLiteral("0 of 6"));
    // The search and chips stay in view, so that one of them can be undone by hand too.
    QVERIFY(searchField()->isVisible());

    // One click has to undo all three kinds of filter: the word, the chip and the period.
    QVERIFY(click(button(QStringLiteral("Clear filters"))));
    QTRY_COMPARE(shownNames().size(), 6);
    QCOMPARE(reportedNames().size(), 6);
    QVERIFY(searchField()->text().isEmpty());
    QVERIFY(!button(QStringLiteral("Needs attention"))->isChecked());
    QVERIFY(!button(QStringLiteral("Today"))->isChecked());
    QVERIFY(button(QStringLiteral("All"))->isChecked());
    QVERIFY(!countLabel()->isVisible());
    QCOMPARE(m_backend->requests().size(), std::size_t(1));
}

void TestFeedbackFilters::ctrlFAndEscape()
{
    QVERIFY(openWith(guests()));
    // Start from a card's button, far from the search field.
    QAbstractButton *order = list()->itemWidget(2)->findChild<QPushButton *>(QStringLiteral("orderDetailsButton"));
    QVERIFY(order);
    // Puts the keyboard on Zoë's card. If Ctrl+F failed to move it, the letters typed next would
    // go to this button and the search field would stay empty.
    order->setFocus(Qt::TabFocusReason);
    QWindow *window = m_host->window->windowHandle();
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    typeIntoWindow(QStringLiteral("rahul"));
    QCOMPARE(searchField()->text(), QStringLiteral("rahul"));
    QTRY_VERIFY(settledOn({QStringLiteral("Rahul Mehta")}));

    // Ctrl+F again selects what was typed, so that new typing replaces it.
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    typeIntoWindow(QStringLiteral("asha"));
    // Without the selection the field would read "rahulasha".
    QCOMPARE(searchField()->text(), QStringLiteral("asha"));
    QTRY_VERIFY(settledOn({QStringLiteral("Asha Rao")}));

    // The first Escape empties the search and keeps the screen open.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(searchField()->text().isEmpty());
    QTRY_COMPARE(shownNames().size(), 6);
    QVERIFY(!countLabel()->isVisible());
    // With nothing left to clear, Escape leaves the screen where it is.
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(m_host->navigator->top(), static_cast<QWidget *>(m_screen.data()));
}

void TestFeedbackFilters::filtersSurviveReloads_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("F5") << QStringLiteral("F5");
    QTest::newRow("pull down past the top") << QStringLiteral("pull");
    QTest::newRow("order details open") << QStringLiteral("order");
}

void TestFeedbackFilters::filtersSurviveReloads()
{
    QFETCH(QString, how);
    QVERIFY(openWith(guests()));
    QVERIFY(click(button(QStringLiteral("Food ≤ 3"))));
    typeInto(searchField(), QStringLiteral("t4"));
    QTRY_VERIFY(settledOn({QStringLiteral("José Álvarez")}));

    // Newer feedback has come in by the time the list is fetched again; one of it matches.
    Json newer = guests();
    newer.insert(newer.begin(), entry("Kiran Shah", "9333300000", "T4", "Dal was cold", 1, 4, daysAgo(0)));
    newer.insert(newer.begin(), entry("Priya Iyer", "9222200000", "T4", "Lovely", 5, 5, daysAgo(0)));
    // The delay keeps the reload under way for a while, so the checks below have to wait for the
    // new entries.
    m_backend->script("GET", feedbackPath, answer(newer, 300));
    if (how == QLatin1String("F5")) {
        QTest::keyClick(m_host->window->windowHandle(), Qt::Key_F5);
    } else if (how == QLatin1String("pull")) {
        QWidget *viewport = list()->viewport();
        const QPointF at(viewport->width() / 2.0, 20);
        for (int i = 0; i < 3; ++i) {
            // A positive angle delta scrolls up. With one card left the list is already at its
            // top, so the three steps pull beyond it.
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(0, 40), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
        }
    } else {
        // The order reply must be scripted before the click that asks for it.
        m_backend->script("GET", orderPath,
            answer(Json::parse(R"({"items":[],"payment_type":"Cash","grand_total":10})")));
        QAbstractButton *order
            = list()->itemWidget(4)->findChild<QPushButton *>(QStringLiteral("orderDetailsButton"));
        QVERIFY(click(order));
    }
    // Expects two list fetches, the opening one and the reload. Opening an order adds a request of
    // its own, which is taken off: 3 - 1 = 2. The subtraction cannot wrap, as openWith has already
    // caused one request.
    QTRY_COMPARE(m_backend->requests().size() - (how == QLatin1String("order") ? 1 : 0), std::size_t(2));
    // Kiran (T4, food 1) passes both filters; Priya (T4, food 5) fails the chip.
    const Names kept = {QStringLiteral("Kiran Shah"), QStringLiteral("José Álvarez")};
    QTRY_VERIFY2(settledOn(kept), qPrintable(shownNames().join(QStringLiteral(", "))));
    QCOMPARE(searchField()->text(), QStringLiteral("t4"));
    QVERIFY(button(QStringLiteral("Food ≤ 3"))->isChecked());
    QCOMPARE(countLabel()->text(), QStringLiteral("2 of 8"));
    // Filtering hides entries but does not drop them: all eight stay loaded while two are shown.
    QCOMPARE(m_screen->loadedEntries()->size(), std::size_t(8));
}

void TestFeedbackFilters::leavingDropsFilters()
{
    QVERIFY(openWith(guests()));
    QVERIFY(click(button(QStringLiteral("Service ≤ 3"))));
    typeInto(searchField(), QStringLiteral("asha"));
    QTRY_VERIFY(settledOn({QStringLiteral("Asha Rao")}));

    QVERIFY(m_host->navigator->pop());
    // The screen may be deleted only when the event loop runs again, so wait for the pointer to
    // clear before opening a new one.
    QTRY_VERIFY(!m_screen);
    QVERIFY(openWith(guests()));
    QTRY_COMPARE(shownNames().size(), 6);
    QVERIFY(searchField()->text().isEmpty());
    QVERIFY(!button(QStringLiteral("Service ≤ 3"))->isChecked());
    QVERIFY(!countLabel()->isVisible());
}

void TestFeedbackFilters::longListStaysVirtual()
{
    Json many = Json::array();
    for (int i = 0; i < 10'000; ++i) {
        // Tables cycle through T1 to T24, so "t4" matches T4 alone; T14 and T24 do not contain it.
        many.push_back(entry(QStringLiteral("Guest %1").arg(i).toStdString(),
            QStringLiteral("98765 %1").arg(10000 + i).toStdString(), QStringLiteral("T%1").arg(1 + i % 24).toStdString(),
            i % 2 ? "Crème brûlée" : "Dosa", 1 + i % 5, 5));
    }
    QVERIFY(openWith(many));
    typeInto(searchField(), QStringLiteral("creme t4"));
    // Guests 3, 27, 51...: the odd ones wrote "Crème", and table T4 is every 24th from guest 3.
    QTRY_COMPARE(countLabel()->text(), QStringLiteral("417 of 10000"));
    // Indices 3, 27, 51 and so on up to 9987 are 3 + 24k for k from 0 to 416, which makes 417.
    QCOMPARE(m_screen->shownEntryIndices().size(), std::size_t(417));
    // Only the cards in and near the view exist, for the entries shown.
    QVERIFY(list()->builtIndices().size() < 30);
    // Works because built indices are positions in the full array; row numbers within the filtered
    // list would not all leave 3.
    for (int index : list()->builtIndices())
        QCOMPARE(index % 24, 3);
    list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
    // After the jump to the end the last card built has to belong to the last match, entry 9987,
    // with the number of cards still small.
    QTRY_VERIFY(list()->builtIndices().size() < 30 && list()->builtIndices().back() == m_screen->shownEntryIndices().back());
}

void TestFeedbackFilters::accessibleNames()
{
    QVERIFY(openWith(guests()));
    // A filter has to be active, because the count line is hidden without one.
    typeInto(searchField(), QStringLiteral("asha"));
    QTRY_COMPARE(countLabel()->text(), QStringLiteral("1 of 6"));
    QList<QPair<QAccessible::Role, QString>> expected = {{QAccessible::EditableText, searchPlaceholder},
        {QAccessible::StaticText, QStringLiteral("1 of 6")}};
    for (const QString &chip : {QStringLiteral("Needs attention"), QStringLiteral("Food ≤ 3"), QStringLiteral("Service ≤ 3"),
             QStringLiteral("Today"), QStringLiteral("7 days"), QStringLiteral("30 days"), QStringLiteral("All")})
        expected.append({QAccessible::Button, chip});
    QWidget *bar = m_screen->findChild<QWidget *>(QStringLiteral("feedbackFilterBar"));
    QList<QPair<QAccessible::Role, QString>> found;
    // A std::function, since the lambda calls itself for the children. It visits a node before its
    // children and collects role and name pairs.
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        if (!node)
            return;
        // A toggling chip is a button that screen readers announce as checkable.
        const QAccessible::Role role = node->role() == QAccessible::CheckBox ? QAccessible::Button : node->role();
        // Plain buttons are skipped together with their children. A chip that does not report
        // itself as checkable is left out as well, and then fails the check below.
        if (role == QAccessible::Button && !node->state().checkable)
            return;
        found.append({role, node->text(QAccessible::Name)});
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    // If the bar is not found, the walk starts from null and collects nothing, so the first
    // expected item fails.
    walk(QAccessible::queryAccessibleInterface(bar));
    // Tests containment only, so further elements in the bar do no harm.
    for (const auto &item : expected)
        QVERIFY2(found.contains(item), qPrintable(item.second));
}

void TestFeedbackFilters::readableInBothThemes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("emptyResult");
    QTest::newRow("light, filtered") << false << false;
    QTest::newRow("light, nothing matches") << false << true;
    QTest::newRow("dark, filtered") << true << false;
    QTest::newRow("dark, nothing matches") << true << true;
}

void TestFeedbackFilters::readableInBothThemes()
{
    QFETCH(bool, dark);
    QFETCH(bool, emptyResult);
    // Applied before openWith, so the screen is built under the theme being tested.
    Theme::apply(dark ? ThemeMode::Dark : ThemeMode::Light);
    m_host->window->resize(900, 700);
    QVERIFY(openWith(guests()));
    QVERIFY(click(button(QStringLiteral("Food ≤ 3"))));
    QVERIFY(click(button(QStringLiteral("30 days"))));
    // The chip and the period leave Asha, Zoë and José; "t4" narrows that to José, "pizza" to
    // nobody.
    typeInto(searchField(), emptyResult ? QStringLiteral("pizza") : QStringLiteral("t4"));
    QTRY_COMPARE(countLabel()->text(), emptyResult ? QStringLiteral("0 of 6") : QStringLiteral("1 of 6"));
    // The picture is taken only once, so the screen has to come to rest first.
    TestHost::settle();

    // Every text of the bar and of the empty result stands out from what it is drawn on.
    QList<QWidget *> texts = {countLabel(), button(QStringLiteral("Food ≤ 3")), button(QStringLiteral("30 days")),
        button(QStringLiteral("Needs attention")), button(QStringLiteral("All"))};
    if (emptyResult) {
        texts << testsupport::findByText<QLabel>(m_screen, QStringLiteral("No feedback matches"))
              << button(QStringLiteral("Clear filters"));
    }
    const QImage image = testsupport::renderAt(m_screen);
    for (QWidget *text : texts) {
        QVERIFY(text && text->isVisible());
        const QRect region(text->mapTo(m_screen.data(), QPoint(0, 0)), text->size());
        // Trims 3 pixels from each side to keep borders and whatever lies around the widget out of
        // the colour samples.
        const QRect inside = region.adjusted(3, 3, -3, -3);
        // The most frequent colour is taken as the background, since letters cover less area, and
        // the colour furthest from it as the ink.
        const QColor background = testsupport::dominantColour(image, inside);
        const QColor ink = testsupport::mostDistinctColour(image, inside, background);
        QVERIFY2(testsupport::contrastRatio(ink, background) >= 4.5,
            qPrintable(text->objectName() + QStringLiteral(": ") + ink.name() + QStringLiteral(" on ") + background.name()));
    }
    // A chip that is on looks different from one that is off.
    const auto backgroundOf = [&](const QString &chip) {
        QWidget *w = button(chip);
        const QRect region(w->mapTo(m_screen.data(), QPoint(0, 0)), w->size());
        return testsupport::dominantColour(image, region.adjusted(3, 3, -3, -3));
    };
    // Both chips come from the same image and theme, and only "Food ≤ 3" was clicked, so the
    // difference has to come from being on.
    QVERIFY(backgroundOf(QStringLiteral("Food ≤ 3")) != backgroundOf(QStringLiteral("Service ≤ 3")));

    // Set VORNEX_LOOK_DIR to keep the rendered screen for a look by eye.
    if (const QString dir = qEnvironmentVariable("VORNEX_LOOK_DIR"); !dir.isEmpty()) {
        // Theme and state are part of the name, so the four rows write four separate files.
        image.save(dir + QStringLiteral("/feedback-filters-%1-%2.png")
                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                 emptyResult ? QStringLiteral("empty") : QStringLiteral("filtered")));
    }
    Theme::apply(ThemeMode::Light);
}

// Creates the application object and runs the slots. The class has Q_OBJECT inside a .cpp file, so
// its moc output has to be included here, after the class.
QTEST_MAIN(TestFeedbackFilters)
#include "tst_feedback_filters.moc"
