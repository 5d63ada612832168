// What a feedback card derives from its entry: dates in local and UTC form, colours, verdicts,
// the integer readings of the win-back dialog, and the texts of the order-details sheet.

#include "core/emoji_text.h"
#include "core/feedback_format.h"
#include "support/time_zone.h"

#include <QtTest>

using namespace FeedbackFormat;
using testsupport::useTimeZone;

// Works as pairs of slots: Qt Test runs a _data slot to fill a table, then runs its partner for
// the rows of that table, and cleanup() follows each row. The partner fetches columns by name and
// compares them with what the FeedbackFormat or EmojiText functions return. The process time zone
// is the one piece of state the tests share: the date and card tests set it before they parse,
// because both reading a date without a zone and writing the local text depend on it. JSON rows
// hold raw bytes that the partner parses, so a row can give a key a wrong type or leave it out.
class TestFeedbackFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after a failed row too, so a zone set by one row can't leak into the
    // next. QVERIFY turns a zone that could not be set into a test failure instead of wrong dates
    // later.
    void cleanup() { QVERIFY(useTimeZone("UTC")); }

    void readsDatesInTheLocalZone_data();
    void readsDatesInTheLocalZone();
    void rejectsInvalidDates_data();
    void rejectsInvalidDates();
    void ratingRules_data();
    void ratingRules();
    void integerReadings_data();
    void integerReadings();
    void cardTexts_data();
    void cardTexts();
    void colourEmojiMarkup_data();
    void colourEmojiMarkup();
    void orderTexts_data();
    void orderTexts();
};

