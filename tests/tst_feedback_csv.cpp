// Feedback entries as CSV: cell quoting and formula guards, the columns read from an entry, the
// whole file read back by an independent RFC 4180 reader, streamed writing, saving beside taken
// names, and the file name.

#include "core/errors.h"
#include "core/feedback_csv.h"
#include "core/feedback_format.h"
#include "support/csv_reader.h"
#include "support/time_zone.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using testsupport::readCsv;
using testsupport::useTimeZone;
using testsupport::withoutBom;

namespace {

// The numbered lookups below rely on this column order: at(1) is Name and at(6) is Comment. The
// expected rows of entryFields() and roundTrip() list their values in the same order.
const QStringList headerFields{QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Phone"),
    QStringLiteral("Table"), QStringLiteral("Food"), QStringLiteral("Service"), QStringLiteral("Comment"),
    QStringLiteral("Restaurant")};

// Only the name, the comment and the time vary. The other values are repeated by hand in the row
// lambda of roundTrip_data(), so a change here needs the same change there.
Json entry(const std::string &name, const std::string &comment, const std::string &createdAt = "2024-03-05T14:30:00Z")
{
    return Json{{"customer_name", name}, {"customer_phone", "98765 43210"}, {"restaurant_name", "Spice Hub"},
        {"table_number", "T4"}, {"comment", comment}, {"food_rating", 4}, {"service_rating", 5},
        {"created_at", createdAt}};
}

// The records of a written file, header first; fails the test when the file is not well formed.
std::vector<QStringList> readBack(const QByteArray &bytes)
{
    // A malformed file gives a logged warning and an empty vector. The failure itself comes from
    // the caller's check of the record count, which expects at least the header, so callers must
    // compare the size before they use front() or an index.
    const auto body = withoutBom(bytes);
    if (!body) {
        qWarning("no byte order mark");
        return {};
    }
    const auto records = readCsv(*body);
    if (!records) {
        qWarning("not RFC 4180");
        return {};
    }
    return *records;
}

std::vector<int> allOf(const Json &entries)
{
    std::vector<int> indices(entries.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = int(i);
    return indices;
}

} // namespace

class TestFeedbackCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each function and each data row, so a zone set by entryFields() or roundTrip()
    // does not carry over into the next test.
    void cleanup() { QVERIFY(useTimeZone("UTC")); }

    void cells_data();
    void cells();
    void entryFields_data();
    void entryFields();
    void roundTrip_data();
    void roundTrip();
    void chosenEntriesInOrder_data();
    void chosenEntriesInOrder();
    void streamedWritingMatches();
    void failedWriteIsReported();
    void savesBesideTakenNames();
    void failedSaveLeavesNothing();
    void fileNames_data();
    void fileNames();
};

// The expected bytes combine two rules. A text that begins with =, +, -, @, tab or carriage return
// gets an apostrophe in front; a text that contains a comma, quote, CR or LF is wrapped in quotes,
// with its inner quotes doubled.
void TestFeedbackCsv::cells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("cell");

    QTest::newRow("plain") << "Asha" << QByteArray("Asha");
    QTest::newRow("empty") << "" << QByteArray("");
    QTest::newRow("comma") << "good, fast" << QByteArray("\"good, fast\"");
    // The cell ends in three quotes: two are the doubled inner quote, the last one closes the
    // cell.
    QTest::newRow("quote") << "the \"special\"" << QByteArray("\"the \"\"special\"\"\"");
    QTest::newRow("only a quote") << "\"" << QByteArray("\"\"\"\"");
    QTest::newRow("line feed") << "a\nb" << QByteArray("\"a\nb\"");
    QTest::newRow("crlf inside") << "a\r\nb" << QByteArray("\"a\r\nb\"");
    QTest::newRow("non-ascii") << "Crème brûlée ₹ 😀" << QStringLiteral("Crème brûlée ₹ 😀").toUtf8();
    QTest::newRow("equals") << "=SUM(A1:A9)" << QByteArray("'=SUM(A1:A9)");
    QTest::newRow("plus") << "+91 98765" << QByteArray("'+91 98765");
    QTest::newRow("minus") << "-1" << QByteArray("'-1");
    QTest::newRow("at") << "@cmd" << QByteArray("'@cmd");
    QTest::newRow("tab") << "\tx" << QByteArray("'\tx");
    // The apostrophe stands inside the quotes because the guard becomes part of the text: \r=1
    // turns into '\r=1, which is then wrapped for its carriage return.
    QTest::newRow("carriage return, also quoted") << "\r=1" << QByteArray("\"'\r=1\"");
    QTest::newRow("formula with comma and quote")
        << "=HYPERLINK(\"http://x\",\"y\")" << QByteArray("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"");
    // Only the first character decides, so a sign further on, or one behind a space, changes
    // nothing.
    QTest::newRow("formula sign later") << "a=b+c" << QByteArray("a=b+c");
    QTest::newRow("leading space") << " =1" << QByteArray(" =1");
    QTest::newRow("apostrophe") << "'quoted" << QByteArray("'quoted");
}

