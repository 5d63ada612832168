// Decoding a large feedback list and showing its first cards. The list builds cards only for the
// viewport, so the time to the first painted cards should not follow the number of entries, and
// the memory it keeps should not follow the number of entries scrolled past.
//
// ctest runs each benchmark once (VORNEX_BENCH_ONCE); run the executable directly for figures.

#include "core/http.h"
#include "core/json.h"
#include "screens/feedback/feedback_card_list.h"
#include "screens/feedback/feedback_list_screen.h"
#include "services/api_service.h"
#include "support/process_memory.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

QString feedbackText(int count)
{
    Json entries = Json::array();
    for (int i = 0; i < count; ++i) {
        Json e = Json::object();
        e["id"] = i;
        // Built through QString: GCC 12 warns falsely (-Wrestrict) on a literal + std::string at -O2.
        e["customer_name"] = QStringLiteral("Guest %1").arg(i).toStdString();
        e["customer_phone"] = QStringLiteral("98765%1").arg(10000 + i).toStdString();
        e["restaurant_name"] = "Spice Hub";
        e["table_number"] = QStringLiteral("T%1").arg(1 + i % 24).toStdString();
        e["comment"] = "The paneer was lovely but the service was a little slow tonight.";
        e["created_at"] = "2024-03-05T14:30:00.123456Z";
        e["food_rating"] = 1 + i % 5;
        e["service_rating"] = 1 + (i / 5) % 5;
        entries.push_back(std::move(e));
    }
    return QString::fromUtf8(JsonText::encode(entries));
}

// Notes when a feedback card has been painted.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("feedbackCard"))
            painted = true;
        return false;
    }
};

} // namespace

class BenchFeedbackList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void decode_data();
    void decode();
    void showFirstCards_data();
    void showFirstCards();
    void decodeAndShow_data();
    void decodeAndShow();
    void scrollPastEntries();
    void showFilterResult_data();
    void showFilterResult();

private:
    // Shows entries in a fresh list and returns once its first cards are painted.
    bool show(std::shared_ptr<const Json> entries);

    std::unique_ptr<QWidget> m_window;
    PaintWatch m_watch;
};

void BenchFeedbackList::initTestCase()
{
    Theme::apply(ThemeMode::Light);
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    qApp->installEventFilter(&m_watch);
}

void BenchFeedbackList::cleanupTestCase()
{
    qApp->removeEventFilter(&m_watch);
    m_window.reset();
}

bool BenchFeedbackList::show(std::shared_ptr<const Json> entries)
{
    m_watch.painted = false;
    FeedbackCardList list(m_window.get());
    list.setGeometry(m_window->rect());
    list.setEntries(std::move(entries));
    list.show();
    QElapsedTimer guard;
    guard.start();
    while (!m_watch.painted && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // However many entries, only the cards in and near the viewport exist.
    const auto cards = list.findChildren<QWidget *>(QStringLiteral("feedbackCard")).size();
    return m_watch.painted && cards > 0 && cards < 60;
}

void BenchFeedbackList::decode_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("100") << 100;
    QTest::newRow("10000") << 10000;
    // The figure; too slow for the sanitizer builds that run each benchmark once.
    if (!qEnvironmentVariableIsSet("VORNEX_BENCH_ONCE"))
        QTest::newRow("100000") << 100000;
}

void BenchFeedbackList::decode()
{
    QFETCH(int, count);
    const QString text = feedbackText(count);
    std::size_t decoded = 0;
    QBENCHMARK
    {
        decoded = JsonText::parse(text).size();
    }
    QCOMPARE(decoded, std::size_t(count));
}

void BenchFeedbackList::showFirstCards_data()
{
    decode_data();
}

void BenchFeedbackList::showFirstCards()
{
    QFETCH(int, count);
    const auto entries = std::make_shared<const Json>(JsonText::parse(feedbackText(count)));
    bool shown = false;
    QBENCHMARK
    {
        shown = show(entries);
    }
    QVERIFY(shown);
}

void BenchFeedbackList::decodeAndShow_data()
{
    decode_data();
}

