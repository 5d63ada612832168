// How long a keystroke takes to narrow a long feedback list, and what preparing the list's search
// texts costs once per load (off the window's thread).
//
// ctest runs each benchmark once (VORNEX_BENCH_ONCE); run the executable directly for figures.

#include "core/feedback_search.h"

#include <QtTest>

#include <map>

using namespace FeedbackSearch;

namespace {

Json feedbackList(int count)
{
    static const char *const names[] = {"Amélie Dubois", "Asha Rao", "Zoë Fernandes", "Rahul Mehta", "Łucja Nowak",
        "Priya Iyer", "José Álvarez", "Kiran Shah", "Meera Nair", "Arjun Kapoor"};
    static const char *const comments[] = {"The paneer was lovely but the service was a little slow tonight.",
        "Crème brûlée was perfect, will come back with friends.", "Cold naan and the waiter forgot our drinks.",
        "Great biryani, a bit too spicy for the kids.", "Loved the ambience; the dosa could be crispier."};
    Json entries = Json::array();
    for (int i = 0; i < count; ++i) {
        Json e = Json::object();
        e["customer_name"] = names[i % 10];
        e["customer_phone"] = QStringLiteral("98765 %1").arg(10000 + i % 90000).toStdString();
        e["restaurant_name"] = "Spice Hub";
        e["table_number"] = QStringLiteral("T%1").arg(1 + i % 24).toStdString();
        e["comment"] = comments[(i / 10) % 5];
        e["created_at"] = QStringLiteral("2024-03-%1T14:30:00Z").arg(1 + i % 28, 2, 10, QLatin1Char('0')).toStdString();
        e["food_rating"] = 1 + i % 5;
        e["service_rating"] = 1 + (i / 5) % 5;
        entries.push_back(std::move(e));
    }
    return entries;
}

const Index &indexOf(int count)
{
    static std::map<int, Index> indices;
    auto it = indices.find(count);
    if (it == indices.end())
        it = indices.emplace(count, buildIndex(feedbackList(count))).first;
    return it->second;
}

} // namespace

class BenchFeedbackSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refilter_data();
    void refilter();
    void prepareOncePerLoad_data();
    void prepareOncePerLoad();
};

void BenchFeedbackSearch::refilter_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("chip");
    QTest::addColumn<int>("expected");
    for (const int count : {10'000, 100'000}) {
        const QByteArray n = QByteArray::number(count);
        const bool large = count == 100'000;
        // Every fifth block of ten entries has the crème brûlée comment.
        QTest::newRow(n + " entries, two words") << count << QStringLiteral("creme brulee") << false << count / 5;
        // Asha is every tenth guest from 1, T12 every 24th table from 11: together every 120th from 11.
        QTest::newRow(n + " entries, name and table") << count << QStringLiteral("asha t12") << false
                                                     << (large ? 834 : 84);
        QTest::newRow(n + " entries, phone digits") << count << QStringLiteral("9876512345") << false << (large ? 2 : 1);
        QTest::newRow(n + " entries, one letter") << count << QStringLiteral("a") << false << count;
        // Cold naan from guests with a red card: counted from the list in the test.
        QTest::newRow(n + " entries, word and chip") << count << QStringLiteral("naan") << true << -1;
    }
}

void BenchFeedbackSearch::refilter()
{
    QFETCH(int, count);
    QFETCH(QString, query);
    QFETCH(bool, chip);
    QFETCH(int, expected);
    const Index &index = indexOf(count);
    Filter filter;
    filter.query = query;
    filter.needsAttention = chip;
    std::vector<int> found;
    QBENCHMARK {
        found = matches(index, filter, QDate(2024, 3, 28));
    }
    if (expected < 0) {
        // Counted the plain way from the list itself.
        expected = 0;
        const Json list = feedbackList(count);
        for (const Json &e : list) {
            const bool unhappy = e["food_rating"].get<int>() < 3 || e["service_rating"].get<int>() < 3;
            expected += unhappy && e["comment"].get<std::string>().find("naan") != std::string::npos;
        }
        QVERIFY(expected > 0);
    }
    QCOMPARE(int(found.size()), expected);
}

void BenchFeedbackSearch::prepareOncePerLoad_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("10000 entries") << 10'000;
    QTest::newRow("100000 entries") << 100'000;
}

void BenchFeedbackSearch::prepareOncePerLoad()
{
    QFETCH(int, count);
    const Json list = feedbackList(count);
    Index index;
    QBENCHMARK {
        index = buildIndex(list);
    }
    QCOMPARE(index.size(), count);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchFeedbackSearch bench;
    QStringList args = app.arguments();
    if (qEnvironmentVariableIsSet("VORNEX_BENCH_ONCE") && !args.contains(QLatin1String("-iterations")))
        args << QStringLiteral("-iterations") << QStringLiteral("1");
    return QTest::qExec(&bench, args);
}

#include "bench_feedback_search.moc"
