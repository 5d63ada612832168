// The rules behind the analytics pages, as tables: rating numbers, week grouping, chip shades,
// sentiment colours and titles, and how each report is read (wrong shapes read as missing).
#include "core/analytics_reports.h"
#include "core/analytics_rules.h"
#include "core/json.h"

#include <QtTest>

using namespace Analytics;

// Each function ending in _data fills the table for the test of the same name, which then runs
// once per row. sentimentKeywords() and repeats() have no table and check one input as a whole.
// The functions under test are called directly, without a screen or a server.
class TestAnalyticsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ratingText_data();
    void ratingText();
    void isoDay_data();
    void isoDay();
    void weekGrouping_data();
    void weekGrouping();
    void wrongShapesReadAsMissing_data();
    void wrongShapesReadAsMissing();
    void keywordShades_data();
    void keywordShades();
    void sentiment_data();
    void sentiment();
    void sentimentKeywords();
    void repeats();
    void decodeReport_data();
    void decodeReport();
};

// The inputs are JSON source, so "4.25" in quotes and 4.25 without them are different cases. Both
// round to one decimal, with a half going away from zero, and whatever cannot be read as a number
// gives "0.0".
void TestAnalyticsRules::ratingText_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("string half goes up") << R"("4.25")"
                                         << "4.3";
    QTest::newRow("number half goes up") << "4.25"
                                         << "4.3";
    // The nearest double to 0.15 lies slightly below it, so rounding the binary value would give
    // 0.1. The expected 0.2 follows the digits as written.
    QTest::newRow("0.15 is not 0.1499..") << R"("0.15")"
                                          << "0.2";
    QTest::newRow("2.675 number") << "2.675"
                                  << "2.7";
    // Only the second decimal decides: it is 0 here, and the 5 behind it must not be carried
    // forward in steps.
    QTest::newRow("1.005 stays 1.0") << R"("1.005")"
                                     << "1.0";
    QTest::newRow("1.05 number") << "1.05"
                                 << "1.1";
    // Rounding in two steps would go over 4.25 to 4.3; one step gives 4.2.
    QTest::newRow("just below half") << R"("4.2499999")"
                                     << "4.2";
    QTest::newRow("negative half away from zero") << R"("-4.25")"
                                                  << "-4.3";
    QTest::newRow("carry into units") << R"("9.96")"
                                      << "10.0";
    QTest::newRow("integer") << "3"
                             << "3.0";
    QTest::newRow("zero") << "0"
                          << "0.0";
    // Rounds to zero, and the minus sign has to go with it, or the page would show "-0.0".
    QTest::newRow("tiny negative has no sign") << R"("-0.04")"
                                               << "0.0";
    QTest::newRow("white space") << R"(" 4.25 ")"
                                 << "4.3";
    // The exponent is applied before rounding: 42.5e-1 is 4.25, and so 4.3.
    QTest::newRow("exponent") << R"("42.5e-1")"
                              << "4.3";
    QTest::newRow("leading point") << R"(".45")"
                                   << "0.5";
    QTest::newRow("trailing point") << R"("5.")"
                                    << "5.0";
    QTest::newRow("plus sign") << R"("+4.44")"
                               << "4.4";
    QTest::newRow("no number") << R"("abc")"
                               << "0.0";
    QTest::newRow("empty string") << R"("")"
                                  << "0.0";
    QTest::newRow("point only") << R"(".")"
                                << "0.0";
    QTest::newRow("comma decimal") << R"("4,5")"
                                   << "0.0";
    // Well formed but beyond the range of a double; it is treated like text without a number, not
    // as infinity.
    QTest::newRow("huge exponent") << R"("1e999")"
                                   << "0.0";
    QTest::newRow("null") << "null"
                          << "0.0";
    QTest::newRow("bool") << "true"
                          << "0.0";
    QTest::newRow("object") << R"({"a":1})"
                            << "0.0";
}

void TestAnalyticsRules::ratingText()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(Analytics::ratingText(JsonText::parse(json)), expected);
}