// Two readings are expected from one moment: dateText in the zone of the row and feedbackTime in
// UTC. Column names and types must match the QFETCH lines of the partner slot, which looks them up
// at run time.
void TestFeedbackFormat::readsDatesInTheLocalZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("createdAt");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("feedbackTime");

    const QByteArray kolkata = "Asia/Kolkata";
    const QByteArray newYork = "America/New_York";
    // Kolkata is 5 h 30 min ahead of UTC, so 14:30Z reads 20:00 there, written as 08:00 PM. The
    // UTC form keeps 14:30 and has three fraction digits even though the input has none.
    QTest::newRow("utc, +05:30 machine") << kolkata << "2024-03-05T14:30:00Z"
                                         << "05 Mar 2024, 08:00 PM"
                                         << "2024-03-05 14:30:00.000Z";
    QTest::newRow("utc, -05:00 machine") << newYork << "2024-03-05T14:30:00Z"
                                         << "05 Mar 2024, 09:30 AM"
                                         << "2024-03-05 14:30:00.000Z";
    // Without a zone the clock time is taken as local, so the date text repeats 14:30 and the UTC
    // form moves: 14:30 minus 5:30 gives 09:00. The New York row below moves the other way, 14:30
    // plus 5:00 giving 19:30.
    QTest::newRow("no zone is local, +05:30") << kolkata << "2024-03-05T14:30:00"
                                              << "05 Mar 2024, 02:30 PM"
                                              << "2024-03-05 09:00:00.000Z";
    QTest::newRow("no zone is local, -05:00") << newYork << "2024-03-05T14:30:00"
                                              << "05 Mar 2024, 02:30 PM"
                                              << "2024-03-05 19:30:00.000Z";
    // New York is 4 hours behind UTC in July, not 5, so 14:30 becomes 18:30Z. The offset has to
    // come from the date being read and not from today's date or a fixed value.
    QTest::newRow("no zone in summer time") << newYork << "2024-07-01T14:30:00"
                                            << "01 Jul 2024, 02:30 PM"
                                            << "2024-07-01 18:30:00.000Z";
    // New York clocks jump from 02:00 to 03:00 on this date, so 02:30 does not exist there. Read
    // with the offset from before the jump (-05:00) it is 07:30Z, and that moment shows as 03:30
    // in summer time. The date is accepted, not refused.
    QTest::newRow("skipped local hour moves forward") << newYork << "2024-03-10T02:30:00"
                                                      << "10 Mar 2024, 03:30 AM"
                                                      << "2024-03-10 07:30:00.000Z";
    // QDateTime counts in milliseconds, so the last three digits would be lost if the moment were
    // held in one alone. The UTC form needs them, while the date text stops at minutes.
    QTest::newRow("microseconds") << kolkata << "2024-03-05T14:30:00.123456Z"
                                  << "05 Mar 2024, 08:00 PM"
                                  << "2024-03-05 14:30:00.123456Z";
    // The milliseconds are zero and the rest is 1, so both groups must be padded: 000 and 001.
    // Without padding the fraction would read as a different number.
    QTest::newRow("one microsecond") << kolkata << "2024-03-05T14:30:00.000001Z"
                                     << "05 Mar 2024, 08:00 PM"
                                     << "2024-03-05 14:30:00.000001Z";
    // Six digits are written when the part below a millisecond is not zero. Here .120000 leaves
    // 000 for that part, so three digits remain.
    QTest::newRow("zero microseconds are left out") << kolkata << "2024-03-05T14:30:00.120000Z"
                                                    << "05 Mar 2024, 08:00 PM"
                                                    << "2024-03-05 14:30:00.120Z";
    // Fraction digits count from the left: .5 is 500 milliseconds, not 5.
    QTest::newRow("one fraction digit") << kolkata << "2024-03-05T14:30:00.5Z"
                                        << "05 Mar 2024, 08:00 PM"
                                        << "2024-03-05 14:30:00.500Z";
    // Digits after the sixth are dropped without rounding. Rounding .123456789 would give .123457.
    QTest::newRow("nanoseconds cut to micro") << kolkata << "2024-03-05T14:30:00.123456789Z"
                                              << "05 Mar 2024, 08:00 PM"
                                              << "2024-03-05 14:30:00.123456Z";
    QTest::newRow("comma fraction") << kolkata << "2024-03-05T14:30:00,25Z"
                                    << "05 Mar 2024, 08:00 PM"
                                    << "2024-03-05 14:30:00.250Z";
    // An explicit offset beats the zone of the machine. 20:00 at +05:30 is 14:30Z, which a New
    // York machine shows as 09:30 AM.
    QTest::newRow("offset +05:30") << newYork << "2024-03-05T20:00:00+05:30"
                                   << "05 Mar 2024, 09:30 AM"
                                   << "2024-03-05 14:30:00.000Z";
    // An offset may also lack its colon, here -0800: 06:30 plus 8 hours is 14:30Z. The row after
    // this one leaves out the minutes as well, and 15:30 at +01 is again 14:30Z.
    QTest::newRow("offset -0800") << kolkata << "2024-03-05T06:30:00-0800"
                                  << "05 Mar 2024, 08:00 PM"
                                  << "2024-03-05 14:30:00.000Z";
    QTest::newRow("offset hours only") << kolkata << "2024-03-05T15:30:00.250+01"
                                       << "05 Mar 2024, 08:00 PM"
                                       << "2024-03-05 14:30:00.250Z";
    QTest::newRow("offset with micros") << newYork << "2024-03-05T09:30:00.000250-05:00"
                                        << "05 Mar 2024, 09:30 AM"
                                        << "2024-03-05 14:30:00.000250Z";
    QTest::newRow("space and lower-case z") << kolkata << "2024-03-05 14:30:00z"
                                            << "05 Mar 2024, 08:00 PM"
                                            << "2024-03-05 14:30:00.000Z";
    QTest::newRow("basic format") << kolkata << "20240305T143000Z"
                                  << "05 Mar 2024, 08:00 PM"
                                  << "2024-03-05 14:30:00.000Z";
    QTest::newRow("no seconds") << kolkata << "2024-03-05T14:30Z"
                                << "05 Mar 2024, 08:00 PM"
                                << "2024-03-05 14:30:00.000Z";
    // 18:30Z plus 5:30 is 00:00 of the next day. On a 12-hour clock hour 0 must be written as 12
    // with AM, and hour 12 in the next row stays 12 with PM.
    QTest::newRow("midnight is 12 AM") << kolkata << "2024-03-04T18:30:00Z"
                                       << "05 Mar 2024, 12:00 AM"
                                       << "2024-03-04 18:30:00.000Z";
    QTest::newRow("noon is 12 PM") << kolkata << "2024-03-05T06:30:00Z"
                                   << "05 Mar 2024, 12:00 PM"
                                   << "2024-03-05 06:30:00.000Z";
    // 03:05Z minus 5 hours is 22:05 on the day before, so day, month and year all change together.
    // They must be taken from the local time, never from the input text.
    QTest::newRow("local date is the previous year") << newYork << "2024-01-01T03:05:00Z"
                                                     << "31 Dec 2023, 10:05 PM"
                                                     << "2024-01-01 03:05:00.000Z";
    // 23:00Z plus 5:30 passes midnight. 2024 is a leap year, so the day after 28 February is the
    // 29th and not 1 March.
    QTest::newRow("local date is the next day") << kolkata << "2024-02-28T23:00:00Z"
                                                << "29 Feb 2024, 04:30 AM"
                                                << "2024-02-28 23:00:00.000Z";
    // A date alone counts as 00:00 in the local zone, not in UTC. Midnight in Kolkata is 18:30Z of
    // the day before, so the UTC form shows 4 March.
    QTest::newRow("date alone is local midnight") << kolkata << "2024-03-05"
                                                  << "05 Mar 2024, 12:00 AM"
                                                  << "2024-03-04 18:30:00.000Z";
}