void BenchFeedbackList::decodeAndShow()
{
    QFETCH(int, count);
    // From the answer's bytes, decoded as the feedback request decodes them.
    Http::Response answer;
    answer.status = 200;
    answer.contentType = "application/json; charset=utf-8";
    answer.body = feedbackText(count).toUtf8();
    bool shown = false;
    QBENCHMARK
    {
        shown = show(std::make_shared<const Json>(ApiService::decodeList(answer, true)));
    }
    QVERIFY(shown);
}

void BenchFeedbackList::scrollPastEntries()
{
    // Through 100,000 entries as a dragged scroll bar goes, a few pages read at each stop: what
    // the list keeps for entries it has shown and left behind must stay out of its memory. Run
    // once (ctest, sanitizer builds), a shorter list and fewer stops.
    const bool once = qEnvironmentVariableIsSet("VORNEX_BENCH_ONCE");
    const int count = once ? 10000 : 100000;
    const int stops = once ? 30 : 300;
    FeedbackCardList list(m_window.get());
    list.setGeometry(m_window->rect());
    list.setEntries(std::make_shared<const Json>(JsonText::parse(feedbackText(count))));
    list.show();
    QScrollBar *bar = list.verticalScrollBar();
    std::size_t mostBuilt = 0;
    long long residentAtTenth = -1;
    for (int stop = 1; stop <= stops; ++stop) {
        bar->setValue(int(qint64(bar->maximum()) * stop / stops));
        for (int page = 0; page < 3; ++page) {
            // As the event loop would: paint, and delete the cards let go of.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            mostBuilt = std::max(mostBuilt, list.builtIndices().size());
            bar->setValue(bar->value() + bar->pageStep());
        }
        if (stop == stops / 10)
            residentAtTenth = testsupport::processMemoryKb("VmRSS");
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // It reached the last entry with a bounded number of card widgets.
    const std::vector<int> built = list.builtIndices();
    QVERIFY(!built.empty());
    QCOMPARE(built.back(), count - 1);
    QVERIFY2(mostBuilt < 60, qPrintable(QString::number(mostBuilt)));
    const long long residentAtEnd = testsupport::processMemoryKb("VmRSS");
    if (residentAtTenth >= 0 && residentAtEnd >= 0) {
        qInfo("resident memory growth from a tenth of the way to the end of %d entries: %lld KB", count,
            residentAtEnd - residentAtTenth);
    }
}

void BenchFeedbackList::showFilterResult_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("10000") << 10000;
    // Too slow for the sanitizer builds that run each benchmark once.
    if (!qEnvironmentVariableIsSet("VORNEX_BENCH_ONCE"))
        QTest::newRow("100000") << 100000;
}

// What the window's thread does with a keystroke's search result: the list narrowed to the
// matching entries, painted. Two results take turns, as typing and deleting a letter would give.
void BenchFeedbackList::showFilterResult()
{
    QFETCH(int, count);
    FeedbackCardList list(m_window.get());
    list.setGeometry(m_window->rect());
    list.setEntries(std::make_shared<const Json>(JsonText::parse(feedbackText(count))));
    list.show();
    std::shared_ptr<const std::vector<int>> results[2];
    for (int which = 0; which < 2; ++which) {
        auto shown = std::make_shared<std::vector<int>>();
        for (int i = which; i < count; i += 3 + which)
            shown->push_back(i);
        results[which] = std::move(shown);
    }
    int turn = 0;
    bool painted = false;
    QBENCHMARK
    {
        m_watch.painted = false;
        list.setShown(results[turn++ % 2]);
        QElapsedTimer guard;
        guard.start();
        while (!m_watch.painted && guard.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        painted = m_watch.painted;
    }
    QVERIFY(painted);
    QCOMPARE(list.shownCount(), int(results[(turn - 1) % 2]->size()));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    BenchFeedbackList bench;
    QStringList args = app.arguments();
    if (qEnvironmentVariableIsSet("VORNEX_BENCH_ONCE") && !args.contains(QLatin1String("-iterations")))
        args << QStringLiteral("-iterations") << QStringLiteral("1");
    return QTest::qExec(&bench, args);
}

#include "bench_feedback_list.moc"
