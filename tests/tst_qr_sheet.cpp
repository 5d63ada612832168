// The sheet of table QR cards driven as a manager drives it from the QR screen, against a
// loopback backend: the list of tables and its refusals under the field, the PDF saved in the
// Downloads folder, rasterised by poppler's pdftoppm and every code on it read back with a real
// QR decoder and compared with the single card's payload, printing, cancelling with nothing left
// behind, and the dialog in both themes.

#include "screens/qr/qr_generator_screen.h"

#include "core/env_file.h"
#include "core/json.h"
#include "screens/qr/qr_sheet_dialog.h"
#include "support/loopback_backend.h"
#include "support/memory_store.h"
#include "support/test_host.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <ZXing/ReadBarcode.h>

#include <memory>

using testsupport::LoopbackBackend;
using testsupport::ScriptedResponse;
using testsupport::TestHost;

namespace {

// init() plants both values before a test opens the screen: the token in the in-memory store under
// auth_token, the address as FRONTEND_URL.
const QString token = QStringLiteral("tok-SHEET-1190");
const QString frontend = QStringLiteral("https://guests.example/app");

ScriptedResponse json(const Json &value)
{
    return {.status = 200, .body = JsonText::encode(value).toStdString()};
}

// Every QR code on a page image, as decoded texts.
QStringList decodeAll(const QImage &page)
{
    // One byte per pixel, the layout ImageFormat::Lum expects. The view keeps only a pointer to
    // these pixels, so the converted image has to outlive it.
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    // The stride is passed because QImage pads its rows to four bytes: a row 1241 pixels wide
    // takes 1244 bytes, and without it the decoder would read a slanted picture.
    const ZXing::ImageView view(
        gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    QStringList texts;
    for (const auto &result : ZXing::ReadBarcodes(view, hints)) {
        // An unreadable code is dropped here, so it shows up in the callers as a short list.
        if (result.isValid())
            texts << QString::fromStdString(result.text());
    }
    return texts;
}

// The pages of a PDF as images at dpi, through poppler's pdftoppm; empty when it fails.
QList<QImage> rasterise(const QString &pdf, int dpi)
{
    // Removed with its files on return. The pages survive that because QImage reads each file into
    // memory when it is constructed.
    QTemporaryDir out;
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, out.filePath(QStringLiteral("page"))});
    // waitForFinished() is also false when the program could not be started, so a machine without
    // pdftoppm gets the empty list too.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QList<QImage> pages;
    // pdftoppm pads the page numbers to equal width, so order by name is page order.
    const QStringList files = QDir(out.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        pages << QImage(out.filePath(file));
    return pages;
}

} // namespace

// Each test gets a new backend, home folder and host window from init(), and cleanup() takes them
// down. openScreen() pushes the QR screen and waits for its data, openDialog() goes on to choose
// an outlet and open the sheet dialog, and singleCardPayload() uses the same screen to make the
// reference text. Tests that produce a sheet rasterise it, decode it and compare the texts with
// those references.
class TestQrSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase() once, then init() and cleanup() around every test, and around
    // every row of a test that has a _data() slot.
    void initTestCase();
    void init();
    void cleanup();

    void offeredOnceAnOutletIsChosen();
    void countFollowsTheList_data();
    void countFollowsTheList();
    void refusalsUnderTheField_data();
    void refusalsUnderTheField();
    void savedSheetCodesMatchTheSingleCard();
    void secondSheetGetsANumberedName();
    void printsThroughThePrintDialog();
    void cancellingLeavesNothing_data();
    void cancellingLeavesNothing();
    void dialogInBothThemes();