void TestFeedbackCsv::cells()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, cell);
    QCOMPARE(FeedbackCsv::cell(text), cell);
}

// Each row gives the machine's zone, one entry as JSON text and the eight cells in header order.
// The cells are still without CSV quotes, as the comma in the date shows.
void TestFeedbackCsv::entryFields_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("entryJson");
    QTest::addColumn<QStringList>("fields");

    const QByteArray kolkata = "Asia/Kolkata";
    QTest::newRow("complete, utc time on a +05:30 machine")
        << kolkata
        << R"({"customer_name":"Asha","customer_phone":"98765","restaurant_name":"Spice Hub","table_number":"12",
               "comment":"Lovely","food_rating":4,"service_rating":3,"created_at":"2024-03-05T14:30:00Z"})"
        << QStringList{"05 Mar 2024, 08:00 PM", "Asha", "98765", "12", "4", "3", "Lovely", "Spice Hub"};
    // Without a Z the time is taken as it stands: 14:30 stays 02:30 PM and does not move to 08:00
    // PM.
    QTest::newRow("no zone is local time")
        << kolkata << R"({"created_at":"2024-03-05T14:30:00","food_rating":1,"service_rating":2})"
        << QStringList{"05 Mar 2024, 02:30 PM", "", "", "", "1", "2", "", ""};
    QTest::newRow("missing and null are empty")
        << kolkata << R"({"customer_name":null,"comment":null})" << QStringList{"", "", "", "", "", "", "", ""};
    // Values of other types are still written out. The phone number is too large for 32 bits and
    // must keep its ten digits, and the text inside the list appears without quotes.
    QTest::newRow("numbers in text form")
        << kolkata
        << R"({"customer_phone":9876543210,"table_number":7,"food_rating":4.5,"service_rating":true,"comment":[1,"a"]})"
        << QStringList{"", "", "9876543210", "7", "4.5", "true", "[1, a]", ""};
    QTest::newRow("unreadable date kept as sent")
        << kolkata << R"({"created_at":"yesterday"})" << QStringList{"yesterday", "", "", "", "", "", "", ""};
    QTest::newRow("date of another kind kept as sent")
        << kolkata << R"({"created_at":1709649000})" << QStringList{"1709649000", "", "", "", "", "", "", ""};
    // A JSON value that is no object still yields eight cells, all empty, so the row keeps its
    // width.
    QTest::newRow("not an object") << kolkata << R"("text")" << QStringList{"", "", "", "", "", "", "", ""};
    // In July New York is four hours behind UTC, so 01:15 becomes 21:15 on the evening before, and
    // the day and month change with the hour.
    QTest::newRow("new york evening") << QByteArray("America/New_York") << R"({"created_at":"2024-07-01T01:15:00Z"})"
                                      << QStringList{"30 Jun 2024, 09:15 PM", "", "", "", "", "", "", ""};
}

void TestFeedbackCsv::entryFields()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, entryJson);
    QFETCH(QStringList, fields);
    // The zone has to be in place before fields() and cardData() run, because the date text
    // depends on it.
    QVERIFY(useTimeZone(zone));
    const Json value = JsonText::parse(entryJson);
    QCOMPARE(FeedbackCsv::fields(value), fields);
    // The date is the card's own text, after its "Date: ".
    const FeedbackFormat::CardData card = FeedbackFormat::cardData(value);
    // Entries that cannot be drawn as a card skip this comparison. For the others, a change to the
    // date text has to reach both the cell and the card.
    if (card.drawable)
        QCOMPARE(QStringLiteral("Date: ") + fields.front(), card.date);
}

