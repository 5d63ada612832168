// Finding feedback: folding of accents and case, words of a query, the chips and the periods at
// the edges of local days.

#include "core/feedback_search.h"
#include "support/time_zone.h"

#include <QtTest>

using namespace FeedbackSearch;
using testsupport::useTimeZone;

// Exercises a feedback search in three stages: folding text, building an index from a JSON list,
// and matching a filter against that index. A function ending in _data lists rows, and the test of
// the same name runs once per row. Expected results are positions in the list that was pushed, so
// the order of the test entries is part of the expectations. The local day of an entry is settled
// when the index is built, which is why the time zone is fixed before the first test. Filter and
// Period are declared as metatypes so that they can be column types.
Q_DECLARE_METATYPE(FeedbackSearch::Filter)
Q_DECLARE_METATYPE(FeedbackSearch::Period)

namespace {

// The parameters are Json so that one slot can take text, a number or null. The defaults keep an
// entry out of the way: ratings of 5 set off no chip, and 09:00 UTC is 14:30 on 5 March in India,
// the day the tests pass as today.
Json entry(Json name, Json phone, Json table, Json comment, Json food = 5, Json service = 5,
    Json createdAt = "2024-03-05T09:00:00Z")
{
    Json e = Json::object();
    e["customer_name"] = std::move(name);
    e["customer_phone"] = std::move(phone);
    // The same name stands in each entry built here, so searching this field would make the query
    // "spice" match where the rows below expect nothing.
    e["restaurant_name"] = "Spice Hub";
    e["table_number"] = std::move(table);
    e["comment"] = std::move(comment);
    e["created_at"] = std::move(createdAt);
    e["food_rating"] = std::move(food);
    e["service_rating"] = std::move(service);
    return e;
}

// Texts to search in; ratings and dates are the chips' and periods' business below.
Json textEntries()
{
    Json list = Json::array();
    list.push_back(entry("Amélie Dubois", "98765 43210", "T4", "The Crème brûlée was superb"));
    list.push_back(entry("ASHA RAO", "9123456789", "Patio 2", "Cold naan, slow service"));
    // Phone and table are JSON numbers here, so they have to be turned into text before "99887" or
    // "12" can be found in them.
    list.push_back(entry("Zoë Łukasz", 9988776655, 12, "Straße café was full"));
    // An entry of nulls still takes position 3: an empty query must list it, and the query "null"
    // must not.
    list.push_back(entry(nullptr, nullptr, nullptr, nullptr));
    // The comment starts with the single character "ﬁ", a ligature, so a typed "fine" matches only
    // after folding.
    list.push_back(entry("Ravi", "+91-98450-11111", "T12", "ﬁne dining, creme fraiche too sweet"));
    return list;
}

using Indices = QList<int>;

// A filter with one thing set, the rest as the screen starts.
Filter filterWith(void (*set)(Filter &))
{
    // The setter is a plain function pointer, so a lambda passed here cannot capture anything.
    Filter filter;
    set(filter);
    return filter;
}

Indices found(const Index &index, const Filter &filter, QDate today)
{
    // Copied into a QList so that the result has the column type of the expected values. QCOMPARE
    // looks at order too, so matches() has to return the positions in ascending order, without
    // duplicates.
    const std::vector<int> indices = matches(index, filter, today);
    return Indices(indices.begin(), indices.end());
}

} // namespace

class TestFeedbackSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes QtTest skip the test functions, so no period is judged under the wrong
    // zone.
    void initTestCase() { QVERIFY(useTimeZone("Asia/Kolkata")); }
    void cleanupTestCase() { QVERIFY(useTimeZone("UTC")); }

    void folding_data();
    void folding();
    void queries_data();
    void queries();
    void longList_data();
    void longList();
    void chips_data();
    void chips();
    void periods_data();
    void periods();
    void unreadableListsAndEntries();
    void activeFilter_data();
    void activeFilter();
};