private:
    bool openScreen();
    QrSheetDialog *openDialog(const QString &tables = {});
    bool click(QWidget *widget);
    QString singleCardPayload(const QString &table);
    // Hidden files are listed as well, so a leftover temporary file counts as an entry.
    QStringList downloadsEntries() const
    {
        return QDir(downloads()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString downloads() const { return QDir::toNativeSeparators(m_home->path() + QStringLiteral("/Downloads")); }
    // Looks through all descendants of the screen, the open dialog included, and gives null once
    // the screen is gone.
    template <class T = QWidget> T *child(const char *name) const
    {
        return m_screen ? m_screen->findChild<T *>(QLatin1String(name)) : nullptr;
    }

    std::unique_ptr<LoopbackBackend> m_backend;
    std::unique_ptr<TestHost> m_host;
    // Stands in for the user's profile folder; its Downloads subfolder is where the sheets land.
    std::unique_ptr<QTemporaryDir> m_home;
    // Turns null by itself when the screen is destroyed, which cancellingLeavesNothing() waits
    // for.
    QPointer<QRGeneratorScreen> m_screen;
};

void TestQrSheet::initTestCase()
{
    // Points QStandardPaths at separate test locations, away from the user's own settings and
    // data.
    QStandardPaths::setTestModeEnabled(true);
}

void TestQrSheet::init()
{
    Theme::apply(ThemeMode::Light);
    // Comes first because API_URL below needs its base address.
    m_backend = std::make_unique<LoopbackBackend>();
    Env::setForTesting(
        Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}, {QStringLiteral("FRONTEND_URL"), frontend}});
    testsupport::installMemoryStore()->values.insert(QStringLiteral("auth_token"), token);
    // Never the real Downloads folder.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_home->path()).mkdir(QStringLiteral("Downloads")));
    // Has to be set before a sheet is saved, since the tests expect the PDF under this profile's
    // Downloads.
    qputenv("USERPROFILE", QDir::toNativeSeparators(m_home->path()).toLocal8Bit());
    // The slug returns in the expected file name, qr_spice-hub_tables.pdf.
    m_backend->script(
        "GET", "/api/restaurants/me", json(Json{{"id", 4}, {"name", "Spice Hub"}, {"slug", "spice-hub"}}));
    // Two outlets, the number openScreen() waits for in the combo box.
    m_backend->script("GET", "/api/outlets",
        json(Json::array({Json{{"id", 7}, {"name", "Indiranagar"}, {"gpay_qr_value", nullptr}},
            Json{{"id", 9}, {"name", "Koramangala"}, {"gpay_qr_value", nullptr}}})));
    m_host = std::make_unique<TestHost>();
    m_host->window->resize(900, 800);
    // A page beneath the QR screen, so that popping the screen leaves one in place.
    auto *base = new QWidget;
    base->setObjectName(QStringLiteral("basePage"));
    m_host->push(base);
}

void TestQrSheet::cleanup()
{
    // The host goes first, while the backend and the home folder its screens use still exist.
    m_host.reset();
    m_backend.reset();
    qunsetenv("USERPROFILE");
    m_home.reset();
    // dialogInBothThemes() ends in the dark theme.
    Theme::apply(ThemeMode::Light);
}

// True once the outlets and the restaurant's slug have both arrived; false if either is still
// missing after ten seconds.
bool TestQrSheet::openScreen()
{
    m_screen = m_host->push(new QRGeneratorScreen);
    return QTest::qWaitFor(
        [this] { return child<QComboBox>("outletCombo")->count() == 2 && !m_screen->restaurantSlug().isEmpty(); },
        10000);
}

// Refuses a null, hidden or disabled widget, so a test stops at the button a user could not have
// pressed and not at some later check.
bool TestQrSheet::click(QWidget *widget)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    return true;
}

// Does what the manager does up to the open dialog, and gives null if a step fails. Without tables
// the field is left untouched.
QrSheetDialog *TestQrSheet::openDialog(const QString &tables)
{
    if (!openScreen())
        return nullptr;
    auto *combo = child<QComboBox>("outletCombo");
    combo->setCurrentIndex(1);
    // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so the
    // signal is sent by hand.
    Q_EMIT combo->activated(1);
    // Looked up before the dialog exists: the dialog has a button with this same name, which tests
    // find through the dialog instead.
    if (!click(child("printSheetButton")))
        return nullptr;
    auto *dialog = child<QrSheetDialog>("qrSheetOverlay");
    if (!dialog || !dialog->isVisible())
        return nullptr;
    // Typed key by key, so the dialog passes through each half-finished list on the way.
    if (!tables.isEmpty())
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("tablesEdit")), tables);
    return dialog;
}