// A text with a zone gives the day in UTC, and a text without one keeps the day as written. An
// invalid QDate in the table stands for a text that must not parse.
void TestAnalyticsRules::isoDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: does not parse
    QTest::newRow("date") << "2024-01-07" << QDate(2024, 1, 7);
    QTest::newRow("utc late") << "2024-01-07T23:30:00Z" << QDate(2024, 1, 7);
    // 23:30 five hours behind UTC is 04:30 on the 8th. In the next row 01:00 two hours ahead is
    // 23:00 on the 6th.
    QTest::newRow("offset behind moves to next UTC day") << "2024-01-07T23:30:00-05:00" << QDate(2024, 1, 8);
    QTest::newRow("offset ahead moves to previous UTC day") << "2024-01-07T01:00:00+02:00" << QDate(2024, 1, 6);
    QTest::newRow("offset without colon") << "2024-01-07T01:00:00+0200" << QDate(2024, 1, 6);
    QTest::newRow("fraction") << "2024-01-07T10:00:00.123456Z" << QDate(2024, 1, 7);
    QTest::newRow("local keeps the written day") << "2024-01-07 23:59:59" << QDate(2024, 1, 7);
    QTest::newRow("bad month") << "2024-13-01" << QDate();
    // Must be refused, not rolled over into March.
    QTest::newRow("bad day") << "2024-02-30" << QDate();
    // The date part alone would be fine; a wrong time still spoils the whole text.
    QTest::newRow("bad hour") << "2024-01-07T25:00:00Z" << QDate();
    QTest::newRow("words") << "yesterday" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestAnalyticsRules::isoDay()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    // No result becomes an invalid QDate, so both kinds of row go through one comparison.
    QCOMPARE(Analytics::isoDay(text).value_or(QDate()), expected);
}

// Weeks run from Monday to Sunday and are labelled with the month and day of their Monday. The
// lists hold one element per expected week, in the expected order.
void TestAnalyticsRules::weekGrouping_data()
{
    QTest::addColumn<QString>("trends");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<double>>("food");
    QTest::addColumn<QList<double>>("service");
    // 2024-01-07 is a Sunday, so it closes the week that began on 01/01 and does not open the next
    // one.
    QTest::newRow("sunday joins the monday six days before")
        << R"([{"day":"2024-01-07","avg_food":"4.0","avg_service":"3.0"}])" << QStringList{"01/01"}
        << QList<double>{4.0} << QList<double>{3.0};
    QTest::newRow("same week averages") << R"([{"day":"2024-01-08","avg_food":"4.0","avg_service":"3.0"},
               {"day":"2024-01-10T12:00:00Z","avg_food":"5.0","avg_service":"4.0"}])"
                                        << QStringList{"01/08"} << QList<double>{4.5} << QList<double>{3.5};
    // The label carries no year and decides the order, so the week of 2025-01-06 comes before the
    // older one of 2024-12-30.
    QTest::newRow("january before december, year ignored")
        << R"([{"day":"2024-12-31","avg_food":"1","avg_service":"2"},
               {"day":"2025-01-08","avg_food":"3","avg_service":"4"}])"
        << QStringList{"01/06", "12/30"} << QList<double>{3, 1} << QList<double>{4, 2};
    // Both days are Mondays labelled 01/06, so five years apart they fall into one group: food (4
    // + 2) / 2 = 3, service (4 + 3) / 2 = 3.5.
    QTest::newRow("weeks of different years share a label")
        << R"([{"day":"2025-01-06","avg_food":"4","avg_service":"4"},
               {"day":"2020-01-06","avg_food":"2","avg_service":"3"}])"
        << QStringList{"01/06"} << QList<double>{3} << QList<double>{3.5};
    // 22:00 on Sunday at -05:00 is 03:00 on Monday in UTC. Going by the written day would give
    // 01/01.
    QTest::newRow("zone taken in UTC") << R"([{"day":"2024-01-07T22:00:00-05:00","avg_food":"4","avg_service":"4"}])"
                                       << QStringList{"01/08"} << QList<double>{4} << QList<double>{4};
}