// The zone must be set before parsing, because a text without a zone is turned into a moment with
// it, and dateText() then writes that moment with the same zone.
void TestFeedbackFormat::readsDatesInTheLocalZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, createdAt);
    QFETCH(QString, dateText);
    QFETCH(QString, feedbackTime);
    QVERIFY(useTimeZone(zone));

    const auto moment = parseIsoDateTime(createdAt);
    // QVERIFY leaves the function when it fails, so the optional is not dereferenced while it is
    // empty.
    QVERIFY(moment);
    // The fetched variables dateText and feedbackTime hide the functions of the same names inside
    // this slot. The calls need the namespace in front, despite the using directive at the top.
    QCOMPARE(FeedbackFormat::dateText(*moment), dateText);
    QCOMPARE(FeedbackFormat::feedbackTime(*moment), feedbackTime);
}

void TestFeedbackFormat::rejectsInvalidDates_data()
{
    QTest::addColumn<QString>("createdAt");
    // The cases cover values out of range (month 13, 29 February in a year that is not a leap
    // year, hour 24, second 61, offset +24:00), parts with missing digits (a point with no
    // fraction, +5:30, minute 3), date and time separators of other styles, a half-dashed date,
    // and extra characters before or after. Each text doubles as the name of its row, so a failure
    // names the input that was accepted.
    for (const char *text : {"", "yesterday", "2024-13-01T00:00:00Z", "2023-02-29T10:00:00Z", "2024-04-31",
             "2024-03-05T24:00:00Z", "2024-03-05T14:60:00Z", "2024-03-05T14:30:61Z", "2024-03-05T14:30:00.Z",
             "2024-03-05T14:30:00+5:30", "2024-03-05T14:30:00+24:00", "2024-03-05T14:30:00 ", "2024/03/05 14:30",
             "05-03-2024 14:30", "2024-0305", "2024-03-05T14:30:00Zjunk", "2024-03-05T14:3", " 2024-03-05T14:30:00Z"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TestFeedbackFormat::rejectsInvalidDates()
{
    QFETCH(QString, createdAt);
    QVERIFY(!parseIsoDateTime(createdAt));
}

// The rows fix these limits: a rating of 4 or more is excellent, 3 is okay, 2 or less needs
// attention. The card is red as soon as one rating is 2 or less, green when both are at least 4,
// and plain otherwise. Win-back is offered unless both are at least 4, so 5/3 has a plain card and
// still offers it.
void TestFeedbackFormat::ratingRules_data()
{
    QTest::addColumn<qint64>("food");
    QTest::addColumn<qint64>("service");
    QTest::addColumn<int>("tone");
    QTest::addColumn<QString>("foodVerdict");
    QTest::addColumn<QString>("serviceVerdict");
    QTest::addColumn<bool>("winBack");

    // The tones travel through the table as int, so a mismatch prints as two numbers. The test
    // slot casts the result of cardTone() in the same way.
    const int plain = int(CardTone::Default), red = int(CardTone::Unhappy), green = int(CardTone::Happy);
    const QString excellent = QStringLiteral("✅ Excellent");
    const QString okay = QStringLiteral("🙂 Okay");
    const QString attention = QStringLiteral("⚠️ Needs Attention");
    QTest::newRow("3/4") << qint64(3) << qint64(4) << plain << okay << excellent << true;
    QTest::newRow("2/5") << qint64(2) << qint64(5) << red << attention << excellent << true;
    QTest::newRow("4/4") << qint64(4) << qint64(4) << green << excellent << excellent << false;
    QTest::newRow("5/3") << qint64(5) << qint64(3) << plain << excellent << okay << true;
    QTest::newRow("3/3") << qint64(3) << qint64(3) << plain << okay << okay << true;
    QTest::newRow("5/2") << qint64(5) << qint64(2) << red << excellent << attention << true;
    // Ratings outside 1 to 5 are not refused; they fall into the nearest class. 0 and -1 count as
    // low here, and 7 counts as high in the next row.
    QTest::newRow("0/-1") << qint64(0) << qint64(-1) << red << attention << attention << true;
    QTest::newRow("7/5") << qint64(7) << qint64(5) << green << excellent << excellent << false;
}

void TestFeedbackFormat::ratingRules()
{
    QFETCH(qint64, food);
    QFETCH(qint64, service);
    QFETCH(int, tone);
    QFETCH(QString, foodVerdict);
    QFETCH(QString, serviceVerdict);
    QFETCH(bool, winBack);
    QCOMPARE(int(cardTone(food, service)), tone);
    QCOMPARE(getStatusLabel(food), foodVerdict);
    QCOMPARE(getStatusLabel(service), serviceVerdict);
    QCOMPARE(winBackOffered(food, service), winBack);
}

// One table serves two readers. Where isInteger is false, value is the 0 that the lenient reader
// must return, so a row for refused text has to carry 0.
void TestFeedbackFormat::integerReadings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<qint64>("value");

    QTest::newRow("20") << "20" << true << qint64(20);
    QTest::newRow("spaces around") << " 35 " << true << qint64(35);
    QTest::newRow("tab and newline") << "\t7\n" << true << qint64(7);
    QTest::newRow("plus sign") << "+12" << true << qint64(12);
    QTest::newRow("minus sign") << "-3" << true << qint64(-3);
    // The 0x prefix switches to base 16: 1 x 16 + 15 = 31. Prefix and digits may be in either
    // case, and a sign goes before the prefix, as the next two rows show.
    QTest::newRow("hex") << "0x1F" << true << qint64(31);
    QTest::newRow("upper-case hex") << "0XfF" << true << qint64(255);
    QTest::newRow("negative hex") << "-0x10" << true << qint64(-16);
    QTest::newRow("leading zeros") << "007" << true << qint64(7);
    QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    // The magnitude 9223372036854775808 is one more than the largest qint64. Reading the digits as
    // a positive number first and negating afterwards would overflow on this row.
    QTest::newRow("smallest") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
    QTest::newRow("largest hex") << "0x7fffffffffffffff" << true << std::numeric_limits<qint64>::max();
    // One above the largest value must be refused and not wrapped. The hex row below has the bit
    // pattern of the smallest qint64, yet it counts as a positive number that is too wide.
    QTest::newRow("one too many") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("hex too wide") << "0x8000000000000000" << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("blank") << "   " << false << qint64(0);
    QTest::newRow("sign alone") << "-" << false << qint64(0);
    QTest::newRow("0x alone") << "0x" << false << qint64(0);
    QTest::newRow("real") << "1.5" << false << qint64(0);
    QTest::newRow("inner space") << "1 2" << false << qint64(0);
    QTest::newRow("two signs") << "+-4" << false << qint64(0);
    QTest::newRow("hex digit without 0x") << "1F" << false << qint64(0);
    // An Arabic-Indic digit. QChar::isDigit() says true for it, so the reader has to test for
    // ASCII 0 to 9 itself.
    QTest::newRow("non-ASCII digits") << QStringLiteral("٣") << false << qint64(0);
}

// Both readers must agree on accepted text. On refused text they part: parseInteger() gives no
// value and parseIntegerOrZero() gives 0, so a real 0 and a refusal can be told apart with the
// first one alone.
void TestFeedbackFormat::integerReadings()
{
    QFETCH(QString, text);
    QFETCH(bool, isInteger);
    QFETCH(qint64, value);
    const auto strict = parseInteger(text);
    QCOMPARE(strict.has_value(), isInteger);
    if (strict)
        QCOMPARE(*strict, value);
    QCOMPARE(parseIntegerOrZero(text), value);
}

// A card that is not drawable still fills its first four texts and leaves the date and both
// ratings empty. The table number is kept apart from its shown text: it is present when the JSON
// value is a string.
void TestFeedbackFormat::cardTexts_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("drawable");
    QTest::addColumn<QStringList>("texts"); // title, restaurant, table, comment, date, food, service
    QTest::addColumn<QString>("tableNumber"); // empty: the table number is not text

    // Adjacent raw strings join into one JSON object. The key named extra shows that unknown keys
    // do no harm.
    const QByteArray full = R"({"customer_name":"Asha","customer_phone":"+91 98765","restaurant_name":"Spice Hub",)"
                            R"("table_number":"T4","comment":"Loved it","created_at":"2024-03-05T14:30:00Z",)"
                            R"("food_rating":3,"service_rating":4,"extra":true})";
    QTest::newRow("complete") << full << true
                              << QStringList{"Asha (+91 98765)", "Restaurant: Spice Hub", "Table No: T4",
                                     "Comment: Loved it", "Date: 05 Mar 2024, 08:00 PM", "Food: 3", "Service: 4"}
                              << "T4";
    // The four shown keys may be missing: they read as the word null and the card stays drawable.
    // The date and the two ratings are what drawing depends on.
    QTest::newRow("missing shown keys read null")
        << QByteArray(R"({"created_at":"2024-03-05T14:30:00Z","food_rating":5,"service_rating":5})") << true
        << QStringList{"null (null)", "Restaurant: null", "Table No: null", "Comment: null",
               "Date: 05 Mar 2024, 08:00 PM", "Food: 5", "Service: 5"}
        << "";
    // Values that are not text are written out: 98765 without quotes, and a list as [a, 1.5] with
    // its strings unquoted. Table 7 is shown like any other, but because it is a number
    // tableNumber stays absent, which the empty last column expects.
    QTest::newRow("values in their text form")
        << QByteArray(R"({"customer_name":"Ravi","customer_phone":98765,"restaurant_name":null,"table_number":7,)"
                      R"("comment":["a",1.5],"created_at":"2024-03-05T14:30:00Z","food_rating":1,"service_rating":2})")
        << true
        << QStringList{"Ravi (98765)", "Restaurant: null", "Table No: 7", "Comment: [a, 1.5]",
               "Date: 05 Mar 2024, 08:00 PM", "Food: 1", "Service: 2"}
        << "";

    // One bad field empties the date and both ratings together. The row with an invalid date
    // expects no food or service text even though its ratings 3 and 4 are fine.
    const QStringList unshown{"Asha (1)", "Restaurant: null", "Table No: T1", "Comment: null", "", "", ""};
    // Puts the common start of an entry before the part under test and closes the object. The
    // argument must be complete key and value pairs without a trailing comma.
    const auto bad = [](const char *rest) {
        return QByteArray(R"({"customer_name":"Asha","customer_phone":"1","table_number":"T1",)") + rest + '}';
    };
    QTest::newRow("invalid date") << bad(R"("created_at":"05/03/2024","food_rating":3,"service_rating":4)") << false
                                  << unshown << "T1";
    // A number is not accepted as a date, however plausible; the value must be a string.
    QTest::newRow("date not text") << bad(R"("created_at":1709649000,"food_rating":3,"service_rating":4)") << false
                                   << unshown << "T1";
    QTest::newRow("missing date") << bad(R"("food_rating":3,"service_rating":4)") << false << unshown << "T1";
    QTest::newRow("rating as text") << bad(
        R"("created_at":"2024-03-05T14:30:00Z","food_rating":"4","service_rating":4)")
                                    << false << unshown << "T1";
    // 4.0 equals 4 as a number but JSON parsing keeps it as a real. A rating must be stored as an
    // integer, so this entry is not drawable.
    QTest::newRow("real rating") << bad(R"("created_at":"2024-03-05T14:30:00Z","food_rating":4.0,"service_rating":4)")
                                 << false << unshown << "T1";
    QTest::newRow("missing rating") << bad(R"("created_at":"2024-03-05T14:30:00Z","food_rating":4)") << false << unshown
                                    << "T1";
}

// The zone is set before cardData() because the Date line is local time: 14:30Z is expected as
// 08:00 PM.
void TestFeedbackFormat::cardTexts()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, drawable);
    QFETCH(QStringList, texts);
    QFETCH(QString, tableNumber);
    QVERIFY(useTimeZone("Asia/Kolkata"));

    const CardData card = cardData(Json::parse(entry.toStdString()));
    QCOMPARE(card.drawable, drawable);
    QCOMPARE((QStringList{card.title, card.restaurant, card.table, card.comment, card.date, card.food, card.service}),
        texts);
    // An absent table number and an empty one compare equal here, since value_or() maps the first
    // to the second. The empty string in the table stands for absent.
    QCOMPARE(card.tableNumber.value_or(QString()), tableNumber);
    // The drawable rows share one created_at, so a single literal serves them. For the other rows
    // feedbackTime is left unchecked.
    if (drawable)
        QCOMPARE(card.feedbackTime, QStringLiteral("2024-03-05 14:30:00.000Z"));
}