// What "Generate QR" on the screen itself encodes for table.
QString TestQrSheet::singleCardPayload(const QString &table)
{
    // The screen keeps the outlet chosen in openDialog(), so the single card and the sheet speak
    // of the same outlet. An empty result means the button could not be clicked or there was no
    // payload.
    auto *edit = child<QLineEdit>("tableEdit");
    edit->setText(table);
    if (!click(child("generateButton")) || !m_screen->payload())
        return {};
    return *m_screen->payload();
}

void TestQrSheet::offeredOnceAnOutletIsChosen()
{
    QVERIFY(openScreen());
    auto *button = child<QPushButton>("printSheetButton");
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Print Sheet…"));
    QCOMPARE(button->accessibleName(), button->text());
    // With the outlets loaded but none chosen yet, there is nothing to print for.
    QVERIFY(!button->isEnabled());
    auto *combo = child<QComboBox>("outletCombo");
    combo->setCurrentIndex(0);
    Q_EMIT combo->activated(0);
    QVERIFY(click(button));
    auto *dialog = child<QrSheetDialog>("qrSheetOverlay");
    QVERIFY(dialog && dialog->isVisible());
    // Announced to screen readers as a modal dialog named by its title.
    QWidget *card = dialog->findChild<QWidget *>(QStringLiteral("qrSheetDialog"));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(card);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Dialog);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Print Sheet"));
    QVERIFY(face->state().modal);
    for (const char *name : {"saveSheetPdfButton", "printSheetButton", "closeSheetButton"}) {
        auto *action = dialog->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(action && action->isVisible() && action->accessibleName() == action->text(), name);
    }
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("saveSheetPdfButton"))->text(), QStringLiteral("Save PDF"));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("printSheetButton"))->text(), QStringLiteral("Print…"));
    QVERIFY(click(dialog->findChild<QPushButton *>(QStringLiteral("closeSheetButton"))));
    QTRY_VERIFY(!child<QrSheetDialog>("qrSheetOverlay"));
}

void TestQrSheet::countFollowsTheList_data()
{
    QTest::addColumn<QString>("tables");
    QTest::addColumn<QString>("count");
    // 20 from 1-20, two patios and 3 from 30-32 make 25.
    QTest::newRow("the example") << "1-20, Patio 1, Patio 2, 30-32" << "25 tables";
    QTest::newRow("one") << "Bar" << "1 table";
    QTest::newRow("half typed range") << "1-" << "";
    // 2 already lies within 1-3, so the list is invalid and no count is shown.
    QTest::newRow("duplicate") << "1-3, 2" << "";
}

void TestQrSheet::countFollowsTheList()
{
    QFETCH(QString, tables);
    QFETCH(QString, count);
    QrSheetDialog *dialog = openDialog(tables);
    QVERIFY(dialog);
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("tableCountLabel"));
    // A hidden label counts as empty, whatever text it still holds.
    QCOMPARE(label->isVisible() ? label->text() : QString(), count);
    // Typing alone never shows a refusal: that waits for "Save PDF" or "Print…".
    QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("tablesError"))->isVisible());
}

// Each row holds a refused list, its exact message and a corrected list that must clear the
// message.
void TestQrSheet::refusalsUnderTheField_data()
{
    QTest::addColumn<QString>("tables");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("fixed");
    QTest::newRow("empty") << "" << "Enter at least one table" << "1";
    QTest::newRow("backwards") << "20-1" << "\"20-1\" runs backwards: write it as 1-20" << "1-20";
    QTest::newRow("open") << "5-" << "\"5-\" is missing a number: write a range as 1-20" << "5-6";
    // One table over the limit of 500.
    QTest::newRow("too many") << "1-501" << "501 tables: a sheet holds at most 500; split the list" << "1-5";
    // 3 is repeated because 1-5 contains it. The message names each repeated table once, in the
    // order of the repeats.
    QTest::newRow("duplicates") << "1-5, Patio 1, 3, Patio 1"
                                << "Listed more than once: 3, Patio 1" << "1-5, Patio 1";
    // 3000 characters are more than the largest QR code can hold. The message quotes 39 of them
    // and an ellipsis, 40 characters in all.
    QTest::newRow("too long for a code")
        << QString(3000, QLatin1Char('t'))
        << "Table \"" + QString(39, QLatin1Char('t')) + "…\": Table number too long for a QR code" << "t";
}