void TestFeedbackSearch::folding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("ascii") << QStringLiteral("Table T12, ROOM") << QStringLiteral("table t12, room");
    QTest::newRow("grave and circumflex") << QStringLiteral("Crème Brûlée") << QStringLiteral("creme brulee");
    QTest::newRow("capital with accent") << QStringLiteral("ÉCOLE") << QStringLiteral("ecole");
    // An e followed by a combining accent folds like the single character è, so both spellings
    // find each other.
    QTest::newRow("decomposed input") << QStringLiteral("Cre\u0300me") << QStringLiteral("creme");
    // Ł, Ø and Đ have no Unicode decomposition. Splitting off accents turns ó into o but leaves
    // these as they are, so they need a mapping of their own.
    QTest::newRow("letters with strokes") << QStringLiteral("Łódź Øre Đak") << QStringLiteral("lodz ore dak");
    // One letter can become two, ß giving ss and Œ giving oe, so folded text may be longer than
    // its source and positions in the two do not correspond.
    QTest::newRow("sharp s and ligatures") << QStringLiteral("Straße ﬁne Œuvre Æsir")
                                            << QStringLiteral("strasse fine oeuvre aesir");
    QTest::newRow("full width") << QStringLiteral("Ｔ１２") << QStringLiteral("t12");
    // The vowel signs in this word are spacing marks. Dropping every kind of mark instead of only
    // the accents would reduce it to its two consonants.
    QTest::newRow("devanagari spacing signs kept") << QStringLiteral("खाना") << QStringLiteral("खाना");
    // The emoji takes two UTF-16 units, which have to stay together.
    QTest::newRow("emoji kept") << QStringLiteral("Good 👍") << QStringLiteral("good 👍");
    QTest::newRow("empty") << QString() << QString();
}

void TestFeedbackSearch::folding()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(fold(text), folded);
}

void TestFeedbackSearch::queries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<Indices>("expected");
    QTest::newRow("empty query shows all") << QString() << Indices{0, 1, 2, 3, 4};
    QTest::newRow("only spaces shows all") << QStringLiteral("   \t ") << Indices{0, 1, 2, 3, 4};
    QTest::newRow("accent typed, none stored") << QStringLiteral("crème") << Indices{0, 4};
    QTest::newRow("none typed, accent stored") << QStringLiteral("creme brulee") << Indices{0};
    QTest::newRow("case ignored") << QStringLiteral("asha") << Indices{1};
    QTest::newRow("upper case query") << QStringLiteral("AMELIE") << Indices{0};
    // Words are joined by "and", and each may sit in a different field: asha in the name, naan in
    // the comment, patio in the table.
    QTest::newRow("several words, each somewhere") << QStringLiteral("asha naan patio") << Indices{1};
    QTest::newRow("several words, one missing") << QStringLiteral("asha pizza") << Indices{};
    QTest::newRow("words in any order") << QStringLiteral("superb dubois") << Indices{0};
    QTest::newRow("phone with spaces, typed without") << QStringLiteral("9876543210") << Indices{0};
    QTest::newRow("phone with spaces, typed with") << QStringLiteral("98765 43210") << Indices{0};
    QTest::newRow("phone typed with spaces, stored without") << QStringLiteral("91234 56789") << Indices{1};
    // The match runs across the stored space: 65 ends the first group of 98765 43210 and 43 starts
    // the second.
    QTest::newRow("part of a phone") << QStringLiteral("6543") << Indices{0};
    // Plus and dashes drop out of +91-98450-11111, leaving 919845011111.
    QTest::newRow("phone with dashes and plus") << QStringLiteral("919845011111") << Indices{4};
    QTest::newRow("phone stored as a number") << QStringLiteral("99887") << Indices{2};
    QTest::newRow("table as text") << QStringLiteral("patio") << Indices{1};
    // Entry 1 matches through its phone, 9123456789, entry 2 through table 12 and entry 4 through
    // T12.
    QTest::newRow("table as a number") << QStringLiteral("12") << Indices{1, 2, 4};
    QTest::newRow("stroke letter typed plain") << QStringLiteral("lukasz") << Indices{2};
    QTest::newRow("sharp s typed as ss") << QStringLiteral("strasse") << Indices{2};
    QTest::newRow("ligature stored") << QStringLiteral("fine dining") << Indices{4};
    QTest::newRow("restaurant is not searched") << QStringLiteral("spice") << Indices{};
    QTest::newRow("missing values are not the word null") << QStringLiteral("null") << Indices{};
    // The name ends in "dubois" and the phone begins with "98765", so fields joined without a
    // separator would match here.
    QTest::newRow("a word does not span two fields") << QStringLiteral("dubois98765") << Indices{};
    QTest::newRow("a word does not span two entries") << QStringLiteral("superbasha") << Indices{};
    QTest::newRow("nor the last field and the next entry") << QStringLiteral("servicezoe") << Indices{};
}

void TestFeedbackSearch::queries()
{
    QFETCH(QString, query);
    QFETCH(Indices, expected);
    const Index index = buildIndex(textEntries());
    // Guards the positions in the rows above: a list of another length would shift what they mean.
    QCOMPARE(index.size(), 5);
    Filter filter;
    filter.query = query;
    QCOMPARE(found(index, filter, QDate(2024, 3, 5)), expected);
}