// The rows hold what a CSV reader gets back, so the wrapping quotes are gone from them while the
// guard's apostrophes remain.
void TestFeedbackCsv::roundTrip_data()
{
    QTest::addColumn<QString>("listJson");
    QTest::addColumn<std::vector<QStringList>>("rows");

    // 14:30 UTC seen from +05:30. The text contains a comma, so in the file this cell is quoted.
    const QString date = QStringLiteral("05 Mar 2024, 08:00 PM");
    const auto row = [&](const QString &name, const QString &comment) {
        return QStringList{date, name, "98765 43210", "T4", "4", "5", comment, "Spice Hub"};
    };
    const auto list = [](std::initializer_list<Json> entries) { return JsonText::encode(Json(entries)); };

    QTest::newRow("plain") << QString::fromUtf8(list({entry("Asha", "Lovely")}))
                           << std::vector<QStringList>{row("Asha", "Lovely")};
    QTest::newRow("commas and quotes") << QString::fromUtf8(list({entry("Rao, Jr.", R"(The "thali", and more)")}))
                                       << std::vector<QStringList>{row("Rao, Jr.", R"(The "thali", and more)")};
    // All three kinds of line break must come back unchanged, even the carriage return right
    // before the closing quote. The second entry shows that the reader still finds the next
    // record.
    QTest::newRow("line breaks in a comment")
        << QString::fromUtf8(list({entry("Asha", "first line\nsecond\r\nthird\r"), entry("Ben", "ok")}))
        << std::vector<QStringList>{row("Asha", "first line\nsecond\r\nthird\r"), row("Ben", "ok")};
    QTest::newRow("non-ascii") << QString::fromUtf8(list({entry("Zoë Çelik", "Crème brûlée 👍, नमस्ते")}))
                               << std::vector<QStringList>{row("Zoë Çelik", "Crème brûlée 👍, नमस्ते")};
    // A reader removes quotes but not the guard, so these texts come back one character longer
    // than they were sent.
    QTest::newRow("formula prefixes") << QString::fromUtf8(
        list({entry("=cmd|' /C calc'!A0", "+1"), entry("@SUM(1)", "-2"), entry("\tTab", "\rCR")}))
                                      << std::vector<QStringList>{row("'=cmd|' /C calc'!A0", "'+1"),
                                             row("'@SUM(1)", "'-2"), row("'\tTab", "'\rCR")};
    QTest::newRow("missing fields") << QStringLiteral(R"([{"customer_name":"Only a name"},{}])")
                                    << std::vector<QStringList>{
                                           QStringList{"", "Only a name", "", "", "", "", "", ""},
                                           QStringList{"", "", "", "", "", "", "", ""},
                                       };
    // The empty comment is the seventh of eight cells, so the row ends in 5,,Spice Hub.
    QTest::newRow("empty comment ends the row")
        << QString::fromUtf8(list({entry("Asha", "")})) << std::vector<QStringList>{row("Asha", "")};
    QTest::newRow("no entries") << QStringLiteral("[]") << std::vector<QStringList>{};
}

void TestFeedbackCsv::roundTrip()
{
    QFETCH(QString, listJson);
    QFETCH(std::vector<QStringList>, rows);
    QVERIFY(useTimeZone("Asia/Kolkata"));
    const Json entries = JsonText::parse(listJson);
    const QByteArray bytes = FeedbackCsv::document(entries, allOf(entries));
    // The literal is split because a hex escape takes in every hex digit that follows it; in one
    // piece, the D and a of Date would become part of \xBF.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "Date,Name,"));
    // Every line of the file, and only those, ends in CRLF (a bare LF or CR stays inside quotes).
    QVERIFY(bytes.endsWith("\r\n"));

    const std::vector<QStringList> records = readBack(bytes);
    // The extra record is the header. This check also keeps front() below from being called on an
    // empty vector.
    QCOMPARE(qsizetype(records.size()), qsizetype(rows.size()) + 1);
    QCOMPARE(records.front(), headerFields);
    for (std::size_t i = 0; i < rows.size(); ++i)
        QCOMPARE(records[i + 1], rows[i]);
}

void TestFeedbackCsv::chosenEntriesInOrder_data()
{
    QTest::addColumn<std::vector<int>>("indices");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("all") << std::vector<int>{0, 1, 2, 3} << QStringList{"a", "b", "c", "d"};
    QTest::newRow("some, in the order given") << std::vector<int>{3, 1} << QStringList{"d", "b"};
    QTest::newRow("none") << std::vector<int>{} << QStringList{};
    // Four entries have the indices 0 to 3, so -1, 4 and 99 are passed over without an error and
    // only 2 yields a row. 4 is the first index past the end.
    QTest::newRow("outside the list skipped") << std::vector<int>{-1, 2, 4, 99} << QStringList{"c"};
}

void TestFeedbackCsv::chosenEntriesInOrder()
{
    QFETCH(std::vector<int>, indices);
    QFETCH(QStringList, names);
    const Json entries = Json::array({entry("a", ""), entry("b", ""), entry("c", ""), entry("d", "")});
    const std::vector<QStringList> records = readBack(FeedbackCsv::document(entries, indices));
    QCOMPARE(qsizetype(records.size()), names.size() + 1);
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(records[std::size_t(i) + 1].at(1), names[i]);
}