void TestQrSheet::refusalsUnderTheField()
{
    QFETCH(QString, tables);
    QFETCH(QString, error);
    QFETCH(QString, fixed);
    QrSheetDialog *dialog = openDialog();
    QVERIFY(dialog);
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("tablesEdit"));
    edit->setText(tables);
    auto *message = dialog->findChild<QLabel *>(QStringLiteral("tablesError"));
    // Saving and printing must refuse the same list in the same words.
    for (const char *button : {"saveSheetPdfButton", "printSheetButton"}) {
        QVERIFY(click(dialog->findChild<QPushButton *>(QLatin1String(button))));
        QVERIFY2(message->isVisible(), button);
        QCOMPARE(message->text(), error);
        QCOMPARE(edit->accessibleDescription(), error);
        // Refused before anything is drawn: no progress, no print dialog, no file.
        QVERIFY(!dialog->isMaking());
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("sheetProgressRow"))->isVisible());
        QVERIFY(!dialog->findChild<QPrintDialog *>());
        QVERIFY(downloadsEntries().isEmpty());
    }
    // After a refusal the message follows the edits.
    edit->setText(fixed);
    // Checked without another click: the edit alone has to clear the message.
    QVERIFY(!message->isVisible());
}

void TestQrSheet::savedSheetCodesMatchTheSingleCard()
{
    // The list below written out, with 1-4 as four tables. The last name has a slash, a space and
    // an accented letter, characters that need escaping in a web address.
    const QStringList tables{"1", "2", "3", "4", "Patio 1", "Patio/2 é"};
    QrSheetDialog *dialog = openDialog();
    QVERIFY(dialog);
    dialog->findChild<QLineEdit *>(QStringLiteral("tablesEdit"))->setText(QStringLiteral("1-4, Patio 1, Patio/2 é"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("tableCountLabel"))->text(), QStringLiteral("6 tables"));
    QVERIFY(click(dialog->findChild<QPushButton *>(QStringLiteral("saveSheetPdfButton"))));
    const QString path = QDir::toNativeSeparators(downloads() + QStringLiteral("/qr_spice-hub_tables.pdf"));
    QTRY_COMPARE_WITH_TIMEOUT(m_host->message(), QStringLiteral("Saved to: ") + path, 20000);
    // The single cards further down are made on the screen itself, so the dialog has to be gone
    // first.
    QTRY_VERIFY(!child<QrSheetDialog>("qrSheetOverlay"));
    // Only the sheet: the temporary file went by its rename.
    QCOMPARE(downloadsEntries(), QStringList{QStringLiteral("qr_spice-hub_tables.pdf")});

    const QList<QImage> pages = rasterise(path, 150);
    // Four cards fill a page, so six tables make a page of four and a page of two.
    QCOMPARE(pages.size(), 2);
    for (const QImage &page : pages) {
        // A4 portrait at 150 dpi.
        QVERIFY(qAbs(page.width() - 1240) <= 1);
        QVERIFY(qAbs(page.height() - 1754) <= 1);
    }
    QStringList decoded = decodeAll(pages[0]);
    QCOMPARE(decoded.size(), 4);
    const QStringList second = decodeAll(pages[1]);
    QCOMPARE(second.size(), 2);
    decoded += second;

    QStringList expected;
    for (const QString &table : tables) {
        const QString single = singleCardPayload(table);
        QVERIFY2(!single.isEmpty(), qPrintable(table));
        expected << single;
    }
    // The decoder promises no order of codes on a page, so both lists are sorted and only their
    // contents compared. A missing, repeated or altered code still makes them differ.
    decoded.sort();
    expected.sort();
    QCOMPARE(decoded, expected);
}