void TestFeedbackSearch::longList_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("attention");
    QTest::addColumn<Indices>("expected");
    // The five entries above, then guests 5 to 64, "Fine" from each, every third one unhappy.
    Indices guests, unhappyGuests;
    // Has to follow the same rule as the loop in longList(): multiples of 3 from 6 to 63 get a
    // food rating of 1.
    for (int i = 5; i < 65; ++i) {
        guests << i;
        if (i % 3 == 0)
            unhappyGuests << i;
    }
    // One rare word leaves a few entries, where the next word is looked for one by one; common
    // words are looked for in one pass over all texts.
    QTest::newRow("rare word, then a word in the same entry") << QStringLiteral("naan asha") << false << Indices{1};
    QTest::newRow("rare word, then a word of another entry") << QStringLiteral("naan amelie") << false << Indices{};
    QTest::newRow("common words") << QStringLiteral("guest fine") << false << guests;
    // Entry 4 also contains "fine" once folded, but its ratings of 5 keep it out when the chip is
    // on.
    QTest::newRow("common word, few after the chip") << QStringLiteral("fine") << true << unhappyGuests;
    // Entry 3 holds nulls and so has no letter to match.
    QTest::newRow("one letter everywhere") << QStringLiteral("e") << false << (Indices{0, 1, 2, 4} + guests);
    QTest::newRow("a word across entries") << QStringLiteral("fineguest") << false << Indices{};
    // Only the name of the last guest contains 64, so this match lies at the very end of the
    // searched texts.
    QTest::newRow("last entry's end") << QStringLiteral("guest 64 fine") << false << Indices{64};
}

void TestFeedbackSearch::longList()
{
    QFETCH(QString, query);
    QFETCH(bool, attention);
    QFETCH(Indices, expected);
    Json list = textEntries();
    for (int i = 5; i < 65; ++i)
        list.push_back(entry(QStringLiteral("Guest %1").arg(i).toStdString(), "70000", "T1", "Fine", i % 3 == 0 ? 1 : 5));
    Filter filter;
    filter.query = query;
    filter.needsAttention = attention;
    QCOMPARE(found(buildIndex(list), filter, QDate(2024, 3, 5)), expected);
}

void TestFeedbackSearch::chips_data()
{
    QTest::addColumn<bool>("attention");
    QTest::addColumn<bool>("food");
    QTest::addColumn<bool>("service");
    QTest::addColumn<QString>("query");
    QTest::addColumn<Indices>("expected");
    // Ratings (food, service): 0 (2,5) 1 (3,3) 2 (5,2) 3 (4,4) 4 (3,4) 5 (2.5,5) 6 missing 7 ("1","1")
    QTest::newRow("no chip") << false << false << false << QString() << Indices{0, 1, 2, 3, 4, 5, 6, 7};
    // The limit is strict: 2.5 counts and 3 does not. The missing ratings of entry 6 and the text
    // "1" of entry 7 do not count as low.
    QTest::newRow("needs attention: food or service below 3")
        << true << false << false << QString() << Indices{0, 2, 5};
    QTest::newRow("food at most 3") << false << true << false << QString() << Indices{0, 1, 4, 5};
    QTest::newRow("service at most 3") << false << false << true << QString() << Indices{1, 2};
    QTest::newRow("food and service at most 3") << false << true << true << QString() << Indices{1};
    // Both ratings at most 3 leaves entry 1 with (3,3), and neither of those is below 3, so
    // nothing passes all three chips.
    QTest::newRow("all chips") << true << true << true << QString() << Indices{};
    // The chip leaves entries 0, 1, 4 and 5. Phone 98765 and table T1 contain no 4, so the digit
    // can only match the name "Guest 4".
    QTest::newRow("chip and words") << false << true << false << QStringLiteral("guest 4") << Indices{4};
}

void TestFeedbackSearch::chips()
{
    QFETCH(bool, attention);
    QFETCH(bool, food);
    QFETCH(bool, service);
    QFETCH(QString, query);
    QFETCH(Indices, expected);
    const std::vector<std::pair<Json, Json>> ratings
        = {{2, 5}, {3, 3}, {5, 2}, {4, 4}, {3, 4}, {2.5, 5}, {nullptr, nullptr}, {"1", "1"}};
    Json list = Json::array();
    for (std::size_t i = 0; i < ratings.size(); ++i) {
        list.push_back(entry(QStringLiteral("Guest %1").arg(i).toStdString(), "98765", "T1", "Fine",
            ratings[i].first, ratings[i].second));
    }
    Filter filter;
    filter.needsAttention = attention;
    filter.foodAtMost3 = food;
    filter.serviceAtMost3 = service;
    filter.query = query;
    QCOMPARE(found(buildIndex(list), filter, QDate(2024, 3, 5)), expected);
}

