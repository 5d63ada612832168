// The analytics report as a user makes it: "Export PDF" and "Print…" in the screen's title bar
// against a loopback backend, the PDF in a temporary Downloads folder read back with poppler
// (pdftoppm for the pages, pdftotext for the words): failed reports, long lists over pages, a
// second export beside the first, a screen closed while the report is painted, the print dialog.
#include "screens/analytics/analytics_screen.h"

#include "core/analytics_reports.h"
#include "core/env_file.h"
#include "core/json.h"
#include "core/report_layout.h"
#include "screens/analytics/analytics_frame.h"
#include "screens/analytics/analytics_report_painter.h"
#include "services/auth_service.h"
#include "support/loopback_backend.h"
#include "support/test_host.h"
#include "ui/app_bar.h"
#include "ui/page_output.h"
#include "ui/theme.h"

#include <QDir>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QToolButton>
#include <QtTest>

#include <memory>

using testsupport::LoopbackBackend;
using testsupport::ScriptedResponse;
using testsupport::TestHost;

namespace {

// Picks the body by report key; a key not named here gets the sentiment keyword list of the last
// line. The numbers come partly as strings and partly as plain numbers, and savedReport_data()
// looks for what they turn into on paper, so a value changed here must be changed there too.
Json goodReport(const std::string &key)
{
    if (key == "summary")
        return JsonText::parse(R"({"avg_food_daily":"4.25","avg_service_daily":3,
            "avg_food_week":4.05,"avg_service_week":"3.5","avg_food_month":"3.95","avg_service_month":"4"})");
    // Neither sorted nor in one format. 2025-01-07 and 2025-01-09 both belong to the week of
    // Monday 01/06, with food (4.0 + 5.0) / 2 = 4.5, and 2024-12-31 belongs to the week of Monday
    // 12/30. The averages have to be strings, because a number there makes the whole report read
    // as missing.
    if (key == "trends")
        return JsonText::parse(R"([
            {"day":"2025-01-07T10:00:00Z","avg_food":"4.0","avg_service":"3.0"},
            {"day":"2024-12-31","avg_food":"2.0","avg_service":"2.5"},
            {"day":"2025-01-09","avg_food":"5.0","avg_service":"4.0"}])");
    if (key == "keywords")
        return JsonText::parse(
            R"([{"word":"biryani","count":10},{"word":"service","count":5},{"word":"wait","count":1}])");
    if (key == "topTables")
        return JsonText::parse(R"([{"table_number":"T1"}])");
    if (key == "repeats")
        return JsonText::parse(R"([{"customer_name":"Asha","customer_phone":"9876543210","feedbacks":3},
            {"customer_name":"Ravi","customer_phone":null,"feedbacks":2}])");
    // Counts are strings here as well: a plain number would make readRepeatMonthly() treat the
    // report as missing.
    if (key == "repeatMonthly")
        return JsonText::parse(
            R"([{"period":"2024-12","repeat_count":"4"},{"period":"2025-01","repeat_count":"7.5"}])");
    if (key == "sentimentDist")
        return JsonText::parse(R"([{"label":"Positive","count":45.9},{"label":"Neutral","count":30},
            {"label":"Negative","count":24.1}])");
    return JsonText::parse(R"([{"sentiment":"positive","word":"tasty"},{"sentiment":"negative","word":"cold"}])");
}

// Numbers are padded to three digits so that, up to 999, no name is the beginning of another: a
// search for "Customer 001" cannot be satisfied by "Customer 0010". Row 300 becomes "Customer
// 300", phone "98" + "00000300" = "9800000300", and 2 + 300 % 7 = 8 feedbacks.
Json manyCustomers(int count)
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i) {
        list.push_back({{"customer_name", QStringLiteral("Customer %1").arg(i, 3, 10, QLatin1Char('0')).toStdString()},
            {"customer_phone", QStringLiteral("98%1").arg(i, 8, 10, QLatin1Char('0')).toStdString()},
            {"feedbacks", 2 + i % 7}});
    }
    return list;
}

