// Layout rules of printed reports: file name, rows per page, pages of a list, wrapping of chips,
// axis steps and label strides.
#include "core/report_layout.h"

#include <QtTest>

#include <stdexcept>

using IntList = std::vector<int>;
using RealList = std::vector<double>;
// The data tables carry these vectors as column values, which pass through Qt's meta-type system;
// the declaration makes the type known there.
Q_DECLARE_METATYPE(IntList)
Q_DECLARE_METATYPE(RealList)

class TestReportLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileName_data();
    void fileName();
    void rowsThatFit_data();
    void rowsThatFit();
    void pageRowCounts_data();
    void pageRowCounts();
    void pageRowCountsNeedRoomForARow();
    void wrapLines_data();
    void wrapLines();
    void axisStep_data();
    void axisStep();
    void labelStride_data();
    void labelStride();
};

void TestReportLayout::fileName_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("expected");
    // One-digit months and days are padded with a zero, so 7 March reads 03-07 and names sort by
    // date.
    QTest::newRow("padded month and day") << QDate(2026, 3, 7) << QStringLiteral("analytics_2026-03-07.pdf");
    QTest::newRow("year end") << QDate(2026, 12, 31) << QStringLiteral("analytics_2026-12-31.pdf");
    QTest::newRow("leap day") << QDate(2028, 2, 29) << QStringLiteral("analytics_2028-02-29.pdf");
}

void TestReportLayout::fileName()
{
    QFETCH(QDate, day);
    QFETCH(QString, expected);
    QCOMPARE(ReportLayout::analyticsReportFileName(day), expected);
}

void TestReportLayout::rowsThatFit_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("rowHeight");
    QTest::addColumn<int>("expected");
    QTest::newRow("exact") << 90.0 << 18.0 << 5;
    // 89.9 / 18 is about 4.99, which must count as 4: tolerance for rounding may not stretch to a
    // visibly missing strip.
    QTest::newRow("a part row does not count") << 89.9 << 18.0 << 4;
    // In doubles 0.3 * 3 comes out just below 0.9, yet three rows of 0.3 are expected, so plain
    // truncation of the quotient is not enough.
    QTest::newRow("rounding hair below a row") << 0.3 * 3 << 0.3 << 3;
    QTest::newRow("less than a row") << 17.0 << 18.0 << 0;
    QTest::newRow("no room") << 0.0 << 18.0 << 0;
    QTest::newRow("negative room") << -40.0 << 18.0 << 0;
    // A row height of zero or less has no meaningful quotient; the expected answer is no rows.
    QTest::newRow("zero row height") << 100.0 << 0.0 << 0;
    QTest::newRow("negative row height") << 100.0 << -5.0 << 0;
    // NaN compares false with everything, so a guard such as height <= 0 alone would let it
    // through.
    QTest::newRow("not a number") << qQNaN() << 18.0 << 0;
}

void TestReportLayout::rowsThatFit()
{
    QFETCH(double, height);
    QFETCH(double, rowHeight);
    QFETCH(int, expected);
    QCOMPARE(ReportLayout::rowsThatFit(height, rowHeight), expected);
}

void TestReportLayout::pageRowCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstRows");
    QTest::addColumn<int>("fullRows");
    // Rows on each page in page order; the entries add up to count.
    QTest::addColumn<IntList>("expected");
    QTest::newRow("empty list") << 0 << 10 << 40 << IntList{};
    QTest::newRow("fits where it starts") << 7 << 10 << 40 << IntList{7};
    QTest::newRow("exactly the first page") << 10 << 10 << 40 << IntList{10};
    QTest::newRow("one row over") << 11 << 10 << 40 << IntList{10, 1};
    // 12 rows on the first page leave 288; seven pages of 38 take 266 of them and the last page
    // gets 22.
    QTest::newRow("300 customers") << 300 << 12 << 38 << IntList{12, 38, 38, 38, 38, 38, 38, 38, 22};
    // The leading 0 stays in the result, so the caller can tell that the list begins on the page
    // after the current one.
    QTest::newRow("starts on the next page") << 50 << 0 << 40 << IntList{0, 40, 10};
    QTest::newRow("more room than rows after the first") << 3 << 1 << 40 << IntList{1, 2};
    QTest::newRow("negative first room reads as none") << 5 << -3 << 40 << IntList{0, 5};
}

void TestReportLayout::pageRowCounts()
{
    QFETCH(int, count);
    QFETCH(int, firstRows);
    QFETCH(int, fullRows);
    QFETCH(IntList, expected);
    const IntList pages = ReportLayout::pageRowCounts(count, firstRows, fullRows);
    QCOMPARE(pages, expected);
}

void TestReportLayout::pageRowCountsNeedRoomForARow()
{
    // A page that holds no row would make the list endless.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ReportLayout::pageRowCounts(5, 0, 0));
    // Two of the five rows fit on the first page, so the failure comes from the three that are
    // left with no page to go to.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ReportLayout::pageRowCounts(5, 2, -1));
}

