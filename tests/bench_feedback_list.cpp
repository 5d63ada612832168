// Decoding a large feedback list and showing its first cards. The list builds cards only for the
// viewport, so the time to the first painted cards should not follow the number of entries.
//
// ctest runs each benchmark once (VORNEX_BENCH_ONCE); run the executable directly for figures.

#include "core/json.h"
#include "screens/feedback/feedback_card_list.h"
#include "screens/feedback/feedback_list_screen.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>

namespace {

QString feedbackText(int count)
{
    Json entries = Json::array();
    for (int i = 0; i < count; ++i) {
        Json e = Json::object();
        e["id"] = i;
        e["customer_name"] = "Guest " + std::to_string(i);
        e["customer_phone"] = "98765" + std::to_string(10000 + i);
        e["restaurant_name"] = "Spice Hub";
        e["table_number"] = "T" + std::to_string(1 + i % 24);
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
    const QString text = feedbackText(count);
    bool shown = false;
    QBENCHMARK
    {
        shown = show(std::make_shared<const Json>(JsonText::parse(text)));
    }
    QVERIFY(shown);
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