void TestAnalyticsRules::weekGrouping()
{
    QFETCH(QString, trends);
    QFETCH(QStringList, labels);
    QFETCH(QList<double>, food);
    QFETCH(QList<double>, service);
    const auto weeks = readTrends(JsonText::parse(trends));
    QVERIFY(weeks);
    // Checked before the loop, since a shorter result would otherwise be read past its end.
    QCOMPARE(static_cast<qsizetype>(weeks->size()), labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const auto &week = (*weeks)[static_cast<std::size_t>(i)];
        QCOMPARE(week.label, labels[i]);
        // QCOMPARE compares doubles with a small tolerance, so averages need not match to the last
        // bit.
        QCOMPARE(week.food, food[i]);
        QCOMPARE(week.service, service[i]);
    }
}

// In these reports one bad entry makes the whole report missing; it is not skipped. Which type a
// number must have differs between reports, so the rows cannot be copied from one to another.
void TestAnalyticsRules::wrongShapesReadAsMissing_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("json");
    QTest::newRow("summary array") << "summary"
                                   << "[]";
    QTest::newRow("summary null") << "summary"
                                  << "null";
    // An empty list of trends counts as missing, not as a chart without weeks.
    QTest::newRow("trends empty") << "trends"
                                  << "[]";
    QTest::newRow("trends object") << "trends"
                                   << R"({"day":"2024-01-01"})";
    // Trend averages must be strings, although the summary takes strings and numbers alike.
    QTest::newRow("trends number average") << "trends"
                                           << R"([{"day":"2024-01-01","avg_food":4,"avg_service":"4"}])";
    QTest::newRow("trends bad day") << "trends"
                                    << R"([{"day":"01/01/2024","avg_food":"4","avg_service":"4"}])";
    QTest::newRow("trends text average") << "trends"
                                         << R"([{"day":"2024-01-01","avg_food":"good","avg_service":"4"}])";
    QTest::newRow("trends entry no object") << "trends"
                                            << "[1]";
    QTest::newRow("keywords object") << "keywords"
                                     << R"({"word":"a","count":1})";
    // The opposite of the monthly counts further down: here the count must be a number, there a
    // string holding one.
    QTest::newRow("keywords count text") << "keywords"
                                         << R"([{"word":"a","count":"3"}])";
    QTest::newRow("keywords word number") << "keywords"
                                          << R"([{"word":7,"count":3}])";
    QTest::newRow("repeats name missing") << "repeats"
                                          << R"([{"customer_phone":"1","feedbacks":2}])";
    QTest::newRow("repeats phone number") << "repeats"
                                          << R"([{"customer_name":"A","customer_phone":1,"feedbacks":2}])";
    QTest::newRow("monthly count number") << "repeatMonthly"
                                          << R"([{"period":"2024-01","repeat_count":3}])";
    QTest::newRow("monthly count text") << "repeatMonthly"
                                        << R"([{"period":"2024-01","repeat_count":"many"}])";
    QTest::newRow("sentiment count text") << "sentimentDist"
                                          << R"([{"label":"Positive","count":"45"}])";
    QTest::newRow("sentiment negative count") << "sentimentDist"
                                              << R"([{"label":"Positive","count":-1}])";
    QTest::newRow("sentiment object") << "sentimentDist"
                                      << R"({"label":"Positive","count":1})";
}

void TestAnalyticsRules::wrongShapesReadAsMissing()
{
    QFETCH(QString, report);
    QFETCH(QString, json);
    const Json value = JsonText::parse(json);
    // Starts as false, so a report name in the table that matches no branch fails its row instead
    // of passing unread.
    bool missing = false;
    if (report == QLatin1String("summary"))
        missing = !readSummary(value);
    else if (report == QLatin1String("trends"))
        missing = !readTrends(value);
    else if (report == QLatin1String("keywords"))
        missing = !readKeywords(value);
    else if (report == QLatin1String("repeats"))
        missing = !readRepeats(value);
    else if (report == QLatin1String("repeatMonthly"))
        missing = !readRepeatMonthly(value);
    else if (report == QLatin1String("sentimentDist"))
        missing = !readSentimentDist(value);
    QVERIFY(missing);
}