void TestFeedbackSearch::periods_data()
{
    QTest::addColumn<Period>("period");
    QTest::addColumn<Indices>("expected");
    // Local days in India (UTC+5:30), today 05 Mar 2024:
    // 0 05 Mar 00:00:00; 1 04 Mar 23:59:59; 2 28 Feb 00:00 (today and six before);
    // 3 27 Feb 23:59:59; 4 05 Feb 00:00 (today and 29 before); 5 04 Feb 23:59:59;
    // 6 no zone, local 05 Mar 00:00; 7 unreadable date; 8 later today; 9 a leap day 29 Feb.
    QTest::newRow("all") << Period::All << Indices{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("today") << Period::Today << Indices{0, 6, 8};
    // The window counts today: 28 and 29 February and 1 to 5 March make seven days. Entry 3 misses
    // it by a millisecond.
    QTest::newRow("7 days") << Period::SevenDays << Indices{0, 1, 2, 6, 8, 9};
    QTest::newRow("30 days") << Period::ThirtyDays << Indices{0, 1, 2, 3, 4, 6, 8, 9};
}

void TestFeedbackSearch::periods()
{
    QFETCH(Period, period);
    QFETCH(Indices, expected);
    // Midnight in India is 18:30 UTC of the day before, so the UTC pairs sit just on and just
    // before a local day's start.
    const char *const createdAt[] = {"2024-03-04T18:30:00Z", "2024-03-04T18:29:59Z", "2024-02-27T18:30:00Z",
        "2024-02-27T18:29:59.999Z", "2024-02-04T18:30:00Z", "2024-02-04T18:29:59Z", "2024-03-05T00:00:00", "yesterday",
        "2024-03-05T23:59:59+05:30", "2024-02-29T12:00:00+05:30"};
    Json list = Json::array();
    for (const char *when : createdAt)
        list.push_back(entry("Guest", "98765", "T1", "Fine", 5, 5, when));
    Filter filter;
    filter.period = period;
    QCOMPARE(found(buildIndex(list), filter, QDate(2024, 3, 5)), expected);

    // The same instants seen from New York fall on other days.
    QVERIFY(useTimeZone("America/New_York"));
    const Index there = buildIndex(list);
    // The zone goes back before matching, so the result below can only come from days worked out
    // while the index was built.
    QVERIFY(useTimeZone("Asia/Kolkata"));
    filter.period = Period::Today;
    // 05 Mar 00:00 IST is 04 Mar 13:30 in New York; 05 Mar 23:59 IST is 05 Mar 13:29 there.
    QCOMPARE(found(there, filter, QDate(2024, 3, 5)), (Indices{6, 8}));
}

void TestFeedbackSearch::unreadableListsAndEntries()
{
    // A reply that is no list gives an empty index instead of an exception.
    QCOMPARE(buildIndex(Json::object()).size(), 0);
    QCOMPARE(buildIndex(Json()).size(), 0);
    QVERIFY(found(buildIndex(Json::array()), filterWith([](Filter &f) { f.query = QStringLiteral("x"); }), QDate(2024, 3, 5)).isEmpty());

    // Entries that are no objects, or hold lists and maps, are searched by what they show.
    Json list = Json::array({42, "text", Json::object({{"customer_name", Json::array({"Anu", 2})}})});
    const Index index = buildIndex(list);
    QCOMPARE(index.size(), 3);
    // The name is the list ["Anu", 2], and its text is still found.
    QCOMPARE(found(index, filterWith([](Filter &f) { f.query = QStringLiteral("anu"); }), QDate(2024, 3, 5)), (Indices{2}));
    QCOMPARE(found(index, Filter{}, QDate(2024, 3, 5)), (Indices{0, 1, 2}));
    QCOMPARE(found(index, filterWith([](Filter &f) { f.needsAttention = true; }), QDate(2024, 3, 5)), (Indices{}));
}

void TestFeedbackSearch::activeFilter_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<bool>("active");
    QTest::newRow("default") << Filter{} << false;
    // A query of blanks holds no word, so it must not count as a filter in use.
    QTest::newRow("spaces only") << filterWith([](Filter &f) { f.query = QStringLiteral("  "); }) << false;
    QTest::newRow("a word") << filterWith([](Filter &f) { f.query = QStringLiteral(" a "); }) << true;
    QTest::newRow("attention") << filterWith([](Filter &f) { f.needsAttention = true; }) << true;
    QTest::newRow("food") << filterWith([](Filter &f) { f.foodAtMost3 = true; }) << true;
    QTest::newRow("service") << filterWith([](Filter &f) { f.serviceAtMost3 = true; }) << true;
    QTest::newRow("period") << filterWith([](Filter &f) { f.period = Period::ThirtyDays; }) << true;
}

void TestFeedbackSearch::activeFilter()
{
    QFETCH(Filter, filter);
    QFETCH(bool, active);
    QCOMPARE(filter.isActive(), active);
}

// Runs on a core application, as nothing here needs a window or a display.
QTEST_GUILESS_MAIN(TestFeedbackSearch)
#include "tst_feedback_search.moc"
