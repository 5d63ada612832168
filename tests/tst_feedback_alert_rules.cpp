// Rules of the background feedback check: the period read from the environment file, an
// entry's identity, which entries are new and unhappy, and the texts of an alert and a badge.

#include "core/feedback_alerts.h"

#include "support/json_rows.h"

#include <QtTest>

using namespace FeedbackAlerts;

namespace {

// Builds a complete entry whose defaults suit rows that care about ratings only. The parameters
// are Json rather than strings or numbers so that a row can pass null or a number where text is
// usual.
Json entry(Json food, Json service, Json table = "T1", Json comment = "Nice", Json phone = "98765",
    Json createdAt = "2024-03-05T14:30:00Z")
{
    Json e = Json::object();
    e["customer_name"] = "Asha";
    e["customer_phone"] = std::move(phone);
    e["restaurant_name"] = "Spice Hub";
    e["table_number"] = std::move(table);
    e["comment"] = std::move(comment);
    e["created_at"] = std::move(createdAt);
    e["food_rating"] = std::move(food);
    e["service_rating"] = std::move(service);
    return e;
}

QStringList tablesOf(const std::vector<Json> &entries)
{
    QStringList tables;
    for (const Json &e : entries)
        tables << JsonText::textForm(e["table_number"]);
    return tables;
}

} // namespace

// Lets an optional string travel through a test data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestFeedbackAlertRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void period_data();
    void period();
    void identity_data();
    void identity();
    void unhappyIsTheRedCard_data();
    void unhappyIsTheRedCard();
    void comparesWithWhatWasSeen_data();
    void comparesWithWhatWasSeen();
    void alertTexts_data();
    void alertTexts();
    void badgeAndCut_data();
    void badgeAndCut();
};

void TestFeedbackAlertRules::period_data()
{
    QTest::addColumn<std::optional<QString>>("value");
    QTest::addColumn<int>("seconds");
    // v("") is a present but empty value, which is not the same input as the absent one, though
    // both lead to 60.
    const auto v = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    QTest::newRow("absent") << std::optional<QString>() << 60;
    QTest::newRow("empty") << v("") << 60;
    QTest::newRow("zero turns off") << v("0") << 0;
    QTest::newRow("zeros turn off") << v("000") << 0;
    // Zero in whatever spelling switches the checks off. It has to be recognised before the
    // minimum is applied, or "-0" would end up as 15.
    QTest::newRow("minus zero turns off") << v("-0") << 0;
    QTest::newRow("minimum") << v("15") << 15;
    // Other whole numbers under 15, negative ones included, are raised to 15: 14, 1 and -30 all
    // give the same period.
    QTest::newRow("below minimum") << v("14") << 15;
    QTest::newRow("one") << v("1") << 15;
    QTest::newRow("negative") << v("-30") << 15;
    QTest::newRow("default written") << v("60") << 60;
    QTest::newRow("two minutes") << v("120") << 120;
    QTest::newRow("plus sign") << v("+30") << 30;
    QTest::newRow("blanks around") << v(" 45 ") << 45;
    QTest::newRow("a day") << v("86400") << 86400;
    QTest::newRow("past a day") << v("86401") << 86400;
    // A number too large for 64 bits is still a number, so it gets the one-day maximum and not the
    // default that unreadable text gets.
    QTest::newRow("past 64 bits") << v("99999999999999999999999") << 86400;
    // From here on the text is not a whole number, and the result is the default of 60. Nothing is
    // read from the front part: "30s" is not 30, and "3 0" is neither 3 nor 30.
    QTest::newRow("word") << v("often") << 60;
    QTest::newRow("fraction") << v("1.5") << 60;
    QTest::newRow("unit") << v("30s") << 60;
    QTest::newRow("sign only") << v("-") << 60;
    QTest::newRow("hex") << v("0x20") << 60;
    QTest::newRow("inner blank") << v("3 0") << 60;
}

void TestFeedbackAlertRules::period()
{
    QFETCH(std::optional<QString>, value);
    QFETCH(int, seconds);
    QCOMPARE(periodSeconds(value), seconds);
}

void TestFeedbackAlertRules::identity_data()
{
    QTest::addColumn<JsonRow>("a");
    QTest::addColumn<JsonRow>("b");
    QTest::addColumn<bool>("same");
    const Json base = entry(2, 5, "T4", "Cold soup", "98765", "2024-03-05T14:30:00Z");
    // Changes name, rating and restaurant and adds an id that base lacks. The identity must stay
    // the same, so an entry edited in these fields is not announced as new.
    Json other = base;
    other["customer_name"] = "Ravi";
    other["food_rating"] = 5;
    other["restaurant_name"] = "Elsewhere";
    other["id"] = 99;
    QTest::newRow("other fields do not count") << base << other << true;
    Json reordered = Json::object();
    for (auto it = base.items().begin(); it != base.items().end(); ++it)
        reordered[it.key()] = it.value();
    QTest::newRow("member order does not count") << base << reordered << true;
    // The four fields that make up the identity. Each row appends one "x" to one field, and that
    // alone must give a different identity.
    for (const char *key : {"customer_phone", "table_number", "created_at", "comment"}) {
        Json changed = base;
        changed[key] = changed[key].get<std::string>() + "x";
        QTest::newRow(key) << base << changed << false;
    }
    // Table and comment joined without a boundary would read "T4Cold soup" in both entries. The
    // identity must keep the fields apart.
    QTest::newRow("text moved between fields")
        << entry(2, 5, "T4", "Cold soup", "98765") << entry(2, 5, "T", "4Cold soup", "98765") << false;
    Json missing = base;
    missing.erase("comment");
    QTest::newRow("missing comment is its own value") << base << missing << false;
    Json nullComment = base;
    nullComment["comment"] = nullptr;
    // A backend may leave the comment out or send null. Switching between the two must not make an
    // old entry look new.
    QTest::newRow("missing and null read alike") << missing << nullComment << true;
}