// Verdicts and legend labels: a leading emoji goes to the caller's markup (the console draws it as a
// picture in the colour font, whatever text fonts also have it); the rest is escaped.
void TestFeedbackFormat::colourEmojiMarkup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    // The opening tag must match, character for character, the one built by the callback in the
    // test slot, as the results are compared as plain strings.
    const QString span = QStringLiteral("<span style=\"font-family:'Noto Color Emoji'\">");
    QTest::newRow("attention") << "⚠️ Needs Attention" << span + "⚠️</span> Needs Attention";
    QTest::newRow("excellent") << "✅ Excellent" << span + "✅</span> Excellent";
    QTest::newRow("neutral face") << "😐 Neutral" << span + "😐</span> Neutral";
    QTest::newRow("no space") << "🙂" << span + "🙂</span>";
    // The leading word goes to the callback when it starts with neither a letter nor a digit, so
    // <b> is treated like an emoji here. Both parts must come out escaped, the first by the
    // callback and the rest by colourRichText().
    QTest::newRow("markup escaped") << "<b> & <i>" << span + "&lt;b&gt;</span> &amp; &lt;i&gt;";
    QTest::newRow("no emoji") << "Food" << QStringLiteral("Food");
    QTest::newRow("digit first") << "4 & up" << QStringLiteral("4 &amp; up");
    // É is a letter outside ASCII. It must stay in the plain part, so a test for character codes
    // above 127 would not do for finding an emoji.
    QTest::newRow("accented letter first") << "Élan <b>" << QStringLiteral("Élan &lt;b&gt;");
    QTest::newRow("empty") << "" << QString();
}