void TestReportLayout::wrapLines_data()
{
    QTest::addColumn<RealList>("widths");
    QTest::addColumn<double>("lineWidth");
    QTest::addColumn<double>("gap");
    // Index of the first item on each line, so the number of entries is the number of lines.
    QTest::addColumn<IntList>("expected");
    QTest::newRow("none") << RealList{} << 100.0 << 6.0 << IntList{};
    QTest::newRow("all on one line") << RealList{20, 30, 40} << 100.0 << 5.0 << IntList{0};
    // 30 + 5 + 30 + 5 + 30 is exactly 100: gaps lie between items only, and a full line is still
    // allowed.
    QTest::newRow("gaps count: exactly full") << RealList{30, 30, 30} << 100.0 << 5.0 << IntList{0};
    QTest::newRow("gaps count: one over") << RealList{30, 30, 31} << 100.0 << 5.0 << IntList{0, 2};
    // An item wider than the line gets a line to itself, and the next one starts afresh at index
    // 2.
    QTest::newRow("wider than a line alone") << RealList{10, 150, 10} << 100.0 << 5.0 << IntList{0, 1, 2};
    // No empty line is put before an oversized first item; the two that follow share a line, 10 +
    // 5 + 10 = 25.
    QTest::newRow("wide first") << RealList{150, 10, 10} << 100.0 << 5.0 << IntList{0, 1};
    QTest::newRow("one per line") << RealList{60, 60, 60} << 100.0 << 5.0 << IntList{0, 1, 2};
}

void TestReportLayout::wrapLines()
{
    QFETCH(RealList, widths);
    QFETCH(double, lineWidth);
    QFETCH(double, gap);
    QFETCH(IntList, expected);
    QCOMPARE(ReportLayout::wrapLines(widths, lineWidth, gap), expected);
}

void TestReportLayout::axisStep_data()
{
    QTest::addColumn<double>("largest");
    QTest::addColumn<int>("maxTicks");
    QTest::addColumn<double>("expected");
    QTest::newRow("rating scale") << 5.0 << 5 << 1.0;
    // A step of 1 would need 8 steps to reach 7.5, over the limit of 5; a step of 2 needs 4.
    QTest::newRow("7.5 visits") << 7.5 << 5 << 2.0;
    // With a step of 2 five steps reach only 10, short of 10.1, so the next round step, 5, is
    // taken.
    QTest::newRow("just over a round step") << 10.1 << 5 << 5.0;
    QTest::newRow("hundreds") << 340.0 << 5 << 100.0;
    QTest::newRow("fractions") << 0.42 << 5 << 0.1;
    QTest::newRow("one") << 1.0 << 5 << 0.2;
    // From here on the input gives no scale to divide, and the step falls back to 1.
    QTest::newRow("nothing above zero") << 0.0 << 5 << 1.0;
    QTest::newRow("negative") << -3.0 << 5 << 1.0;
    QTest::newRow("no ticks") << 8.0 << 0 << 1.0;
    QTest::newRow("infinite") << qInf() << 5 << 1.0;
}

void TestReportLayout::axisStep()
{
    QFETCH(double, largest);
    QFETCH(int, maxTicks);
    QFETCH(double, expected);
    // QCOMPARE compares doubles with a relative tolerance, so steps such as 0.1 need not match to
    // the last bit.
    QCOMPARE(ReportLayout::axisStep(largest, maxTicks), expected);
}

void TestReportLayout::labelStride_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("labelWidth");
    QTest::addColumn<double>("axisWidth");
    QTest::addColumn<int>("expected");
    QTest::newRow("room for all") << 10 << 30.0 << 400.0 << 1;
    QTest::newRow("exactly room for all") << 10 << 40.0 << 400.0 << 1;
    QTest::newRow("every second") << 20 << 30.0 << 400.0 << 2;
    // 100 labels on 400 leave 4 each; 30 / 4 = 7.5 is rounded up to 8 so that neighbours do not
    // overlap.
    QTest::newRow("crowded") << 100 << 30.0 << 400.0 << 8;
    // A lone label has no neighbour to collide with, so it is shown even when wider than the axis.
    QTest::newRow("single label") << 1 << 500.0 << 400.0 << 1;
    QTest::newRow("no labels") << 0 << 30.0 << 400.0 << 1;
    QTest::newRow("no axis") << 10 << 30.0 << 0.0 << 1;
}

void TestReportLayout::labelStride()
{
    QFETCH(int, count);
    QFETCH(double, labelWidth);
    QFETCH(double, axisWidth);
    QFETCH(int, expected);
    QCOMPARE(ReportLayout::labelStride(count, labelWidth, axisWidth), expected);
}

// The tests call plain functions and need no application object, so this main creates none.
QTEST_APPLESS_MAIN(TestReportLayout)
#include "tst_report_layout.moc"