// The index runs from 100 to 900 and fits 100 + 800 * count / largest, rounded. 1 of 10 gives 180,
// and the nearest hundred is 200.
void TestAnalyticsRules::keywordShades_data()
{
    QTest::addColumn<double>("count");
    QTest::addColumn<double>("largest");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("shade");
    QTest::newRow("most frequent") << 10.0 << 10.0 << 900 << 900;
    QTest::newRow("half") << 5.0 << 10.0 << 500 << 500;
    QTest::newRow("between hundreds") << 1.0 << 10.0 << 180 << 200;
    // 100 + 800 / 16 = 150, exactly between two shades, and the darker one wins. With 17 it is
    // 147.06, rounded to 147, and the lighter one is nearer.
    QTest::newRow("tie goes up") << 1.0 << 16.0 << 150 << 200;
    QTest::newRow("just under a tie") << 1.0 << 17.0 << 147 << 100;
    // 800 / 1600 is 0.5, so 100.5 becomes 101; rounding down or to even would give 100.
    QTest::newRow("half of the ratio rounds away") << 1.0 << 1600.0 << 101 << 100;
    QTest::newRow("zero count") << 0.0 << 10.0 << 100 << 100;
    // Nothing may be divided by a largest count of zero; the lightest shade is the answer.
    QTest::newRow("largest zero") << 0.0 << 0.0 << 100 << 100;
    // The plain ratio would be 3 and the index 2500, far outside the scale. The next row would
    // give -300 in the same way, and both end at 100.
    QTest::newRow("largest negative") << -3.0 << -1.0 << 100 << 100;
    QTest::newRow("negative count") << -5.0 << 10.0 << 100 << 100;
}

void TestAnalyticsRules::keywordShades()
{
    QFETCH(double, count);
    QFETCH(double, largest);
    QFETCH(int, index);
    QFETCH(int, shade);
    QCOMPARE(keywordShadeIndex(count, largest), index);
    QCOMPARE(nearestShade(index), shade);
    QCOMPARE(blueShade(shade), blueShade(nearestShade(index)));
    QCOMPARE(blueShade(900), Rgb(0xFF0D47A1));
    QCOMPARE(blueShade(200), Rgb(0xFF90CAF9));
}

// The label is compared with its case, and every label other than "Positive" and "Negative" is
// grey. The title cuts the fraction off and does not round: 45.9 gives "45%".
void TestAnalyticsRules::sentiment_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("count");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<QString>("title");
    QTest::newRow("positive") << "Positive" << 45.9 << quint32(green) << "45%";
    QTest::newRow("negative") << "Negative" << 12.0 << quint32(red) << "12%";
    QTest::newRow("lower case is other") << "positive" << 0.4 << quint32(grey) << "0%";
    QTest::newRow("neutral") << "Neutral" << 100.0 << quint32(grey) << "100%";
    // Larger than a 64-bit integer can hold, so a title made through such a conversion would show
    // a wrong number.
    QTest::newRow("huge count") << "Neutral" << 1e20 << quint32(grey) << "100000000000000000000%";
}

void TestAnalyticsRules::sentiment()
{
    QFETCH(QString, label);
    QFETCH(double, count);
    QFETCH(quint32, colour);
    QFETCH(QString, title);
    QCOMPARE(sentimentColor(label), colour);
    QCOMPARE(sentimentTitle(count), title);
}

// This reader is lenient where the others are strict: an entry with an unknown, capitalised or
// non-text sentiment is passed over and the rest is kept, in the order received.
void TestAnalyticsRules::sentimentKeywords()
{
    const auto words = readSentimentKeywords(JsonText::parse(R"([
        {"sentiment":"positive","word":"tasty"},
        {"sentiment":"Positive","word":"capital"},
        {"sentiment":"negative","word":"cold"},
        {"sentiment":"neutral","word":"okay"},
        {"sentiment":1,"word":"number"},
        {"sentiment":"positive","word":"friendly"}])"));
    QCOMPARE(words.positive, (QStringList{"tasty", "friendly"}));
    QCOMPARE(words.negative, QStringList{"cold"});
    // Null, like the object below, gives two empty lists; there is no separate state for a missing
    // report.
    QVERIFY(readSentimentKeywords(nullptr).positive.isEmpty());
    const auto wrong = readSentimentKeywords(JsonText::parse(R"({"sentiment":"positive","word":"x"})"));
    QVERIFY(wrong.positive.isEmpty() && wrong.negative.isEmpty());
}