void TestFeedbackAlertRules::identity()
{
    const Json a = fetchJson("a");
    const Json b = fetchJson("b");
    QFETCH(bool, same);
    // The namespace is spelled out because the test method of the same name hides the function
    // inside this class.
    QCOMPARE(FeedbackAlerts::identity(a) == FeedbackAlerts::identity(b), same);
}

void TestFeedbackAlertRules::unhappyIsTheRedCard_data()
{
    QTest::addColumn<JsonRow>("e");
    QTest::addColumn<bool>("unhappy");
    // One rating of 2 or less is enough, however good the other is.
    QTest::newRow("food 2") << entry(2, 5) << true;
    QTest::newRow("service 2") << entry(5, 2) << true;
    QTest::newRow("both 1") << entry(1, 1) << true;
    QTest::newRow("food 0") << entry(0, 4) << true;
    // 3 is the lowest rating that does not count as unhappy, for food and service alike.
    QTest::newRow("3 and 3") << entry(3, 3) << false;
    QTest::newRow("3 and 4") << entry(3, 4) << false;
    QTest::newRow("4 and 4") << entry(4, 4) << false;
    QTest::newRow("5 and 5") << entry(5, 5) << false;
    // Ratings of 1 would be unhappy, but an entry that cannot be shown as a card raises no alert:
    // there would be nothing to open. The null rating below is treated the same way.
    QTest::newRow("no card: bad date") << entry(1, 1, "T1", "x", "1", "yesterday") << false;
    QTest::newRow("no card: rating missing") << entry(nullptr, 1) << false;
}

void TestFeedbackAlertRules::unhappyIsTheRedCard()
{
    const Json e = fetchJson("e");
    QFETCH(bool, unhappy);
    QCOMPARE(isUnhappy(e), unhappy);
}

void TestFeedbackAlertRules::comparesWithWhatWasSeen_data()
{
    QTest::addColumn<JsonRow>("before");
    QTest::addColumn<JsonRow>("now");
    QTest::addColumn<int>("newEntries");
    QTest::addColumn<QStringList>("unhappyTables");
    QTest::addColumn<int>("seen");

    // The four entries share phone, time and comment; the table number alone gives each its own
    // identity. B and C are the unhappy ones.
    const Json a = entry(5, 5, "A"), b = entry(2, 4, "B"), c = entry(1, 5, "C"), d = entry(4, 4, "D");
    QTest::newRow("nothing seen yet") << Json::array() << Json{a, b} << 2 << QStringList{u"B"_qs} << 2;
    QTest::newRow("same list") << Json{a, b} << Json{a, b} << 0 << QStringList{} << 2;
    QTest::newRow("one happy arrives") << Json{a, b} << Json{d, a, b} << 1 << QStringList{} << 3;
    // Unhappy entries keep the order of the new list, C before B, and the happy A between them is
    // passed over.
    QTest::newRow("unhappy arrive, list order")
        << Json{a} << Json{c, a, b} << 2 << QStringList{u"C"_qs, u"B"_qs} << 3;
    // B is unhappy but was seen before, so it is not reported again. The happy A is what counts as
    // new.
    QTest::newRow("old unhappy stays quiet") << Json{b} << Json{b, a} << 1 << QStringList{} << 2;
    // The seen set is taken from the latest list and not added to the old one: three identities
    // shrink to one. An entry that leaves and returns would therefore be new again.
    QTest::newRow("entries gone are forgotten") << Json{a, b, c} << Json{a} << 0 << QStringList{} << 1;
    // C stands in the list twice, yet gives one new entry, one unhappy guest and one identity.
    // With A that makes two seen.
    QTest::newRow("repeated entry counts once") << Json{a} << Json{c, c, a} << 1 << QStringList{u"C"_qs} << 2;
    QTest::newRow("non-objects skipped") << Json{a} << Json{1, "x", nullptr, c, a} << 1 << QStringList{u"C"_qs} << 2;
    // A reply that is not a list reports nothing new and leaves an empty seen set.
    QTest::newRow("not a list") << Json{a} << Json::object() << 0 << QStringList{} << 0;
}