void TestQrSheet::secondSheetGetsANumberedName()
{
    // Occupies the usual name before the dialog saves. The new sheet must take the name with (2),
    // and these bytes must still be there afterwards.
    QFile taken(downloads() + QStringLiteral("/qr_spice-hub_tables.pdf"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("older sheet");
    taken.close();
    QrSheetDialog *dialog = openDialog(QStringLiteral("1-2"));
    QVERIFY(dialog);
    QVERIFY(click(dialog->findChild<QPushButton *>(QStringLiteral("saveSheetPdfButton"))));
    const QString path = QDir::toNativeSeparators(downloads() + QStringLiteral("/qr_spice-hub_tables (2).pdf"));
    QTRY_COMPARE_WITH_TIMEOUT(m_host->message(), QStringLiteral("Saved to: ") + path, 20000);
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("older sheet"));
    // Only the page count matters here, so a low resolution will do.
    QCOMPARE(rasterise(path, 50).size(), 1);
}

void TestQrSheet::printsThroughThePrintDialog()
{
    QTemporaryDir out;
    // A1-A3 is no range of numbers and stays one table name, while 7-9 gives three: four tables in
    // all.
    QrSheetDialog *dialog = openDialog(QStringLiteral("A1-A3, 7-9"));
    QVERIFY(dialog);
    QVERIFY(click(dialog->findChild<QPushButton *>(QStringLiteral("printSheetButton"))));
    QPrintDialog *print = nullptr;
    // Each retry searches again and stores what it found, so the pointer is set when the wait
    // succeeds.
    QTRY_VERIFY((print = dialog->findChild<QPrintDialog *>(QStringLiteral("sheetPrintDialog"))) && print->isVisible());
    QCOMPARE(print->printer()->pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(print->printer()->pageLayout().orientation(), QPageLayout::Portrait);
    // As if the user picked a printer that writes PDF and pressed "Print".
    const QString printed = out.filePath(QStringLiteral("printed.pdf"));
    // Set before the dialog is accepted, so the sheet goes to a file that can be decoded like a
    // saved one.
    print->printer()->setOutputFormat(QPrinter::PdfFormat);
    print->printer()->setOutputFileName(printed);
    print->done(QDialog::Accepted);
    QTRY_COMPARE_WITH_TIMEOUT(m_host->message(), QStringLiteral("Sent to the printer: 4 tables"), 20000);
    QVERIFY(downloadsEntries().isEmpty());
    const QList<QImage> pages = rasterise(printed, 150);
    QCOMPARE(pages.size(), 1);
    QStringList decoded = decodeAll(pages[0]);
    decoded.sort();
    QStringList expected;
    for (const char *table : {"A1-A3", "7", "8", "9"})
        expected << singleCardPayload(QString::fromUtf8(table));
    expected.sort();
    QCOMPARE(decoded, expected);
}

// The two ways out while a sheet is being made: the dialog's own button, and leaving the screen
// with the dialog open.
void TestQrSheet::cancellingLeavesNothing_data()
{
    QTest::addColumn<bool>("leaveScreen");
    QTest::newRow("Cancel") << false;
    QTest::newRow("screen closed") << true;
}

void TestQrSheet::cancellingLeavesNothing()
{
    QFETCH(bool, leaveScreen);
    // Long enough that the work is still going on when it is cancelled.
    QrSheetDialog *dialog = openDialog(QStringLiteral("1-100"));
    QVERIFY(dialog);
    QVERIFY(click(dialog->findChild<QPushButton *>(QStringLiteral("saveSheetPdfButton"))));
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("sheetProgressLabel"));
    auto *bar = dialog->findChild<QProgressBar *>(QStringLiteral("sheetProgressBar"));
    // Cards are drawn a few at a time while the window keeps taking events.
    QTRY_VERIFY(bar->value() >= 3);
    QVERIFY(dialog->isMaking());
    QVERIFY(label->isVisible());
    // Label and bar can be compared exactly because no events run between the two reads.
    QCOMPARE(label->text(), QStringLiteral("Card %1 of 100").arg(bar->value()));
    QCOMPARE(bar->maximum(), 100);
    QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("saveSheetPdfButton"))->isEnabled());
    // Nothing under the final name while the sheet is made.
    QVERIFY(!downloadsEntries().contains(QStringLiteral("qr_spice-hub_tables.pdf")));
    if (leaveScreen) {
        m_host->navigator->pop();
        // The dialog belongs to the screen and goes with it, so dialog, label and bar must not be
        // touched after this.
        QTRY_VERIFY(!m_screen);
    } else {
        QVERIFY(click(dialog->findChild<QPushButton *>(QStringLiteral("cancelSheetButton"))));
        // No waiting here: the click itself has to stop the work and restore the dialog.
        QCOMPARE(m_host->message(), QStringLiteral("Sheet cancelled: no file saved"));
        QVERIFY(!dialog->isMaking());
        QVERIFY(!label->isVisible());
        QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("saveSheetPdfButton"))->isEnabled());
    }
    // Gives work still queued a chance to run, so a file written late would be caught below.
    QTest::qWait(100);
    QCOMPARE(downloadsEntries(), QStringList());
}

