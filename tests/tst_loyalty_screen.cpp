// The loyalty dashboard against a loopback backend: the figures and rows of one load, the
// placeholders while none, pull-to-refresh on a short list, a long list built as it scrolls, and
// loads that fail or bring values of the wrong type, which change nothing.
#include "screens/loyalty/loyalty_manager_screen.h"
#include "screens/loyalty/stat_card.h"
#include "screens/loyalty/tier_chip.h"
#include "screens/loyalty/top_customer_card.h"

#include "core/env_file.h"
#include "outreach_test_helpers.h"
#include "services/auth_service.h"
#include "support/await.h"
#include "support/console_capture.h"
#include "ui/theme.h"
#include "widgets/refreshable_scroll_view.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

using namespace outreach;

namespace {

const std::string summaryPath = "/api/loyalty/admin/summary";
const std::string topPath = "/api/loyalty/admin/top-customers";
// Put in place by init(), expected back as the Bearer header in showsFiguresAndRows(), and
// searched for by cleanup() in what endCase() returns.
const QString token = QStringLiteral("tok-loyalty-5551");

// The figures are taken as Json, not as numbers or strings, so that a case can send a null, as
// placeholdersWhileLoading() does for the rate.
Json summary(Json members, Json redemptions, Json rate)
{
    return Json{{"total_members", std::move(members)}, {"total_redemptions", std::move(redemptions)},
        {"engagement_rate", std::move(rate)}};
}

// count top customers named prefix 0, prefix 1, and so on.
Json customersNamed(const std::string &prefix, int count)
{
    // Tiers repeat every four customers, so a row's tier follows from its number: 9999 % 4 is 3,
    // which is the "Silver" expected of the last row of 10000.
    const char *const tiers[] = {"Platinum", "Diamond", "Gold", "Silver"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        // Phone and points are worked out from the index, so each row's text tells which entry it
        // shows: entry 9999 has phone 9800009999 and 9999 points. The base is too large for 32
        // bits, hence the LL.
        list.push_back({{"name", prefix + ' ' + std::to_string(i)}, {"phone", std::to_string(9800000000LL + i)},
            {"points", i}, {"last_visit", "2024-03-05T18:30:00.000Z"}, {"tier", tiers[i % 4]}});
    }
    return list;
}

// Turns the wheel over the target, 20 pixels below its top edge. A positive angle is a turn away
// from the user, towards the top of the list; one usual notch is 120, so 300 is two and a half.
// sendEvent() delivers before it returns, so callers can check the effect at once.
void wheel(QWidget *target, int angleDeltaY)
{
    const QPointF pos(target->width() / 2.0, 20);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, angleDeltaY), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Opening the screen starts its first load, so a case scripts the backend or changes the token
// first and calls open() afterwards. The helpers then read the figures and rows back from the
// widgets themselves.
class TestLoyaltyScreen : public outreach::ScreenTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void showsFiguresAndRows();
    void placeholdersWhileLoading();
    void pullToRefreshOnShortList();
    void f5RefreshesAsSoonAsOpened();
    void failedLoadKeepsEarlierState_data();
    void failedLoadKeepsEarlierState();
    void noTokenSendsNothing();
    void manyTopCustomersBuiltAsTheyScrollIn();
    void screenshots();

private:
    QStringList figureValues() const;
    QList<TopCustomerCard *> rows() const;
    QStringList titlesInView() const;
    LoyaltyManagerScreen *open();

    // Turns null if the screen is destroyed, and the helpers then return empty lists instead of
    // touching a dead widget.
    QPointer<LoyaltyManagerScreen> m_screen;
};

// Qt Test runs this before each test function and again before each data row, so the rows of
// failedLoadKeepsEarlierState() do not share a case.
void TestLoyaltyScreen::init()
{
    startCase(token);
}

void TestLoyaltyScreen::cleanup()
{
    // Checked after each case, failed loads included, since an error path could print the token
    // just as well as a good one.
    QVERIFY2(!endCase().contains(token), "a token reached the console");
}

LoyaltyManagerScreen *TestLoyaltyScreen::open()
{
    m_screen = m_host->push(new LoyaltyManagerScreen);
    return m_screen;
}