void TestFeedbackAlertRules::comparesWithWhatWasSeen()
{
    const Json before = fetchJson("before");
    const Json now = fetchJson("now");
    QFETCH(int, newEntries);
    QFETCH(QStringList, unhappyTables);
    QFETCH(int, seen);
    // The first comparison starts from nothing and serves to build the seen set; the second is the
    // one under test.
    const Comparison earlier = compare(before, {});
    const Comparison found = compare(now, earlier.seen);
    QCOMPARE(found.newEntries, newEntries);
    QCOMPARE(tablesOf(found.unhappy), unhappyTables);
    QCOMPARE(found.seen.size(), seen);
}

void TestFeedbackAlertRules::alertTexts_data()
{
    QTest::addColumn<JsonRow>("unhappy");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("revealIndex");

    // Longer than 80 characters, so that the cut shows in the expected body.
    const QString longComment = u"The soup was cold, the bread was stale and we waited forty minutes for the main course "
                                u"to arrive at all."_qs;
    QTest::newRow("one guest") << Json{entry(2, 4, "T7", "Cold soup")} << u"Unhappy guest at table T7"_qs
                               << u"Food: 2, Service: 4\nCold soup"_qs << 0;
    QTest::newRow("long comment cut at 80")
        << Json{entry(5, 1, "12", longComment.toStdString())} << u"Unhappy guest at table 12"_qs
        << u"Food: 5, Service: 1\n"_qs + longComment.left(80) << 0;
    QTest::newRow("exactly 80 kept whole")
        << Json{entry(1, 1, "3", std::string(80, 'a'))} << u"Unhappy guest at table 3"_qs
        << u"Food: 1, Service: 1\n"_qs + QString(80, u'a') << 0;
    QTest::newRow("comment on one line")
        << Json{entry(1, 2, "5", "Too\nsalty")} << u"Unhappy guest at table 5"_qs << u"Food: 1, Service: 2\nToo salty"_qs
        << 0;
    // Without a comment the body ends after the ratings, with no empty line below. An empty
    // comment, in the next row, does the same.
    QTest::newRow("no comment") << Json{entry(1, 2, "5", nullptr)} << u"Unhappy guest at table 5"_qs
                                << u"Food: 1, Service: 2"_qs << 0;
    QTest::newRow("number table") << Json{entry(2, 2, 9, "")} << u"Unhappy guest at table 9"_qs
                                  << u"Food: 2, Service: 2"_qs << 0;
    // From two guests on, the title gives the count and the body the tables; ratings and comments
    // are left out.
    QTest::newRow("two guests") << Json{entry(2, 4, "T7"), entry(1, 1, "T2")} << u"2 unhappy guests"_qs
                                << u"Tables T7, T2"_qs << 0;
    // A table is named once and the word turns singular, while the title still counts two guests.
    QTest::newRow("two at one table") << Json{entry(2, 4, "T7", "a"), entry(1, 1, "T7", "b")}
                                      << u"2 unhappy guests"_qs << u"Table T7"_qs << 0;
    // Ten different tables: eight are named and the rest summed up, 10 - 8 = 2 more.
    Json ten = Json::array();
    for (int i = 1; i <= 10; ++i)
        ten.push_back(entry(1, 2, std::to_string(i)));
    QTest::newRow("ten guests") << ten << u"10 unhappy guests"_qs << u"Tables 1, 2, 3, 4, 5, 6, 7, 8 and 2 more"_qs << 0;
}

void TestFeedbackAlertRules::alertTexts()
{
    const Json unhappy = fetchJson("unhappy");
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(int, revealIndex);
    const std::vector<Json> entries(unhappy.begin(), unhappy.end());
    const auto alert = alertFor(entries);
    // Stops the test before the lines below look inside an empty result.
    QVERIFY(alert);
    QCOMPARE(alert->title, title);
    QCOMPARE(alert->body, body);
    QCOMPARE(alert->count, int(entries.size()));
    // The identity tells the list which card to show. In every row it is that of the first guest,
    // also when the alert covers several.
    QCOMPARE(alert->reveal, FeedbackAlerts::identity(entries[std::size_t(revealIndex)]));
    QVERIFY(!alertFor({}));
}

void TestFeedbackAlertRules::badgeAndCut_data()
{
    // Holds a result, not an input: badgeText and firstCharacters already run while the rows are
    // built, so one test method serves both.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no badge") << badgeText(0) << QString();
    QTest::newRow("one") << badgeText(1) << u"1 new"_qs;
    QTest::newRow("three") << badgeText(3) << u"3 new"_qs;
    QTest::newRow("short text kept") << firstCharacters(u"abc"_qs, 80) << u"abc"_qs;
    QTest::newRow("cut") << firstCharacters(u"abcdef"_qs, 3) << u"abc"_qs;
    // An emoji is one character of two UTF-16 units: never cut in half.
    QTest::newRow("emoji counted once") << firstCharacters(u"😀😀😀x"_qs, 2) << u"😀😀"_qs;
    // Three characters in four UTF-16 units. Counting units would cut the emoji here, although the
    // text is within the limit.
    QTest::newRow("emoji at the end") << firstCharacters(u"ab😀"_qs, 3) << u"ab😀"_qs;
}

void TestFeedbackAlertRules::badgeAndCut()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestFeedbackAlertRules)
#include "tst_feedback_alert_rules.moc"