// The counts stay within 1 to 50 and jump about instead of rising with the number: keyword001 gets
// 1 + 37 = 38, keyword002 gets 1 + 74 % 50 = 25. The chips therefore come in many shades and not
// in order of count.
Json manyKeywords(int count)
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back({{"word", QStringLiteral("keyword%1").arg(i, 3, 10, QLatin1Char('0')).toStdString()},
            {"count", 1 + (i * 37) % 50}});
    return list;
}

// Sets only the body and the delay; the other fields, the status among them, keep the defaults of
// ScriptedResponse.
ScriptedResponse answer(const Json &value, int delayMs = 0)
{
    return {.body = JsonText::encode(value).toStdString(), .delayMs = delayMs};
}

// Runs a poppler tool; its standard output, or nothing when it failed.
std::optional<QByteArray> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that cannot be started, runs longer than two minutes, crashes or returns a non-zero
    // code ends here, so callers need to handle just one kind of failure. On a timeout the
    // QProcess destructor kills the tool that is still running.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// The pages of a PDF as pdftoppm draws them at resolution dpi.
QList<QImage> rasterise(const QString &pdf, int dpi)
{
    // The folder goes when the function returns, so the pages are loaded into memory before that
    // and no paths are handed out.
    QTemporaryDir out;
    if (!run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf,
                out.filePath(QStringLiteral("page"))}))
        return {};
    QList<QImage> pages;
    // Name order is page order, because pdftoppm pads the page numbers of one document to the same
    // width.
    const QStringList files = QDir(out.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        pages << QImage(out.filePath(file));
    return pages;
}

// The "-" sends the words to standard output instead of a file beside the PDF. A failed run gives
// an empty text, so a test that counts zero of something should first look for a word that must be
// there.
QString textOf(const QString &pdf)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).value_or(QByteArray()));
}

// Mean lightness of an image, 0 black to 255 white.
double meanLightness(const QImage &image)
{
    // One byte per pixel after this, which is what lets the inner loop add line[x] directly. Rows
    // are fetched one by one because QImage may pad the end of each.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            sum += line[x];
    }
    // An image without pixels counts as black, so a page that could not be loaded fails a
    // lightness check and does not divide by zero.
    return grey.width() * grey.height() > 0 ? double(sum) / (grey.width() * grey.height()) : 0;
}

} // namespace

// Each test, and each row of a data table, gets its own backend, host and home folder from init()
// and gives them up in cleanup(), so no saved file or scripted answer is carried over. The tests
// then share two steps: openLoaded() for a screen with its reports in, and exportOnce() for a
// saved file.
class TestAnalyticsReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void actionsWaitForTheReports();
    void savedReport_data();
    void savedReport();
    void secondExportNumberedNothingReplaced();
    void noDownloadsFolder();
    void closedWhilePaintingLeavesNoPartialFile();
    void printOffersTheSamePages();

private:
    AnalyticsScreen *openLoaded();
    QString exportOnce(AnalyticsScreen *screen);
    // Built from m_home at each call, so it is valid only between init() and cleanup(). Native
    // separators make it comparable with the path shown in the message.
    QString downloads() const { return QDir::toNativeSeparators(m_home->path() + QStringLiteral("/Downloads")); }
    // Hidden files are listed too, so a leftover temporary file shows up even when its name starts
    // with a point. Subfolders are not listed.
    QStringList downloadsEntries() const
    {
        return QDir(downloads()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::unique_ptr<LoopbackBackend> m_backend;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<QTemporaryDir> m_home;
};

// Test mode moves the standard paths away from the user's own. Without the poppler tools nothing
// could be read back, and a failure here stops the run before the first test.
void TestAnalyticsReport::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    Theme::apply(ThemeMode::Light);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("poppler-utils (pdftoppm, pdftotext) are needed to read the reports back");
}