// A phone may be absent or null, and both read as an empty string, while a phone given as a number
// makes the report missing. Feedbacks may be a number or a string, and a fraction stays visible:
// 2.5 becomes "2.5x".
void TestAnalyticsRules::repeats()
{
    const auto rows = readRepeats(JsonText::parse(R"([
        {"customer_name":"Asha","customer_phone":"9876543210","feedbacks":2},
        {"customer_name":"Ravi","feedbacks":"3"},
        {"customer_name":"Mei","customer_phone":null,"feedbacks":2.5}])"));
    QVERIFY(rows);
    // An exact size shows that the entries without a phone were not dropped, and it guards the
    // indexing below.
    QCOMPARE(rows->size(), std::size_t(3));
    QCOMPARE((*rows)[0].visits, QStringLiteral("2x"));
    QCOMPARE((*rows)[0].phone, QStringLiteral("9876543210"));
    QCOMPARE((*rows)[1].phone, QString());
    QCOMPARE((*rows)[1].visits, QStringLiteral("3x"));
    QCOMPARE((*rows)[2].visits, QStringLiteral("2.5x"));
}

// A report that failed and one whose body is a plain null are both stored as null, so later steps
// cannot and need not tell them apart.
void TestAnalyticsRules::decodeReport_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected"); // compact JSON of the stored value
    QTest::newRow("ok") << 200 << QByteArray(R"([{"word":"x"}])") << QByteArray("application/json")
                        << R"([{"word":"x"}])";
    // Success means status 200 alone; the body here is valid JSON and is still not used.
    QTest::newRow("201 is a failure") << 201 << QByteArray("[]") << QByteArray("application/json") << "null";
    QTest::newRow("204") << 204 << QByteArray() << QByteArray() << "null";
    QTest::newRow("500") << 500 << QByteArray(R"({"error":"x"})") << QByteArray("application/json") << "null";
    QTest::newRow("json null") << 200 << QByteArray("null") << QByteArray("application/json") << "null";
    QTest::newRow("not json") << 200 << QByteArray("<html>") << QByteArray("text/html") << "null";
    // The two bytes c3 a9 are one é in UTF-8, the encoding assumed when the header names none.
    QTest::newRow("utf-8 without charset") << 200 << QByteArray("[\"caf\xc3\xa9\"]") << QByteArray("application/json")
                                           << QString::fromUtf8("[\"caf\xc3\xa9\"]");
    // In Latin-1 the same letter is the single byte e9, so the charset from the header has to be
    // applied before the JSON is parsed.
    QTest::newRow("latin-1 named") << 200 << QByteArray("[\"caf\xe9\"]")
                                   << QByteArray("application/json; charset=iso-8859-1")
                                   << QString::fromUtf8("[\"caf\xc3\xa9\"]");
    // A lone e9 is not valid UTF-8. The whole report is then null, and no replacement character
    // gets into a word.
    QTest::newRow("bad utf-8 named") << 200 << QByteArray("[\"caf\xe9\"]")
                                     << QByteArray("application/json; charset=utf-8") << "null";
}

void TestAnalyticsRules::decodeReport()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);
    Http::Response response;
    response.status = status;
    response.body = body;
    response.contentType = contentType;
    // Comparing the encoded text covers value and type in one step: a stored string "null" would
    // come out in quotes.
    QCOMPARE(QString::fromUtf8(JsonText::encode(Analytics::decodeReport(response))), expected);
}

// Runs with a QCoreApplication only, so it needs no display; a test that creates a widget does not
// belong in this program.
QTEST_GUILESS_MAIN(TestAnalyticsRules)
#include "tst_analytics_rules.moc"