void TestFeedbackCsv::streamedWritingMatches()
{
    // Enough entries for several pieces, each row different.
    Json entries = Json::array();
    // The filler runs from 0 to 96 characters, so row lengths vary, and the comma, quote and line
    // feed behind it force quoting in each comment.
    for (int i = 0; i < 12000; ++i)
        entries.push_back(entry("Guest " + std::to_string(i), std::string(std::size_t(i % 97), 'x') + ",\"\n"));
    std::vector<int> indices = allOf(entries);
    // Reversed, so that rows written in list order instead of index order would show: Guest 11999
    // must come first and Guest 0 last.
    std::reverse(indices.begin(), indices.end());
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(FeedbackCsv::writeDocument(buffer, entries, indices));
    // That is 786432 bytes, which 12000 rows exceed once they average 66 bytes.
    QVERIFY(buffer.data().size() > 3 * 256 * 1024);
    QCOMPARE(buffer.data(), FeedbackCsv::document(entries, indices));
    const std::vector<QStringList> records = readBack(buffer.data());
    QCOMPARE(records.size(), entries.size() + 1);
    QCOMPARE(records[1].at(1), QStringLiteral("Guest 11999"));
    QCOMPARE(records.back().at(1), QStringLiteral("Guest 0"));
}

void TestFeedbackCsv::failedWriteIsReported()
{
    QBuffer readOnly;
    // Opening succeeds and only the write fails: a device opened for reading refuses it with a
    // warning.
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    // Has to be announced before the call. It keeps the expected warning out of the log, and the
    // test fails if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ReadOnly device")));
    QVERIFY(!FeedbackCsv::writeDocument(readOnly, Json::array({entry("a", "")}), {0}));
}

void TestFeedbackCsv::savesBesideTakenNames()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Json entries = Json::array({entry("a", "first"), entry("b", "second")});
    const QString name = QStringLiteral("feedback_2024-03-05.csv");
    QFile taken(folder.filePath(name));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("already here");
    taken.close();

    const QString second = FeedbackCsv::saveInFolder(folder.path(), name, entries, {0});
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("feedback_2024-03-05 (2).csv"));
    // By now both the plain name and (2) exist. Another entry is chosen, so the two files can be
    // told apart by their comment.
    const QString third = FeedbackCsv::saveInFolder(folder.path(), name, entries, {1});
    QCOMPARE(QFileInfo(third).fileName(), QStringLiteral("feedback_2024-03-05 (3).csv"));

    // The taken file is untouched; each new one holds what it was given; nothing else is left.
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("already here"));
    for (const auto &[path, comment] :
        {std::pair{second, QStringLiteral("first")}, std::pair{third, QStringLiteral("second")}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::vector<QStringList> records = readBack(file.readAll());
        QCOMPARE(records.size(), std::size_t(2));
        QCOMPARE(records[1].at(6), comment);
    }
    // The occupied file plus the two saved ones. Hidden files count as well, so a temporary dot
    // file left behind would raise the number.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void TestFeedbackCsv::failedSaveLeavesNothing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("gone"));
    try {
        FeedbackCsv::saveInFolder(
            missing, QStringLiteral("feedback_2024-03-05.csv"), Json::array({entry("a", "")}), {0});
        QFAIL("saving into a missing folder succeeded");
    } catch (const Failure &failure) {
        QVERIFY2(failure.displayText().startsWith(QStringLiteral("FileSystemException: Cannot open file")),
            qPrintable(failure.displayText()));
    }
    // Looks in the parent and includes folders, so creating "gone" on the way would fail the test
    // just as a stray file would.
    QVERIFY(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void TestFeedbackCsv::fileNames_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("name");

    QTest::newRow("padded") << QDate(2024, 3, 5) << "feedback_2024-03-05.csv";
    QTest::newRow("end of year") << QDate(2025, 12, 31) << "feedback_2025-12-31.csv";
    QTest::newRow("leap day") << QDate(2028, 2, 29) << "feedback_2028-02-29.csv";
}

void TestFeedbackCsv::fileNames()
{
    QFETCH(QDate, day);
    QFETCH(QString, name);
    QCOMPARE(FeedbackCsv::fileName(day), name);
}

// Runs on a QCoreApplication, which is enough without widgets, so the test needs no display.
QTEST_GUILESS_MAIN(TestFeedbackCsv)
#include "tst_feedback_csv.moc"