// The order matters: the backend must exist before its address can go into the environment, and
// the home folder before USERPROFILE can name it. Address, token and answers are all in place
// before a test pushes a screen.
void TestAnalyticsReport::init()
{
    m_backend = std::make_unique<LoopbackBackend>();
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}});
    AuthService::token = QStringLiteral("t0k");
    // Never the real Downloads folder.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_home->path()).mkdir(QStringLiteral("Downloads")));
    qputenv("USERPROFILE", QDir::toNativeSeparators(m_home->path()).toLocal8Bit());
    // Good answers for every report are the starting point; a test then scripts just the paths it
    // wants to behave differently.
    for (const auto &source : Analytics::reportSources)
        m_backend->script("GET", source.path, answer(goodReport(source.key)));
    m_host = std::make_unique<TestHost>();
}

// Takes things down in the order of who uses whom: the host with its screens first, then the
// worker threads, then the backend, and last the folder that a worker may still have been writing
// to.
void TestAnalyticsReport::cleanup()
{
    m_host.reset();
    // A report still painting on a worker thread finishes before its folder goes.
    QThreadPool::globalInstance()->waitForDone();
    m_backend.reset();
    Env::setForTesting(std::nullopt);
    AuthService::token.reset();
    qunsetenv("USERPROFILE");
    m_home.reset();
    // Some rows of savedReport() switch to the dark theme, and the theme outlives the screen.
    Theme::apply(ThemeMode::Light);
}

// Pushes a new screen and runs the event loop until the pages show, for at most 20 seconds. Failed
// reports end in the pages as well, with placeholders, so a null result means that loading did not
// finish; callers check for it before using the pointer.
AnalyticsScreen *TestAnalyticsReport::openLoaded()
{
    auto *screen = m_host->push(new AnalyticsScreen);
    if (!QTest::qWaitFor([screen] { return screen->frame()->body() == AnalyticsFrame::Body::Pages; }, 20000))
        return nullptr;
    return screen;
}