// Gives each card as "label=value", in the order in which the cards are found under the screen.
// Callers rely on that order: 0 is the members, 1 the redemptions, 2 the engagement rate.
QStringList TestLoyaltyScreen::figureValues() const
{
    QStringList values;
    if (!m_screen)
        return values;
    for (StatCard *card : m_screen->findChildren<StatCard *>())
        values << card->label() + QLatin1Char('=') + card->value();
    return values;
}

QList<TopCustomerCard *> TestLoyaltyScreen::rows() const
{
    QList<TopCustomerCard *> visible;
    if (!m_screen)
        return visible;
    // Replaced rows linger until deleted later; only those in the list count.
    for (TopCustomerCard *card : m_screen->findChildren<TopCustomerCard *>()) {
        // isVisibleTo() asks whether the row would show if the screen did, so a row that is hidden
        // itself, or sits in a hidden parent, is left out whatever the state of the window.
        if (card->parentWidget() && card->isVisibleTo(m_screen))
            visible << card;
    }
    return visible;
}

// The titles of the rows that the list's view shows, top to bottom; each is also its label's accessible name.
QStringList TestLoyaltyScreen::titlesInView() const
{
    QStringList titles;
    // No screen or no list yet gives an empty result rather than a failure, so a QTRY_ check can
    // go on polling until rows appear.
    auto *list = m_screen ? m_screen->findChild<RefreshableScrollView *>() : nullptr;
    if (!list)
        return titles;
    QList<TopCustomerCard *> cards = rows();
    // Rows are found in child order, which need not be their order on screen, so they are sorted
    // by position first.
    std::sort(cards.begin(), cards.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    for (TopCustomerCard *card : cards) {
        // The row's rectangle is moved into viewport coordinates, and one that is partly in view
        // counts. A row 70 high at y -80 ends above 0 and is skipped; at y -30 it is kept.
        if (!QRect(card->mapTo(list->viewport(), QPoint(0, 0)), card->size()).intersects(list->viewport()->rect()))
            continue;
        auto *title = card->findChild<QLabel *>(QStringLiteral("customerTitleLabel"));
        // A label whose accessible name has drifted from its text yields a marker that matches no
        // expected title, so the caller's comparison fails.
        titles << (title->accessibleName() == title->text() ? title->text() : QStringLiteral("(name differs)"));
    }
    return titles;
}

void TestLoyaltyScreen::showsFiguresAndRows()
{
    // Zero members is a real figure and must show as "0", not as the "..." placeholder.
    m_backend->script("GET", summaryPath, answer(summary(0, 3, "42.5%")));
    // The three entries differ in what they lack: Asha has everything, Ravi has a null last visit
    // and a lower-case tier, Meera has neither a last visit nor a tier.
    m_backend->script("GET", topPath, answer(Json::parse(R"([
            {"name":"Asha","phone":"9845012345","points":820,"last_visit":"2024-03-05T18:30:00.000Z","tier":"Platinum"},
            {"name":"Ravi","phone":"9731198765","points":300,"last_visit":null,"tier":"gold"},
            {"name":"Meera","phone":"9900112233","points":120}
        ])")));
    open();
    QTRY_COMPARE(rows().size(), 3);
    QCOMPARE(figureValues(),
        (QStringList{
            QStringLiteral("Total Members=0"), QStringLiteral("Redemptions=3"), QStringLiteral("Engagement=42.5%")}));
    const QList<TopCustomerCard *> cards = rows();
    const auto texts = [](QWidget *card) {
        return card->findChild<QLabel *>(QStringLiteral("customerTitleLabel"))->text() + QLatin1Char('/')
            + card->findChild<QLabel *>(QStringLiteral("customerDetailsLabel"))->text();
    };
    // The day is shown as sent. 18:30 UTC is already 6 March at UTC+5:30, so a conversion to local
    // time would fail this on a machine set to that zone.
    QCOMPARE(texts(cards[0]), QStringLiteral("Asha (9845012345)/Points: 820 | Last Visit: 2024-03-05"));
    QCOMPARE(texts(cards[1]), QStringLiteral("Ravi (9731198765)/Points: 300 | Last Visit: N/A"));
    QCOMPARE(cards[0]->chip()->text(), QStringLiteral("Platinum"));
    QCOMPARE(cards[0]->chip()->chipColor(), QColor::fromRgba(0xFF9C27B0));
    QCOMPARE(cards[1]->chip()->chipColor(), QColor::fromRgba(0xFF9E9E9E)); // lower-case gold
    QCOMPARE(cards[2]->chip()->text(), QStringLiteral("—"));
    QVERIFY(!testsupport::labelsContaining(m_screen, QStringLiteral("Top Loyalty Customers")).isEmpty());
    // One load on opening: summary first, then the customers.
    const auto all = m_backend->requests();
    QCOMPARE(all.size(), std::size_t(2));
    QCOMPARE(all[0].path, summaryPath);
    QCOMPARE(all[1].path, topPath);
    QCOMPARE(all[0].header("Authorization").value_or(""), "Bearer " + token.toStdString());
}

void TestLoyaltyScreen::placeholdersWhileLoading()
{
    m_backend->script("GET", summaryPath, answer(summary(12, 1, nullptr), 200, 300));
    m_backend->script("GET", topPath, answer(Json::array()));
    open();
    // Compared once, with no wait: the placeholders stand only until the load ends, and a polling
    // check would let the event loop run in between.
    QCOMPARE(figureValues(),
        (QStringList{
            QStringLiteral("Total Members=..."), QStringLiteral("Redemptions=..."), QStringLiteral("Engagement=...")}));
    // The wait is on the members because the engagement rate reads "..." both before and after
    // this load and could not show that it had ended.
    QTRY_COMPARE(figureValues().value(0), QStringLiteral("Total Members=12"));
    // A null engagement rate stays a placeholder; an empty list shows the heading and no rows.
    QCOMPARE(figureValues().value(2), QStringLiteral("Engagement=..."));
    QCOMPARE(rows().size(), 0);
}

void TestLoyaltyScreen::pullToRefreshOnShortList()
{
    m_backend->script("GET", summaryPath, answer(summary(1, 0, "0%")));
    m_backend->script("GET", topPath, answer(Json::parse(R"([{"name":"A","phone":"1","points":1,"tier":"Gold"}])")));
    open();
    QTRY_COMPARE(rows().size(), 1);
    // Scripted only once the first load has ended, so that the new answers can go to nothing but
    // the refresh.
    m_backend->script("GET", summaryPath, answer(summary(2, 1, "50.0%"), 200, 300));
    m_backend->script("GET", topPath, answer(Json::parse(R"([{"name":"A","phone":"1","points":1,"tier":"Gold"},
                              {"name":"B","phone":"2","points":1,"tier":"Diamond"}])")));
    auto *list = m_screen->findChild<RefreshableScrollView *>();
    QVERIFY(list);
    wheel(list->viewport(), 300);
    QVERIFY(list->isRefreshing());
    wheel(list->viewport(), 600); // a second pull while it runs starts nothing
    QTRY_COMPARE(rows().size(), 2);
    QTRY_VERIFY(!list->isRefreshing());
    QCOMPARE(figureValues().value(1), QStringLiteral("Redemptions=1"));
    QCOMPARE(rows()[1]->chip()->chipColor(), QColor::fromRgba(0xFF00BCD4));
    // One request from opening and one from the first pull; had the second pull started a load,
    // there would be three.
    QCOMPARE(requestsTo(*m_backend, summaryPath).size(), std::size_t(2));
    QCOMPARE(requestsTo(*m_backend, topPath).size(), std::size_t(2));
}

// The screen takes the keyboard as it opens: F5 refreshes without a click into it first.
void TestLoyaltyScreen::f5RefreshesAsSoonAsOpened()
{
    // The page beneath had the keyboard, as the dashboard tile that opens the screen has.
    auto *opener = new QPushButton(QStringLiteral("Loyalty Program"), m_host->navigator->currentWidget());
    opener->show();
    // A child added to a page already on screen stays hidden until show(), and a hidden widget
    // cannot hold the focus, so the order of these two calls matters.
    opener->setFocus();
    m_backend->script("GET", summaryPath, answer(summary(1, 0, "0%")));
    m_backend->script("GET", topPath, answer(Json::parse(R"([{"name":"A","phone":"1","points":1,"tier":"Gold"}])")));
    open();
    QTRY_COMPARE(rows().size(), 1);
    QCOMPARE(requestsTo(*m_backend, summaryPath).size(), std::size_t(1));
    // As the keyboard sends it: to the window, which hands it to whatever has the focus.
    QTest::keyClick(m_host->window->windowHandle(), Qt::Key_F5);
    QTRY_COMPARE(requestsTo(*m_backend, summaryPath).size(), std::size_t(2));
    QTRY_COMPARE(requestsTo(*m_backend, topPath).size(), std::size_t(2));
}

void TestLoyaltyScreen::failedLoadKeepsEarlierState_data()
{
    QTest::addColumn<int>("summaryStatus");
    QTest::addColumn<QString>("summaryBody");
    // A body starting with "!" is no body but a status: "!500" makes the customers request answer
    // 500.
    QTest::addColumn<QString>("topBody");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("topRequests"); // on the failed refresh

    const QString good = QStringLiteral(R"({"total_members":5,"total_redemptions":6,"engagement_rate":"7%"})");
    // The body is a good one, so the status alone must fail the load, and the customers are then
    // not asked for at all.
    QTest::newRow("summary refused") << 500 << good << "[]"
                                     << "Failed to load loyalty data: Exception: Failed to fetch summary" << 0;
    QTest::newRow("customers refused") << 200 << good << "!500"
                                       << "Failed to load loyalty data: Exception: Failed to fetch top customers" << 1;
    // A rate of the wrong type does not keep the customers request from going out, so one is
    // expected here, unlike for a refused summary.
    QTest::newRow("rate as number") << 200 << R"({"engagement_rate":42.5})"
                                    << "[]"
                                    << "Failed to load loyalty data: TypeError: engagement_rate is double" << 1;
    // The first entry is a proper object; the single string after it is enough to fail the whole
    // load.
    QTest::newRow("customers not objects") << 200 << good << R"([{"name":"A"},"B"])"
                                           << "Failed to load loyalty data: TypeError: expected a list of objects" << 1;
}

void TestLoyaltyScreen::failedLoadKeepsEarlierState()
{
    QFETCH(int, summaryStatus);
    QFETCH(QString, summaryBody);
    QFETCH(QString, topBody);
    QFETCH(QString, message);
    QFETCH(int, topRequests);

    m_backend->script("GET", summaryPath, answer(summary(1, 2, "3%")));
    m_backend->script("GET", topPath, answer(Json::parse(R"([{"name":"Old","phone":"1","points":9,"tier":"Gold"}])")));
    open();
    QTRY_COMPARE(rows().size(), 1);

    // Drops the requests counted so far along with the scripts. Without that the first load's
    // customers request would be counted below, and "summary refused" would see 1 instead of 0.
    m_backend->clear();
    m_backend->script("GET", summaryPath, {.status = summaryStatus, .body = summaryBody.toStdString()});
    if (topBody.startsWith(QLatin1Char('!')))
        m_backend->script("GET", topPath, {.status = topBody.mid(1).toInt(), .body = "{}"});
    else
        m_backend->script("GET", topPath, {.body = topBody.toStdString()});
    MessageLog log(*m_host);
    // Awaiting the load itself means that it has ended when this returns, so the checks below need
    // no polling, and a figure that wrongly stayed unchanged for a moment cannot pass.
    testsupport::await(m_screen->loadLoyaltyData());
    QCOMPARE(log.seen().size(), 1);
    QVERIFY2(log.seen().first().startsWith(message), qPrintable(log.seen().first()));
    QCOMPARE(int(requestsTo(*m_backend, topPath).size()), topRequests);
    // Nothing of the failed load is shown, not even the summary that came in.
    QCOMPARE(figureValues(),
        (QStringList{
            QStringLiteral("Total Members=1"), QStringLiteral("Redemptions=2"), QStringLiteral("Engagement=3%")}));
    QCOMPARE(rows().size(), 1);
}

void TestLoyaltyScreen::noTokenSendsNothing()
{
    // Has to come before open(), since the load that opening starts is the one that must find no
    // token.
    AuthService::token.reset();
    open();
    QTRY_COMPARE(
        m_host->message(), QStringLiteral("Failed to load loyalty data: Exception: Authentication token missing."));
    QCOMPARE(m_backend->requestCount(), std::size_t(0));
    QCOMPARE(figureValues().value(0), QStringLiteral("Total Members=..."));
}

void TestLoyaltyScreen::manyTopCustomersBuiltAsTheyScrollIn()
{
    m_backend->script("GET", summaryPath, answer(summary(10000, 0, "1%")));
    m_backend->script("GET", topPath, answer(customersNamed("Asha", 10000)));
    open();
    QTRY_COMPARE(titlesInView().value(0), QStringLiteral("Asha 0 (9800000000)"));
    // Only the rows in view exist, however long the list.
    QVERIFY(m_screen->findChildren<TopCustomerCard *>().size() < 40);

    // The last row is reachable from the keyboard and shows its own texts.
    auto *list = m_screen->findChild<RefreshableScrollView *>();
    QTest::keyClick(list, Qt::Key_End);
    const QStringList atEnd = titlesInView();
    // value() with index -1 gives an empty string on an empty list, so a view without rows fails
    // the comparison instead of crashing the test as last() could.
    QCOMPARE(atEnd.value(atEnd.size() - 1), QStringLiteral("Asha 9999 (9800009999)"));
    auto *last = testsupport::labelsContaining(m_screen, QStringLiteral("Asha 9999 ")).value(0);
    QVERIFY(last);
    // Details and chip are looked up through the title's parent, so all three texts are known to
    // belong to the same row.
    QCOMPARE(last->parentWidget()->findChild<QLabel *>(QStringLiteral("customerDetailsLabel"))->text(),
        QStringLiteral("Points: 9999 | Last Visit: 2024-03-05"));
    QCOMPARE(last->parentWidget()->findChild<TierChip *>()->text(), QStringLiteral("Silver"));

    // A refresh replaces every row, a shorter list brings the view back to its new end.
    m_backend->script("GET", topPath, answer(customersNamed("Ravi", 5000)));
    // Only the customers are scripted anew; the summary answers again from its earlier script. The
    // view stood at row 9999, which no longer exists among 5000, so it has to move back to row
    // 4999.
    testsupport::await(m_screen->loadLoyaltyData());
    const QStringList titles = titlesInView();
    QVERIFY(!titles.isEmpty());
    QCOMPARE(titles.last(), QStringLiteral("Ravi 4999 (9800004999)"));
    for (const QString &title : titles)
        QVERIFY2(title.startsWith(QLatin1String("Ravi ")), qPrintable(title));
    // This counts every row widget under the screen, replaced ones still waiting for deletion
    // included, so a refresh must not pile them up either.
    QVERIFY(m_screen->findChildren<TopCustomerCard *>().size() < 40);
}

// Not a check: with VORNEX_LIST_SHOTS (a folder) set, saves the screen with many customers at its top
// and at its end in both themes, for a person to look at.
void TestLoyaltyScreen::screenshots()
{
    const QString shots = qEnvironmentVariable("VORNEX_LIST_SHOTS");
    if (shots.isEmpty())
        QSKIP("VORNEX_LIST_SHOTS not set");
    m_backend->script("GET", summaryPath, answer(summary(10000, 321, "42.5%")));
    m_backend->script("GET", topPath, answer(customersNamed("Asha", 10000)));
    m_host->window->resize(520, 760);
    open();
    QTRY_VERIFY(!titlesInView().isEmpty());
    auto *list = m_screen->findChild<RefreshableScrollView *>();
    for (const auto &[mode, name] : {std::pair(ThemeMode::Light, "light"), std::pair(ThemeMode::Dark, "dark")}) {
        Theme::apply(mode);
        // The first round leaves the list at its end, so the second has to go back to the top
        // before its first picture.
        QTest::keyClick(list, Qt::Key_Home);
        QTest::qWait(200);
        // save() returns false if the folder is missing or cannot be written, which fails the run
        // instead of leaving pictures out silently. The format follows from the .png ending.
        QVERIFY(m_host->window->grab().save(shots + QStringLiteral("/loyalty_top_%1.png").arg(QLatin1String(name))));
        QTest::keyClick(list, Qt::Key_End);
        QTest::qWait(200);
        QVERIFY(m_host->window->grab().save(shots + QStringLiteral("/loyalty_end_%1.png").arg(QLatin1String(name))));
    }
}

// Supplies main(). The test class is declared in a .cpp, so its generated meta-object code has to
// be included after it.
QTEST_MAIN(TestLoyaltyScreen)
#include "tst_loyalty_screen.moc"
