// The list of tables for a sheet of QR cards as a manager types it: ranges, names, and every
// refusal with its message; the card's own refusal of a table text against its QR encoder.

#include "core/qr_payload.h"
#include "core/table_list.h"
#include "screens/qr/qr_code_view.h"

#include <QtTest>

#include <stdexcept>

namespace {

// The link parts are shared by cardRefusal and the encoder test. Both have to build the payload
// from the same values, because the room left for the table text depends on how long these are.
const QString frontend = QStringLiteral("https://guests.example/app");
const QString slug = QStringLiteral("spice-hub");

// Both ends are included, so numbers(1, 3) gives 1, 2, 3. A start above the end gives an empty
// list.
QStringList numbers(int from, int to)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << QString::number(n);
    return out;
}

// Binds the link parts so that only the table text is left as a parameter, which is the shape
// TableList::parse takes for its refusal callback. An empty result means the card accepts the
// text.
QString cardRefusal(const QString &table)
{
    return QrPayload::tableTextRefusal(frontend, slug, 3, table);
}

} // namespace

// Checks the typed table list from both sides. The parser rows feed text through TableList::parse
// with the real card refusal plugged in, and the encoder rows then check that refusal against what
// QrMatrix::encode can really hold. QtTest pairs each slot with the _data slot of the same name,
// so the two must be renamed together.
class TestTableList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parses_data();
    void parses();
    void countText_data();
    void countText();
    void refusalMatchesTheCardsEncoder_data();
    void refusalMatchesTheCardsEncoder();
};

void TestTableList::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("error");

    const QString longName(3000, QLatin1Char('x'));
    QTest::newRow("ranges and names") << "1-20, Patio 1, Patio 2, 30-32"
                                      << numbers(1, 20) + QStringList{"Patio 1", "Patio 2", "30", "31", "32"} << "";
    QTest::newRow("one name trimmed") << "  Patio 1  " << QStringList{"Patio 1"} << "";
    QTest::newRow("inner spaces kept") << "Roof  Top" << QStringList{"Roof  Top"} << "";
    QTest::newRow("spaces around the dash") << "1 - 3" << QStringList{"1", "2", "3"} << "";
    QTest::newRow("range of one") << "5-5" << QStringList{"5"} << "";
    // The width of the typed start is kept: 08-11 pads 8 and 9 to two digits, while 10 and 11
    // already fill them.
    QTest::newRow("leading zeros keep their width") << "08-11" << QStringList{"08", "09", "10", "11"} << "";
    QTest::newRow("empty items skipped") << ",, 1 ,, 2," << QStringList{"1", "2"} << "";
    // Only digits on both sides of a single dash make a range. 1-B has a digit on one side only,
    // so it stays a name.
    QTest::newRow("dash with letters is a name") << "Patio-1, A-B, 1-B" << QStringList{"Patio-1", "A-B", "1-B"} << "";
    QTest::newRow("two dashes is a name") << "1-2-3" << QStringList{"1-2-3"} << "";
    // These are digits to Unicode, so a check that accepts more than 0 to 9 would turn this name
    // into a range.
    QTest::newRow("non-ASCII digits are a name") << "١-٣" << QStringList{"١-٣"} << "";
    QTest::newRow("non-ASCII name") << "Terrasse é" << QStringList{"Terrasse é"} << "";
    QTest::newRow("exactly the limit") << "1-500" << numbers(1, 500) << "";
    // Duplicates are found without regard to case, and the message shows the later spelling.
    QTest::newRow("different case of the same letters") << "A1, a1" << QStringList{}
                                                        << "Listed more than once: a1";

    QTest::newRow("empty") << "" << QStringList{} << "Enter at least one table";
    QTest::newRow("only separators") << " , ,, " << QStringList{} << "Enter at least one table";
    QTest::newRow("backwards") << "20-1" << QStringList{} << "\"20-1\" runs backwards: write it as 1-20";
    // The suggestion swaps the two ends as typed, so the leading zero of 010 survives.
    QTest::newRow("backwards, leading zeros") << "Bar, 010-9" << QStringList{}
                                              << "\"010-9\" runs backwards: write it as 9-010";
    QTest::newRow("open end") << "1-4, 5-" << QStringList{} << "\"5-\" is missing a number: write a range as 1-20";
    QTest::newRow("open start") << "-5" << QStringList{} << "\"-5\" is missing a number: write a range as 1-20";
    QTest::newRow("dash alone") << "1, -" << QStringList{} << "\"-\" is missing a number: write a range as 1-20";
    QTest::newRow("one over the limit") << "1-501" << QStringList{}
                                        << "501 tables: a sheet holds at most 500; split the list";
    // The limit counts the whole list: 400 + 1 + 100 = 501, although no single item is over it.
    QTest::newRow("over the limit across items") << "1-400, Bar, 401-500" << QStringList{}
                                                 << "501 tables: a sheet holds at most 500; split the list";
    // The end does not fit in 64 bits, so the message gives no exact count. The range has to be
    // refused before it is expanded.
    QTest::newRow("huge range") << "1-99999999999999999999999" << QStringList{}
                                << "Far more than 500 tables: a sheet holds at most 500; split the list";
    QTest::newRow("duplicate in a range") << "1-5, 3" << QStringList{} << "Listed more than once: 3";
    // Patio 1 and 1 are different tables. The final 1-3 repeats only the 2, and the duplicates are
    // named in the order in which they repeat.
    QTest::newRow("duplicates all named") << "Patio 1, 2, Patio 1, 1-3" << QStringList{}
                                          << "Listed more than once: Patio 1, 2";
    // Ten tables repeat; the first five are named and the other five only counted.
    QTest::newRow("many duplicates shortened") << "1-10, 1-10" << QStringList{}
                                               << "Listed more than once: 1, 2, 3, 4, 5 and 5 more";
    // The callback's refusal is reported with the table's name cut to 39 characters and an
    // ellipsis, so that 3000 characters do not fill the message.
    QTest::newRow("name the card refuses")
        << "1, " + longName << QStringList{}
        << "Table \"" + QString(39, QLatin1Char('x')) + "…\": Table number too long for a QR code";
}