// Presses "Export PDF" and waits for the message that names the file; the path, or empty.
QString TestAnalyticsReport::exportOnce(AnalyticsScreen *screen)
{
    auto *button = screen->findChild<QToolButton *>(QStringLiteral("exportPdfButton"));
    if (!button || !button->isEnabled())
        return {};
    // The message of an earlier export may still be standing, so the wait below looks for a change
    // and not just for some text. That works for repeated exports because each one names a
    // different file.
    const QString before = m_host->message();
    button->click();
    // One report at a time: both actions wait for this one.
    if (button->isEnabled())
        return {};
    // Both conditions are needed: the message tells the result, and the enabled button tells that
    // the next export may start.
    if (!QTest::qWaitFor([&] { return m_host->message() != before && button->isEnabled(); }, 60000))
        return {};
    const QString message = m_host->message();
    // What follows these ten characters is the path. Any other message, such as one starting with
    // "Export failed: ", gives an empty string, and the caller can print the message itself.
    const QString prefix = QStringLiteral("Saved to: ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : QString();
}

void TestAnalyticsReport::actionsWaitForTheReports()
{
    // Fails a single time, which puts the "Retry" button on the Ratings page in the first round
    // and lets the second round load normally.
    m_backend->scriptOnce("GET", "/api/analytics/summary", {.status = 500, .body = "{}"});
    // The 300 ms delay holds the screen in its loading state long enough for the checks below. It
    // applies to each request, so the reload after "Retry" can be observed in the same way.
    m_backend->script("GET", "/api/sentiment/keywords", answer(goodReport("sentimentKeywords"), 300));
    auto *screen = m_host->push(new AnalyticsScreen);
    auto *exportButton = screen->findChild<QToolButton *>(QStringLiteral("exportPdfButton"));
    auto *printButton = screen->findChild<QToolButton *>(QStringLiteral("printButton"));
    QVERIFY(exportButton && printButton);
    // In the title bar, named by their texts.
    QVERIFY(screen->frame()->appBar()->isAncestorOf(exportButton));
    QCOMPARE(exportButton->text(), QStringLiteral("Export PDF"));
    QCOMPARE(exportButton->accessibleName(), exportButton->text());
    QCOMPARE(printButton->text(), QStringLiteral("Print…"));
    QCOMPARE(printButton->accessibleName(), printButton->text());

    QCOMPARE(screen->frame()->body(), AnalyticsFrame::Body::Loading);
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(!printButton->isEnabled());
    // click() on a disabled button does nothing; the proof comes after loading, when there is
    // neither a file nor a dialog.
    exportButton->click();
    printButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(screen->frame()->body(), AnalyticsFrame::Body::Pages, 20000);
    QVERIFY(exportButton->isEnabled());
    QVERIFY(printButton->isEnabled());
    // The presses while loading made nothing.
    QVERIFY(downloadsEntries().isEmpty());
    QVERIFY(!screen->findChild<QPrintDialog *>());

    // "Retry" on the Ratings placeholder loads again: disabled until the reports are back.
    screen->frame()->tabBar()->setCurrentIndex(0);
    auto *retry = screen->frame()->currentPage()->findChild<QPushButton *>();
    QVERIFY(retry);
    retry->click();
    QCOMPARE(screen->frame()->body(), AnalyticsFrame::Body::Loading);
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(!printButton->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(screen->frame()->body(), AnalyticsFrame::Body::Pages, 20000);
    QVERIFY(exportButton->isEnabled());
}

// Each row says which reports fail, how long the two lists are, and what must then be readable in
// the PDF. The page count is a range, since the exact breaks depend on how the text is laid out.
void TestAnalyticsReport::savedReport_data()
{
    QTest::addColumn<QStringList>("failing"); // result keys answered with 500
    QTest::addColumn<int>("customers"); // 0: the two good ones
    QTest::addColumn<int>("keywords"); // 0: the three good ones
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("notAvailable"); // times "Not available" is printed
    QTest::addColumn<int>("minPages");
    QTest::addColumn<int>("maxPages");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("repeatedHeadings");

    // Most of these are results and not raw input: "4.3" is "4.25" rounded half up, "12/30" and
    // "01/06" are the Mondays of the trend weeks, "3x" is Asha's number of feedbacks, and "45%" is
    // 45.9 with the fraction cut off.
    const QStringList good{QStringLiteral("Ratings"), QStringLiteral("Daily"), QStringLiteral("4.3"),
        QStringLiteral("Weekly Trend"), QStringLiteral("12/30"), QStringLiteral("01/06"), QStringLiteral("biryani"),
        QStringLiteral("Repeat Customers Trend"), QStringLiteral("2025-01"), QStringLiteral("Asha"),
        QStringLiteral("9876543210"), QStringLiteral("3x"), QStringLiteral("Sentiment"), QStringLiteral("45%"),
        QStringLiteral("Positive Keywords"), QStringLiteral("tasty"), QStringLiteral("cold")};
    QTest::newRow("all reports") << QStringList() << 0 << 0 << false << 0 << 1 << 2 << good << QStringList();
    QTest::newRow("all reports, dark screen")
        << QStringList() << 0 << 0 << true << 0 << 1 << 2 << good << QStringList();
    // Each of these three reports fills one section, hence three times "Not available", while the
    // sections of the other reports must still be printed in full.
    QTest::newRow("some failing") << QStringList{QStringLiteral("summary"), QStringLiteral("keywords"),
        QStringLiteral("sentimentDist")}
                                  << 0 << 0 << false << 3 << 1 << 2
                                  << QStringList{QStringLiteral("Weekly Trend"), QStringLiteral("01/06"),
                                         QStringLiteral("Asha"), QStringLiteral("2025-01"), QStringLiteral("tasty")}
                                  << QStringList();
    // Taken from the list of sources, so a report added there fails in this row too and the count
    // of 8 has to be looked at again. It is not simply one per report: failed sentiment keywords
    // count twice, once for each list, and topTables has no section here.
    QStringList all;
    for (const auto &source : Analytics::reportSources)
        all << QString::fromLatin1(source.key);
    // Ratings, trend, keywords, repeat trend, repeat list, ring and both keyword lists.
    QTest::newRow("all failing") << all << 0 << 0 << false << 8 << 1 << 1
                                 << QStringList{QStringLiteral("Analytics report"), QStringLiteral("Sentiment")}
                                 << QStringList();
    // First, middle and last row of the list, the phone number of the last one, and a heading of
    // the part that comes after it.
    QStringList customers{QStringLiteral("Customer 001"), QStringLiteral("Customer 150"),
        QStringLiteral("Customer 300"), QStringLiteral("9800000300"), QStringLiteral("Sentiment")};
    QTest::newRow("300 customers") << QStringList() << 300 << 0 << false << 0 << 5 << 12 << customers
                                   << QStringList{QStringLiteral("Repeat Customers List (continued)")};
    QTest::newRow("300 keywords") << QStringList() << 0 << 300 << false << 0 << 3 << 10
                                  << QStringList{QStringLiteral("keyword001"), QStringLiteral("keyword300"),
                                         QStringLiteral("Asha")}
                                  << QStringList{QStringLiteral("Keywords (continued)")};
    QTest::newRow("300 of both") << QStringList() << 300 << 300 << true << 0 << 7 << 20
                                 << QStringList{QStringLiteral("keyword300"), QStringLiteral("Customer 300")}
                                 << QStringList{QStringLiteral("Keywords (continued)"),
                                        QStringLiteral("Repeat Customers List (continued)")};
}

void TestAnalyticsReport::savedReport()
{
    QFETCH(QStringList, failing);
    QFETCH(int, customers);
    QFETCH(int, keywords);
    QFETCH(bool, dark);
    QFETCH(int, notAvailable);
    QFETCH(int, minPages);
    QFETCH(int, maxPages);
    QFETCH(QStringList, present);
    QFETCH(QStringList, repeatedHeadings);

    // Replaces the good answers from init() for the failing keys. This, the long lists and the
    // theme must all be set before openLoaded(), which sends the requests and builds the screen.
    for (const auto &source : Analytics::reportSources) {
        if (failing.contains(QLatin1String(source.key)))
            m_backend->script("GET", source.path, {.status = 500, .body = R"({"error":"x"})"});
    }
    if (customers > 0)
        m_backend->script("GET", "/api/analytics/repeats", answer(manyCustomers(customers)));
    if (keywords > 0)
        m_backend->script("GET", "/api/analytics/keywords", answer(manyKeywords(keywords)));
    Theme::apply(dark ? ThemeMode::Dark : ThemeMode::Light);

    auto *screen = openLoaded();
    QVERIFY(screen);
    const QString path = exportOnce(screen);
    QVERIFY2(!path.isEmpty(), qPrintable(m_host->message()));
    const QString name = ReportLayout::analyticsReportFileName(QDate::currentDate());
    QCOMPARE(QFileInfo(path).fileName(), name);
    // Exactly one entry, so the export left no working file beside the report.
    QCOMPARE(downloadsEntries(), QStringList{name});
    // To look at the pages: VORNEX_REPORT_SHOTS names a folder that keeps a copy of each report.
    if (const QString shots = qEnvironmentVariable("VORNEX_REPORT_SHOTS"); !shots.isEmpty()) {
        const QString copy
            = shots + QLatin1Char('/') + QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".pdf");
        // QFile::copy() does not overwrite, so the copy of an earlier run has to go first.
        QFile::remove(copy);
        QVERIFY(QFile::copy(path, copy));
    }

    const QList<QImage> pages = rasterise(path, 50);
    QVERIFY2(pages.size() >= minPages && pages.size() <= maxPages, qPrintable(QString::number(pages.size())));
    for (const QImage &page : pages) {
        // A4 portrait, white paper whatever the screen's theme.
        QVERIFY(!page.isNull());
        // At 50 dpi an A4 page is about 413 by 585 pixels, a ratio of 1.416 against 1.414. The
        // tolerance covers the rounding to whole pixels, but a landscape page with 0.71 fails.
        QVERIFY(qAbs(double(page.height()) / page.width() - 297.0 / 210.0) < 0.01);
        QCOMPARE(page.pixelColor(2, 2), QColor(Qt::white));
        // Mostly white paper with some ink stays above 200, while a page painted in dark theme
        // colours would fall well below it.
        QVERIFY(meanLightness(page) > 200);
    }

    const QString text = textOf(path);
    // Comes before the count below on purpose: if pdftotext failed, the text would be empty and
    // "Not available" zero times would look right.
    QVERIFY(text.contains(QStringLiteral("Analytics report")));
    QCOMPARE(text.count(QStringLiteral("Not available")), notAvailable);
    for (const QString &word : present)
        QVERIFY2(text.contains(word), qPrintable(word));
    // Every page numbered, and a long list's heading again on each page it goes on to.
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("Page \\d+"))), pages.size());
    for (const QString &heading : repeatedHeadings) {
        QVERIFY2(text.count(heading) >= 1, qPrintable(heading));
        // The page where a list begins has the plain heading without "(continued)", so a report of
        // 6 pages can show the continued one at most 5 times.
        QVERIFY(text.count(heading) < pages.size());
    }
    // Nothing lost at a page break: every row and every chip is somewhere in the pages.
    for (int i = 1; i <= customers; ++i)
        QVERIFY(text.contains(QStringLiteral("Customer %1").arg(i, 3, 10, QLatin1Char('0'))));
    for (int i = 1; i <= keywords; ++i)
        QVERIFY(text.contains(QStringLiteral("keyword%1").arg(i, 3, 10, QLatin1Char('0'))));
}