void TestFeedbackFormat::colourEmojiMarkup()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    // The callback gets the leading word unescaped and escapes it itself. If colourRichText()
    // escaped it as well, <b> would come out as &amp;lt;b&amp;gt; and the markup row would fail.
    const auto span = [](const QString &emoji) {
        return QStringLiteral("<span style=\"font-family:'Noto Color Emoji'\">") + emoji.toHtmlEscaped()
            + QStringLiteral("</span>");
    };
    QCOMPARE(EmojiText::colourRichText(text, span), html);
}

// Name and payment are optional results that are present for JSON strings. The dash marks an
// absent one in the table, so a real name or payment of "-" can't be used in a row.
void TestFeedbackFormat::orderTexts_data()
{
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<QString>("name"); // "-": not text
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("lineTotal");
    QTest::addColumn<QString>("payment"); // "-": not text
    QTest::addColumn<QString>("grandTotal");

    // Numbers keep the kind they had in the JSON: 250.0 keeps its .0 and 500 gets no decimals.
    // Nothing is rounded or padded to two places.
    QTest::newRow("complete") << QByteArray(R"({"items":[{"name":"Paneer Tikka","quantity":2,"unit_price":250.0,)"
                                            R"("total_price":500}],"payment_type":"UPI","grand_total":580.5})")
                              << "Paneer Tikka"
                              << "Qty: 2 x ₹250.0"
                              << "₹500"
                              << "UPI"
                              << "₹580.5";
    QTest::newRow("missing values read null") << QByteArray(R"({"items":[{}]})") << "-"
                                              << "Qty: null x ₹null"
                                              << "₹null"
                                              << "-"
                                              << "₹null";
    // The same value is treated in two ways. As a name, 12 is refused; as a quantity or a total,
    // text, lists and null are written out, so "2" reads 2 and [1] reads [1].
    QTest::newRow("values not text") << QByteArray(R"({"items":[{"name":12,"quantity":"2","unit_price":[1],)"
                                                   R"("total_price":null}],"payment_type":5,"grand_total":"100"})")
                                     << "-"
                                     << "Qty: 2 x ₹[1]"
                                     << "₹null"
                                     << "-"
                                     << "₹100";
}

void TestFeedbackFormat::orderTexts()
{
    QFETCH(QByteArray, order);
    QFETCH(QString, name);
    QFETCH(QString, quantity);
    QFETCH(QString, lineTotal);
    QFETCH(QString, payment);
    QFETCH(QString, grandTotal);

    const Json value = Json::parse(order.toStdString());
    // The rows each hold an items array with one object, so index 0 exists. A new row without it
    // would need a different test, as the value is const and indexing can't add the entry.
    const OrderLineTexts line = orderLineTexts(value["items"][0]);
    QCOMPARE(line.name.value_or(QStringLiteral("-")), name);
    QCOMPARE(line.quantity, quantity);
    QCOMPARE(line.total, lineTotal);
    const OrderSummaryTexts summary = orderSummaryTexts(value);
    QCOMPARE(summary.payment.value_or(QStringLiteral("-")), payment);
    QCOMPARE(summary.grandTotal, grandTotal);
}

// Starts a QCoreApplication without a window system, which is enough for these text functions. The
// .moc include after it is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestFeedbackFormat)
#include "tst_feedback_format.moc"