void TestQrSheet::dialogInBothThemes()
{
    // When set, names a folder that receives pictures of the dialog; when unset, only the checks
    // run.
    const QString shots = qEnvironmentVariable("VORNEX_SHEET_SHOTS");
    QrSheetDialog *dialog = openDialog(QStringLiteral("1-20, Patio 1, Patio 2, 30-32"));
    QVERIFY(dialog);
    QWidget *card = dialog->findChild<QWidget *>(QStringLiteral("qrSheetDialog"));
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("tablesEdit"));
    for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
        // The dialog stays open through the switch, so it has to restyle itself in place.
        Theme::apply(mode);
        TestHost::settle();
        // The whole card is on the layer, and its field text stands out from the field.
        QVERIFY(dialog->rect().contains(card->geometry()));
        const QImage window = m_host->window->grab().toImage();
        // Compares brightness on a scale of 0 to 255, so text and field must lie more than 100
        // apart in both themes.
        QVERIFY(qAbs(qGray(edit->palette().color(QPalette::Text).rgb())
                    - qGray(edit->palette().color(QPalette::Base).rgb()))
            > 100);
        if (!shots.isEmpty()) {
            const QString name = mode == ThemeMode::Light ? QStringLiteral("light") : QStringLiteral("dark");
            QVERIFY(window.save(shots + QStringLiteral("/sheet_dialog_%1.png").arg(name)));
            // 3 is repeated, which brings up the refusal for the picture.
            edit->setText(QStringLiteral("1-5, 3"));
            QVERIFY(click(dialog->findChild<QPushButton *>(QStringLiteral("saveSheetPdfButton"))));
            QVERIFY(m_host->window->grab().save(shots + QStringLiteral("/sheet_dialog_error_%1.png").arg(name)));
            // Enough cards that progress can be photographed at 20 or more while the work goes on.
            edit->setText(QStringLiteral("1-200"));
            QVERIFY(click(dialog->findChild<QPushButton *>(QStringLiteral("saveSheetPdfButton"))));
            QTRY_VERIFY(dialog->findChild<QProgressBar *>(QStringLiteral("sheetProgressBar"))->value() >= 20);
            QVERIFY(m_host->window->grab().save(shots + QStringLiteral("/sheet_dialog_progress_%1.png").arg(name)));
            // Stops the sheet and puts the first list back, so the dark round starts from the same
            // state as the light one.
            QVERIFY(click(dialog->findChild<QPushButton *>(QStringLiteral("cancelSheetButton"))));
            edit->setText(QStringLiteral("1-20, Patio 1, Patio 2, 30-32"));
        }
    }
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestQrSheet)
#include "tst_qr_sheet.moc"