// Exports three times on one day with another file in between, and checks that each export takes
// the next free number and leaves the existing files byte for byte as they were.
void TestAnalyticsReport::secondExportNumberedNothingReplaced()
{
    auto *screen = openLoaded();
    QVERIFY(screen);
    const QString name = ReportLayout::analyticsReportFileName(QDate::currentDate());
    // Cuts off the four characters of ".pdf", so that " (2)" can go before the extension.
    const QString base = name.chopped(4);

    const QString first = exportOnce(screen);
    QCOMPARE(first, QDir::toNativeSeparators(downloads() + QLatin1Char('/') + name));
    QCOMPARE(m_host->message(), QStringLiteral("Saved to: ") + first);
    QFile firstFile(first);
    QVERIFY(firstFile.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = firstFile.readAll();
    firstFile.close();

    const QString second = exportOnce(screen);
    QCOMPARE(QFileInfo(second).fileName(), base + QStringLiteral(" (2).pdf"));
    QCOMPARE(m_host->message(), QStringLiteral("Saved to: ") + second);
    // A file of another program under the third name stays as it is.
    QFile foreign(downloads() + QLatin1Char('/') + base + QStringLiteral(" (3).pdf"));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("not ours");
    // Closing writes the bytes to disk before the export looks for a free name. With number 3
    // taken, the third export has to become number 4.
    foreign.close();
    const QString fourth = exportOnce(screen);
    QCOMPARE(QFileInfo(fourth).fileName(), base + QStringLiteral(" (4).pdf"));

    QVERIFY(foreign.open(QIODevice::ReadOnly));
    QCOMPARE(foreign.readAll(), QByteArray("not ours"));
    QVERIFY(firstFile.open(QIODevice::ReadOnly));
    QCOMPARE(firstFile.readAll(), firstBytes);
    // Only finished files: no temporary file is left beside them.
    QStringList expected{
        name, base + QStringLiteral(" (2).pdf"), base + QStringLiteral(" (3).pdf"), base + QStringLiteral(" (4).pdf")};
    // Both lists are sorted by the same rule because the order above is not the sorted one: a
    // space comes before a point, so the " (2)" file sorts ahead of the plain name.
    expected.sort();
    QStringList entries = downloadsEntries();
    entries.sort();
    QCOMPARE(entries, expected);
    for (const QString &path : {first, second, fourth})
        QVERIFY(!rasterise(path, 20).isEmpty());
}

void TestAnalyticsReport::noDownloadsFolder()
{
    // A file standing where the folder should be: nothing can be saved there.
    QVERIFY(QDir(downloads()).removeRecursively());
    QFile blocker(downloads());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto *screen = openLoaded();
    QVERIFY(screen);
    auto *button = screen->findChild<QToolButton *>(QStringLiteral("exportPdfButton"));
    // Pressed directly and not through exportOnce(), which would turn the failure message into an
    // empty path.
    button->click();
    QTRY_COMPARE(m_host->message(), QStringLiteral("Export failed: Exception: Could not access Downloads folder"));
    QVERIFY(button->isEnabled());
    // The blocking file is still there as a file, and nothing was saved beside it in the home
    // folder instead.
    QCOMPARE(QDir(m_home->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("Downloads")});
}

// Leaves the screen about 20 ms after the export has started, with 3000 customers and 3000
// keywords to paint. The painting may or may not be done by then, so both outcomes are accepted,
// but nothing in between.
void TestAnalyticsReport::closedWhilePaintingLeavesNoPartialFile()
{
    m_backend->script("GET", "/api/analytics/repeats", answer(manyCustomers(3000)));
    m_backend->script("GET", "/api/analytics/keywords", answer(manyKeywords(3000)));
    // A plain widget underneath, so that popping the analytics screen leaves another one in place.
    m_host->push(new QWidget);
    QPointer<AnalyticsScreen> screen = openLoaded();
    QVERIFY(screen);
    screen->findChild<QToolButton *>(QStringLiteral("exportPdfButton"))->click();
    // The window stays responsive while the pages are painted: the screen can be left.
    QTest::qWait(20);
    m_host->navigator->pop();
    // The QPointer turns null once the screen is really destroyed, not merely hidden.
    QTRY_VERIFY(!screen);
    // Without this wait a worker could still create or rename a file after the folder has been
    // listed.
    QThreadPool::globalInstance()->waitForDone();
    // Either nothing or a whole report; never a temporary or half-written file.
    const QStringList entries = downloadsEntries();
    QVERIFY2(entries.size() <= 1, qPrintable(entries.join(QLatin1Char(','))));
    for (const QString &entry : entries) {
        QCOMPARE(entry, ReportLayout::analyticsReportFileName(QDate::currentDate()));
        // The last row of the list: if it can be read, the file was written through to the end of
        // that list.
        QVERIFY(textOf(downloads() + QLatin1Char('/') + entry).contains(QStringLiteral("Customer 3000")));
    }
}

void TestAnalyticsReport::printOffersTheSamePages()
{
    auto *screen = openLoaded();
    QVERIFY(screen);
    auto *printButton = screen->findChild<QToolButton *>(QStringLiteral("printButton"));
    printButton->click();
    // The dialog is open and the test goes on: no nested event loop holds it.
    auto *dialog = screen->findChild<QPrintDialog *>(QStringLiteral("printDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->printer()->pageLayout().pageSize().id(), QPageSize::A4);
    // Follows the dialog after it is rejected: it has to be deleted, not kept hidden under the
    // screen.
    QPointer<QPrintDialog> guard(dialog);
    dialog->reject();
    QTRY_VERIFY(!guard);
    QVERIFY(printButton->isEnabled());
    QVERIFY(downloadsEntries().isEmpty());

    // What the printer gets: the pages of the saved report, page for page.
    const Json data = *screen->analyticsData();
    const AnalyticsReportData report = AnalyticsReportData::fromResult(data, QString(), QDateTime::currentDateTime());
    QTemporaryDir out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("printed.pdf")));
    auto output = PageOutput::printer(&printer, AnalyticsReportPainter::pageLayout());
    const int printed = AnalyticsReportPainter(report).paint(*output);
    // The output has to be finished before the file is read; until then the PDF may be incomplete.
    QVERIFY(output->finish());
    const QString saved = exportOnce(screen);
    QVERIFY(!saved.isEmpty());
    const QList<QImage> savedPages = rasterise(saved, 50);
    QCOMPARE(printed, savedPages.size());
    QCOMPARE(rasterise(out.filePath(QStringLiteral("printed.pdf")), 50).size(), savedPages.size());
    // The name occurs once in the data, so a second hit would mean that content was painted twice.
    QCOMPARE(textOf(out.filePath(QStringLiteral("printed.pdf"))).count(QStringLiteral("Asha")), 1);
}

// Creates a QApplication, which the widgets of these tests need.
QTEST_MAIN(TestAnalyticsReport)
#include "tst_analytics_report.moc"