void TestTableList::parses()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tables);
    QFETCH(QString, error);
    // The error is compared first, so a failing row shows the message rather than a bare list
    // difference. Rows with an error also expect an empty list: a refused text hands over no
    // partial result.
    const TableList::Parsed parsed = TableList::parse(text, cardRefusal);
    QCOMPARE(parsed.error, error);
    QCOMPARE(parsed.ok(), error.isEmpty());
    QCOMPARE(parsed.tables, tables);
}

void TestTableList::countText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << 1 << "1 table";
    QTest::newRow("several") << 25 << "25 tables";
    QTest::newRow("limit") << 500 << "500 tables";
}

void TestTableList::countText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(TableList::countText(count), text);
}

// The sheet refuses exactly the table texts whose payload the card's encoder cannot hold.
void TestTableList::refusalMatchesTheCardsEncoder_data()
{
    QTest::addColumn<QString>("table");
    const QString prefix = QrPayload::tablePayload(frontend, slug, 3, QString());
    // Bytes left once the payload with an empty table is counted. Each plain letter takes one, so
    // a text of this length fits exactly and one more letter does not.
    const qsizetype room = QrPayload::maxPayloadBytes - prefix.toUtf8().size();
    QTest::newRow("last that fits") << QString(room, QLatin1Char('a'));
    QTest::newRow("one byte over") << QString(room + 1, QLatin1Char('a'));
    // A space is three payload bytes once encoded.
    QTest::newRow("encoded bytes count") << QStringLiteral("a") + QString(room / 3 + 1, QLatin1Char(' ')) + QStringLiteral("a");
    QTest::newRow("short") << QStringLiteral("A 12");
    QTest::newRow("empty") << QString();
}

void TestTableList::refusalMatchesTheCardsEncoder()
{
    QFETCH(QString, table);
    const QString refusal = cardRefusal(table);
    // An empty table is refused for being missing, not for its size, so the encoder has no say in
    // this row.
    if (table.isEmpty()) {
        QCOMPARE(refusal, QStringLiteral("Required"));
        return;
    }
    bool encodes = true;
    try {
        (void)QrMatrix::encode(QrPayload::tablePayload(frontend, slug, 3, table));
    } catch (const std::length_error &) {
        // Only std::length_error counts as too long; another exception is not caught here and does
        // not pass for a refusal.
        encodes = false;
    }
    // Compared in both directions: a refusal of a text that encodes fails, and so does an accepted
    // text that does not.
    QCOMPARE(refusal.isEmpty(), encodes);
    if (!encodes)
        QCOMPARE(refusal, QStringLiteral("Table number too long for a QR code"));
}

QTEST_GUILESS_MAIN(TestTableList)
#include "tst_table_list.moc"
