// The QR generator screen driven as a manager drives it, against a real loopback backend: the
// profile and outlet requests, the payload and the card, the PNG export read back with a real QR
// decoder, sharing, the payment-QR upload and the UPI save, with the failures on the way.

#include "screens/qr/qr_generator_screen.h"

#include "app.h"
#include "core/env_file.h"
#include "core/json.h"
#include "core/qr_multipart.h"
#include "screens/dashboard_screen.h"
#include "screens/qr/qr_card.h"
#include "screens/qr/qr_share.h"
#include "support/console_capture.h"
#include "support/json_compare.h"
#include "support/loopback_backend.h"
#include "support/memory_store.h"
#include "support/test_host.h"
#include "support/widget_finders.h"
#include "ui/navigator.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <ZXing/ReadBarcode.h>

#include <memory>
#include <optional>
#include <vector>

using testsupport::buttonByText;
using testsupport::ConsoleCapture;
using testsupport::LoopbackBackend;
using testsupport::RecordedRequest;
using testsupport::ScriptedResponse;
using testsupport::TestHost;

namespace {

// init() stores this as auth_token. The tests then look for it behind "Bearer " in the
// Authorization header, and loadsProfileAndOutlets makes sure it does not turn up in the console
// output.
const QString token = QStringLiteral("tok-QR-7731");
// Goes into the environment as FRONTEND_URL and so becomes the start of the QR payloads the tests
// expect. Its 26 characters count towards the QR version worked out in generates().
const QString frontend = QStringLiteral("https://guests.example/app");
const std::string profilePath = "/api/restaurants/me";
const std::string outletsPath = "/api/outlets";
// QDir::tempPath() reads TMPDIR on POSIX systems, TMP and then TEMP on Windows.
const char *const tempVariables[] = {"TMPDIR", "TMP", "TEMP"};

// Turns a value into a backend answer by encoding it to UTF-8 text. Tests that also need a delay,
// a content type or a body that is not JSON fill in a ScriptedResponse themselves.
ScriptedResponse json(const Json &value, int status = 200)
{
    return {.status = status, .body = JsonText::encode(value).toStdString()};
}

Json profile(const std::string &name = "Spice Hub", const std::string &slug = "spice-hub")
{
    return Json{{"id", 4}, {"name", name}, {"slug", slug}};
}

// The two records differ on purpose: the first has a gpay_qr_value, null unless a test passes one,
// while the second lacks that key and has an address instead. loadsProfileAndOutlets uses the
// second to see what the screen keeps of a record.
Json outlets(Json firstValue = nullptr)
{
    return Json::array({Json{{"id", 1}, {"name", "Indiranagar"}, {"gpay_qr_value", std::move(firstValue)}},
        Json{{"id", 2}, {"name", "Koramangala"}, {"address", "80 Feet Road"}}});
}

// What a decoder reads from a PNG: the text and the error-correction level, or empty texts.
struct Decoded
{
    std::string text;
    std::string ecLevel;
};

// Reads the exported picture back with an independent decoder, so a wrong module, a missing margin
// or a wrong colour shows up as a text that differs from the payload.
Decoded decodeQr(const QImage &png)
{
    // Composited on white, as a printed card is.
    QImage flat(png.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The inner block ends the painter before the image is converted; a painter must not be
        // active on an image that is being read and copied elsewhere.
        QPainter p(&flat);
        p.drawImage(0, 0, png);
    }
    const QImage gray = flat.convertToFormat(QImage::Format_Grayscale8);
    // The view does not own the pixels, so gray has to outlive the ReadBarcode call. The line
    // length is passed along because QImage pads its lines to four bytes: 1350 gray pixels take
    // 1352 bytes, and without it the rows would drift.
    const ZXing::ImageView view(
        gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const auto result = ZXing::ReadBarcode(view, hints);
    // An unreadable picture gives empty texts instead of an error of its own; the comparison with
    // the payload then fails in the calling test.
    if (!result.isValid())
        return {};
    return {result.text(), result.ecLevel()};
}

// Records what it is asked to share.
class RecordingShare : public QrShareSheet
{
public:
    QStringList paths;
    QStringList texts;
    QString share(const QString &path, const QString &text) override
    {
        paths << path;
        texts << text;
        // The returned text is what the screen shows in the message bar, as
        // shareWritesTempFileAndHandsItOn checks.
        return QStringLiteral("shared");
    }
};

} // namespace

// Qt Test runs the private slots in the order declared and calls init() and cleanup() around each
// test and each data row, so no row sees the requests, files or stored values of another. A
// typical test scripts the backend, calls open(), then selectOutlet(), then generate() or a click;
// the action buttons stay disabled until an outlet is chosen, so that order matters.
class TestQrScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loadsProfileAndOutlets();
    void leavesOutUnusableOutlets();
    void loadFailures_data();
    void loadFailures();
    void withoutTokenNoCredentialIsSent();
    void missingEnvironment_data();
    void missingEnvironment();
    void emptyOutletListKeepsActionsDisabled();
    void outletsShowThatTheyLoad_data();
    void outletsShowThatTheyLoad();
    void lateAnswersAfterCloseAreDropped();
    void reachableFromTileAndRoute();

    void generates_data();
    void generates();
    void tableIsRequired();
    void labelFollowsFieldCodeFollowsGeneration();
    void generatedCardScrollsIntoView_data();
    void generatedCardScrollsIntoView();

    void downloadSavesThePng_data();
    void downloadSavesThePng();
    void downloadOverwrites();
    void downloadCreatesMissingFolder();
    void downloadWithoutFolder_data();
    void downloadWithoutFolder();
    void downloadWriteError();
    void shareWritesTempFileAndHandsItOn();
    void desktopShareUsesTheClipboard();

    void uploadSendsThePickedFileUnchanged();
    void uploadAnswers_data();
    void uploadAnswers();
    void uploadChoiceCancelled_data();
    void uploadChoiceCancelled();
    void vanishedPickedFile();

    void upiSave_data();
    void upiSave();
    void upiBlankSendsNothing();
    void upiSaveWithoutConnection();
    void requestsAreBounded_data();
    void requestsAreBounded();

    void screenshotsAgainstDemoBackend();

private:
    QRGeneratorScreen *open(bool waitForOutlets = true);
    bool selectOutlet(int index);
    bool click(QWidget *widget);
    void typeTable(const QString &text);
    bool generate(const QString &table);
    QFileDialog *pickFromGallery();
    // Returns copies in the order the backend recorded them. They stay usable when more requests
    // arrive.
    std::vector<RecordedRequest> requestsTo(const std::string &method, const std::string &path) const;
    // USERPROFILE holds native separators, so on Windows the saved paths are joined with "\".
    QString downloads() const { return QDir::toNativeSeparators(m_home->path() + QStringLiteral("/Downloads")); }
    QString inDownloads(const QString &name) const
    {
        return QDir::toNativeSeparators(downloads() + QLatin1Char('/') + name);
    }
    // Finds a widget of the screen by object name, so renaming a widget in the screen breaks the
    // tests here. The result is null when the screen is gone or has no such widget of type T.
    template <class T = QWidget> T *child(const char *name) const
    {
        return m_screen ? m_screen->findChild<T *>(QLatin1String(name)) : nullptr;
    }

    // cleanup() takes these down in a fixed order, the host with its screen first, rather than
    // leaving it to the member order.
    std::unique_ptr<LoopbackBackend> m_backend;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_temp;
    // One entry for each name handled by init(), in the order of tempVariables. No value means the
    // variable was not set, which differs from set but empty.
    std::vector<std::optional<QByteArray>> m_savedTemp; // tempVariables as they were
    // Not owned here: init() fetches a new pointer from installMemoryStore() for each test.
    testsupport::MemoryStore *m_store = nullptr;
    // Points into the object whose ownership went to setQrShareSheet(), so it is good only while
    // that sheet is installed.
    RecordingShare *m_share = nullptr;
    // Turns null by itself when the navigator deletes the screen. lateAnswersAfterCloseAreDropped
    // waits for exactly that, and child() relies on it.
    QPointer<QRGeneratorScreen> m_screen;
};

void TestQrScreen::initTestCase()
{
    // Sends the writable QStandardPaths locations to test folders, away from the user's own
    // settings and data.
    QStandardPaths::setTestModeEnabled(true);
    Theme::apply(ThemeMode::Light);
}

// Builds the default world: a backend that answers both load requests well, a stored token, and
// folders of its own. A test that needs something else scripts the backend again or changes the
// store before it opens the screen, because the loads start then.
void TestQrScreen::init()
{
    // The backend comes before the environment, as its base URL with the port is known only once
    // it exists.
    m_backend = std::make_unique<LoopbackBackend>();
    Env::setForTesting(
        Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}, {QStringLiteral("FRONTEND_URL"), frontend}});
    m_store = testsupport::installMemoryStore();
    m_store->values.insert(QStringLiteral("auth_token"), token);
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
    auto share = std::make_unique<RecordingShare>();
    m_share = share.get();
    setQrShareSheet(std::move(share));
    // Never the real Downloads or temporary folder.
    m_home = std::make_unique<QTemporaryDir>();
    // Both folders are made before the variables below change, so they lie in the real temporary
    // folder and neither is nested in the other.
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_home->path()).mkdir(QStringLiteral("Downloads")));
    // The screen saves to the Downloads folder under USERPROFILE, so this one variable steers
    // where the PNG goes, on any platform the tests run on.
    qputenv("USERPROFILE", QDir::toNativeSeparators(m_home->path()).toLocal8Bit());
    for (const char *name : tempVariables) {
        // The old value is saved before it is overwritten; cleanup() puts it back, so the next
        // QTemporaryDir is not made inside a folder that has been deleted.
        m_savedTemp.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, QDir::toNativeSeparators(m_temp->path()).toLocal8Bit());
    }
    m_backend->script("GET", profilePath, json(profile()));
    m_backend->script("GET", outletsPath, json(outlets()));
    m_host = std::make_unique<TestHost>();
    // A plain page below the screen under test, so that popping the screen leaves the navigator
    // with something to show.
    auto *base = new QWidget;
    base->setObjectName(QStringLiteral("basePage"));
    m_host->push(base);
}

// Undoes init() in the order of use: first the window with the screen, which may still have
// requests running, then the backend that answers them, then the share sheet.
void TestQrScreen::cleanup()
{
    m_host.reset();
    m_backend.reset();
    setQrShareSheet(nullptr);
    m_share = nullptr;
    qunsetenv("USERPROFILE");
    // Runs over the saved entries, not over tempVariables, so if init() stopped early just the
    // variables it had changed are touched.
    for (std::size_t i = 0; i < m_savedTemp.size(); ++i) {
        if (m_savedTemp[i])
            qputenv(tempVariables[i], *m_savedTemp[i]);
        else
            qunsetenv(tempVariables[i]);
    }
    m_savedTemp.clear();
    m_home.reset();
    m_temp.reset();
    // The screenshot test switches to dark; the tests measure and compare in light.
    Theme::apply(ThemeMode::Light);
}

// Shows the screen and, unless told otherwise, waits up to ten seconds for a filled drop-down and
// a restaurant name; null means they did not come. Tests with a failing load or an empty list must
// pass false, because the condition could not come true for them. A test that needs the slug also
// waits for it itself.
QRGeneratorScreen *TestQrScreen::open(bool waitForOutlets)
{
    m_screen = m_host->push(new QRGeneratorScreen);
    if (waitForOutlets
        && !QTest::qWaitFor(
            [this] { return child<QComboBox>("outletCombo")->count() > 0 && !m_screen->restaurantName().isEmpty(); },
            10000))
        return nullptr;
    return m_screen;
}

// A synthetic click can be sent to a widget no user could reach. The checks turn such a click into
// false, so QVERIFY(click(...)) also proves that the button was visible and enabled.
bool TestQrScreen::click(QWidget *widget)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    return true;
}

bool TestQrScreen::selectOutlet(int index)
{
    auto *combo = child<QComboBox>("outletCombo");
    // While the list is not loaded the count is 0, so even index 0 gives false instead of
    // selecting nothing unnoticed. The index must not be negative.
    if (!combo || index >= combo->count())
        return false;
    // As a user choice: the activated signal, not a programmatic index change.
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    return true;
}

// Replaces the field's text. One character outside ASCII sends the whole text by the second way:
// "टेबल é" is inserted in one piece although its space could have been typed.
void TestQrScreen::typeTable(const QString &text)
{
    auto *edit = child<QLineEdit>("tableEdit");
    edit->clear();
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(edit, text);
    else // QTest types ASCII only; other scripts arrive as pasted text
        edit->insert(text);
}

// The payload has to be there as soon as the click returns; there is no wait, so generation must
// stay synchronous. An outlet has to be selected first, otherwise the button is disabled and the
// click fails.
bool TestQrScreen::generate(const QString &table)
{
    typeTable(table);
    return click(child("generateButton")) && m_screen->payload().has_value();
}

// Goes the user's way from the upload button over the source sheet to the file dialog, and returns
// the open dialog, or null at the step that did not happen. An outlet must be selected. The caller
// finishes with accept() or reject().
QFileDialog *TestQrScreen::pickFromGallery()
{
    if (!click(child("uploadGpayButton")))
        return nullptr;
    QAbstractButton *gallery = nullptr;
    // The button is looked up again on each try, since the sheet and its buttons may not be there
    // yet when the wait begins.
    if (!QTest::qWaitFor([&] {
            return (gallery = buttonByText(m_screen, QStringLiteral("Pick from Gallery"))) != nullptr
                && gallery->isVisible();
        }))
        return nullptr;
    click(gallery);
    QFileDialog *dialog = nullptr;
    // The dialog must open without blocking the click above; a dialog with an event loop of its
    // own would keep this function from returning it.
    if (!QTest::qWaitFor([&] { return (dialog = child<QFileDialog>("gpayImageDialog")) && dialog->isVisible(); }))
        return nullptr;
    return dialog;
}

std::vector<RecordedRequest> TestQrScreen::requestsTo(const std::string &method, const std::string &path) const
{
    std::vector<RecordedRequest> found;
    for (auto &request : m_backend->requests()) {
        if (request.method == method && request.path == path)
            found.push_back(request);
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// Loading

void TestQrScreen::loadsProfileAndOutlets()
{
    // Capturing starts before open(), as the first log lines are written while the screen loads.
    ConsoleCapture console;
    QVERIFY(open());
    QTRY_COMPARE(m_screen->restaurantSlug(), QStringLiteral("spice-hub"));
    QCOMPARE(m_screen->restaurantName(), QStringLiteral("Spice Hub"));

    // Both loads are plain GETs: one request each, the token in the header, and neither a body nor
    // a content type.
    for (const std::string &path : {profilePath, outletsPath}) {
        const auto sent = requestsTo("GET", path);
        QCOMPARE(sent.size(), std::size_t(1));
        // The target equals the bare path, so no query is appended.
        QCOMPARE(sent[0].target, path);
        QCOMPARE(sent[0].header("Authorization"), std::optional<std::string>("Bearer " + token.toStdString()));
        QVERIFY(!sent[0].hasHeader("Content-Type"));
        QVERIFY(sent[0].body.empty());
    }
    // Counts requests to any path, so an extra call that the loop above does not look for would
    // fail here.
    QCOMPARE(m_backend->requestCount(), std::size_t(2));

    auto *combo = child<QComboBox>("outletCombo");
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Indiranagar"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Koramangala"));
    // No outlet is preselected, even though the list is loaded; the user has to choose the one the
    // QR code is for.
    QCOMPARE(combo->currentIndex(), -1);
    // The screen keeps its own form of a record: the address is gone, and the missing
    // gpay_qr_value has become an explicit null.
    QCOMPARE(
        JsonText::encode(m_screen->outlets()[1]), QByteArray(R"({"id":2,"name":"Koramangala","gpay_qr_value":null})"));

    // Nothing selected: the three actions wait.
    for (const char *name : {"uploadGpayButton", "saveUpiButton", "generateButton"})
        QVERIFY2(!child(name)->isEnabled(), name);
    QVERIFY(!child("qrCardArea")->isVisible());
    QVERIFY(selectOutlet(1));
    // The id comes from the record, not from the row: row 1 has id 2.
    QCOMPARE(m_screen->selectedOutletId(), std::optional<qint64>(2));
    for (const char *name : {"uploadGpayButton", "saveUpiButton", "generateButton"})
        QVERIFY2(child(name)->isEnabled(), name);

    const QStringList lines = console.lines();
    // Whole lines are compared, so a changed word or symbol in the screen's log output fails here.
    // Their order is not checked, as the two answers may arrive either way round.
    for (const QString &expected :
        {QStringLiteral("📌 Base URL: ") + m_backend->baseUrlQ(), QStringLiteral("📌 Frontend URL: ") + frontend,
            QStringLiteral("🏪 _fetchRestaurantData called"), QStringLiteral("⬅️ /api/restaurants/me status: 200"),
            QStringLiteral(R"(⬅️ /api/restaurants/me body: {"id":4,"name":"Spice Hub","slug":"spice-hub"})"),
            QStringLiteral("📥 /api/restaurants/me response: {id: 4, name: Spice Hub, slug: spice-hub}"),
            QStringLiteral("🧩 Outlets decoded type: Map"), QStringLiteral("🏬 _fetchOutlets called"),
            QStringLiteral("🚀 Fetching outlets..."), QStringLiteral("⬅️ /api/outlets status: 200"),
            QStringLiteral("✅ _outlets length: 2")}) {
        QVERIFY2(lines.contains(expected), qPrintable(expected));
    }
    // Reading the token is logged twice, once for each of the two requests, while its value must
    // not appear anywhere in the log.
    QVERIFY(lines.filter(QStringLiteral("Token read")).size() == 2);
    QVERIFY(!console.all().contains(token));
}

void TestQrScreen::leavesOutUnusableOutlets()
{
    ConsoleCapture console;
    // Three of the four entries cannot be offered: an id given as text, a name that is null, and a
    // number in place of a record. One bad entry must not cost the user the good ones.
    m_backend->script("GET", outletsPath,
        json(Json::array({Json{{"id", "7"}, {"name", "Text id"}}, Json{{"id", 8}, {"name", "Good"}},
            Json{{"id", 9}, {"name", nullptr}}, 5})));
    QVERIFY(open());
    auto *combo = child<QComboBox>("outletCombo");
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral("Good"));
    // The row carries the outlet's id as data. Rows and list positions part here: "Good" is row 0
    // in the drop-down but position 1 in outlets(), so one must not be used as index into the
    // other.
    QCOMPARE(combo->itemData(0).toLongLong(), 8);
    // The unusable entries stay in the list and are missing only from the drop-down.
    QCOMPARE(m_screen->outlets().size(), std::size_t(4));
    QCOMPARE(console.lines().filter(QStringLiteral("left out of the drop-down")).size(), 3);
    QVERIFY(console.lines().filter(QStringLiteral("⚠️ Outlet #3 ")).size() == 1);
}

// Each row breaks one of the two loads by its status, by a body that is not JSON, or by JSON of
// the wrong shape. Where the message ends in "…", just the text before it is compared, as the rest
// comes from the parser.
void TestQrScreen::loadFailures_data()
{
    QTest::addColumn<bool>("profileFails");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("message"); // a prefix when it ends in "…"

    QTest::newRow("profile refused")
        << true << 401 << R"({"message":"Unauthorized"})"
        << "application/json"
        << "Error fetching restaurant info: Exception: Failed to load restaurant info: 401";
    // Status 200 with a login page: a good status alone must not count as a profile.
    QTest::newRow("profile html") << true << 200 << "<html><body>Login</body></html>"
                                  << "text/html"
                                  << "Error fetching restaurant info: FormatException: …";
    QTest::newRow("profile list")
        << true << 200 << R"([{"slug":"x"}])"
        << "application/json"
        << "Error fetching restaurant info: TypeError: restaurant profile is List, expected Map";
    QTest::newRow("outlets refused") << false << 403 << R"({"message":"no"})"
                                     << "application/json"
                                     << "Error fetching outlets: Exception: Failed to load outlets";
    QTest::newRow("outlets html") << false << 200 << "<!doctype html><p>502</p>"
                                  << "text/html"
                                  << "Error fetching outlets: FormatException: …";
    // The list is not searched for inside an object, even when it is there under "outlets".
    QTest::newRow("outlets object") << false << 200 << R"({"outlets":[{"id":1,"name":"A"}]})"
                                    << "application/json"
                                    << "Error fetching outlets: TypeError: outlets answer is Map, expected List";
    // Valid JSON by its grammar, but 1e400 is beyond the largest double, about 1.8e308. It has to
    // end as a format error and not as infinity.
    QTest::newRow("outlets huge number") << false << 200 << "[1e400]"
                                         << "application/json"
                                         << "Error fetching outlets: FormatException: …";
}

void TestQrScreen::loadFailures()
{
    QFETCH(bool, profileFails);
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, contentType);
    QFETCH(QString, message);

    // The other request succeeds after the failing one, so that its message is the last.
    ScriptedResponse failing{.status = status, .body = body.toStdString(), .contentType = contentType.toStdString()};
    if (profileFails) {
        m_backend->script("GET", profilePath, failing);
        m_backend->script("GET", outletsPath, {.body = JsonText::encode(outlets()).toStdString(), .delayMs = 150});
    } else {
        m_backend->script("GET", outletsPath, failing);
    }
    // Opened without the wait, since after a failed load either the list or the name stays empty.
    open(false);
    // U+2026 is the "…" that marks a prefix in the data; chopped(1) takes it off before the
    // comparison.
    if (message.endsWith(QChar(0x2026))) {
        const QString prefix = message.chopped(1);
        QTRY_VERIFY2(m_host->message().startsWith(prefix), qPrintable(m_host->message()));
    } else {
        QTRY_COMPARE(m_host->message(), message);
    }
    QVERIFY(!m_host->message().contains(QStringLiteral("<html")));
    // The two loads are independent: whichever one failed, the other still has to deliver its
    // part.
    if (profileFails) {
        QTRY_COMPARE(child<QComboBox>("outletCombo")->count(), 2);
        QCOMPARE(m_screen->restaurantSlug(), QString());
        // Generation still works, with an empty slug.
        QVERIFY(selectOutlet(0));
        QVERIFY(generate(QStringLiteral("5")));
        QCOMPARE(*m_screen->payload(), frontend + QStringLiteral("/landing.html?slug=?outlet_id=1&table=5"));
    } else {
        QTRY_COMPARE(m_screen->restaurantSlug(), QStringLiteral("spice-hub"));
        QCOMPARE(child<QComboBox>("outletCombo")->count(), 0);
        QVERIFY(m_screen->outlets().empty());
    }
}

void TestQrScreen::withoutTokenNoCredentialIsSent()
{
    // Emptied after init() has filled it and before the screen opens, because the token is read
    // for the requests.
    m_store->values.clear();
    m_backend->script("GET", outletsPath, json(Json{{"message", "Unauthorized"}}, 401));
    open(false);
    QTRY_COMPARE(m_host->message(), QStringLiteral("Error fetching outlets: Exception: Failed to load outlets"));
    // Both requests are still sent without a token; it is left to the backend to refuse them.
    QTRY_COMPARE(m_backend->requestCount(), std::size_t(2));
    for (const auto &request : m_backend->requests())
        QVERIFY(!request.hasHeader("Authorization"));
}

// The message names exactly the keys that are missing, joined with "and" when it is both.
void TestQrScreen::missingEnvironment_data()
{
    QTest::addColumn<bool>("api");
    QTest::addColumn<bool>("frontend");
    QTest::addColumn<QString>("message");
    QTest::newRow("no API_URL") << false << true << "QR Code Generator unavailable: API_URL missing in assets/.env";
    QTest::newRow("no FRONTEND_URL") << true << false
                                     << "QR Code Generator unavailable: FRONTEND_URL missing in assets/.env";
    QTest::newRow("neither") << false << false
                             << "QR Code Generator unavailable: API_URL and FRONTEND_URL missing in assets/.env";
}

void TestQrScreen::missingEnvironment()
{
    QFETCH(bool, api);
    // This flag hides the URL constant of the same name, which is why the entry below is written
    // as ::frontend.
    QFETCH(bool, frontend);
    QFETCH(QString, message);
    Env::Entries entries;
    if (api)
        entries.append({QStringLiteral("API_URL"), m_backend->baseUrlQ()});
    if (frontend)
        entries.append({QStringLiteral("FRONTEND_URL"), ::frontend});
    Env::setForTesting(entries);
    open(false);
    QTRY_COMPARE(m_host->message(), message);
    // The count is 0 from the start, so the wait gives a wrongly sent request time to arrive
    // before it is checked.
    QTest::qWait(100);
    QCOMPARE(m_backend->requestCount(), std::size_t(0));
    for (const char *name : {"uploadGpayButton", "saveUpiButton", "generateButton"})
        QVERIFY2(!child(name)->isEnabled(), name);
}

void TestQrScreen::emptyOutletListKeepsActionsDisabled()
{
    m_backend->script("GET", outletsPath, json(Json::array()));
    ConsoleCapture console;
    // The usual wait needs at least one outlet and would run into its time limit. The log line is
    // the sign that the empty answer has been handled.
    open(false);
    QTRY_VERIFY(console.lines().contains(QStringLiteral("✅ _outlets length: 0")));
    QCOMPARE(child<QComboBox>("outletCombo")->count(), 0);
    for (const char *name : {"uploadGpayButton", "saveUpiButton", "generateButton"})
        QVERIFY2(!child(name)->isEnabled(), name);
}

void TestQrScreen::outletsShowThatTheyLoad_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("outlets come") << 200;
    QTest::newRow("outlets fail") << 500;
}

// The answer is held back for 200 ms so that the indicator can be seen at all; an immediate answer
// could hide it before the first check.
void TestQrScreen::outletsShowThatTheyLoad()
{
    QFETCH(int, status);
    m_backend->script("GET", outletsPath,
        {.status = status, .body = JsonText::encode(outlets()).toStdString(), .delayMs = 200});
    QVERIFY(open(false));
    auto *busy = child("outletsBusyIndicator");
    QVERIFY(busy);
    QCOMPARE(busy->accessibleName(), QStringLiteral("Loading outlets"));
    QTRY_VERIFY(busy->isVisible());
    if (status == 200)
        QTRY_COMPARE(child<QComboBox>("outletCombo")->count(), 2);
    else
        QTRY_COMPARE(m_host->message(), QStringLiteral("Error fetching outlets: Exception: Failed to load outlets"));
    // Checked without a further wait: the indicator has to be gone by the time the outlets or the
    // error message appear, after a failure as well.
    QVERIFY(!busy->isVisible());
}

// Both answers are failures on purpose, since each would show a message if the closed screen still
// handled it. An empty message bar therefore proves that the answers were dropped.
void TestQrScreen::lateAnswersAfterCloseAreDropped()
{
    m_backend->script("GET", profilePath, {.status = 500, .body = "{}", .delayMs = 300});
    m_backend->script("GET", outletsPath, {.status = 500, .body = "{}", .delayMs = 300});
    open(false);
    // The screen is closed only after the backend has both requests, so that there really are
    // answers on their way.
    QTRY_COMPARE(m_backend->requestCount(), std::size_t(2));
    m_host->navigator->pop();
    // The page may be deleted later from the event loop, hence the retrying check on the QPointer.
    QTRY_VERIFY(m_screen.isNull());
    // Twice the 300 ms delay, so both answers have come in before the message is looked at.
    QTest::qWait(600);
    QCOMPARE(m_host->message(), QString());
}

void TestQrScreen::reachableFromTileAndRoute()
{
    auto *dashboard = m_host->push(new DashboardScreen(QStringLiteral("manager")));
    QVERIFY(click(buttonByText(dashboard, QStringLiteral("QR Code Generator"))));
    QVERIFY(qobject_cast<QRGeneratorScreen *>(m_host->navigator->top()));
    // The tile depends on the role: a manager has it, a waiter does not.
    auto *waiter = m_host->push(new DashboardScreen(QStringLiteral("waiter")));
    QVERIFY(!buttonByText(waiter, QStringLiteral("QR Code Generator")));

    // The real application object with its own navigator, which shows that the route is registered
    // there and not just in the test host.
    ManagerDashboardApp app;
    QVERIFY(app.navigator()->openNamedRemovingAll(QStringLiteral("/qr")));
    QVERIFY(qobject_cast<QRGeneratorScreen *>(app.navigator()->top()));
}

// ---------------------------------------------------------------------------------------------
// Generating

void TestQrScreen::generates_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("example") << "A 12"
                             << "A%2012";
    QTest::newRow("slash") << "A 1/2"
                           << "A%201%2F2";
    QTest::newRow("trimmed") << "  7 "
                             << "7";
    QTest::newRow("only spaces") << "   "
                                 << "";
    QTest::newRow("non-ASCII") << QStringLiteral("टेबल é") << "%E0%A4%9F%E0%A5%87%E0%A4%AC%E0%A4%B2%20%C3%A9";
    // "&" and "=" must be encoded, or the rest of the table text would be read as a further
    // parameter of the link.
    QTest::newRow("reserved marks") << "#1&x=2?"
                                    << "%231%26x%3D2%3F";
}

void TestQrScreen::generates()
{
    QFETCH(QString, table);
    QFETCH(QString, encoded);
    ConsoleCapture console;
    QVERIFY(open());
    // open() waits for the name and the outlets; the slug is part of the payload compared below,
    // so it is waited for as well.
    QTRY_COMPARE(m_screen->restaurantSlug(), QStringLiteral("spice-hub"));
    QVERIFY(selectOutlet(1));
    QVERIFY(generate(table));
    const QString payload = frontend + QStringLiteral("/landing.html?slug=spice-hub?outlet_id=2&table=") + encoded;
    QCOMPARE(*m_screen->payload(), payload);
    QVERIFY(console.lines().contains(QStringLiteral("🧾 QR DATA: ") + payload));
    QVERIFY(child("qrCardArea")->isVisible());
    QVERIFY(child("downloadButton")->isVisible() && child("shareButton")->isVisible());
    // The label shows the text as typed, with its outer spaces, while the payload uses the trimmed
    // text.
    QCOMPARE(m_screen->card()->tableLabelText(), QStringLiteral("table ") + table);
    QCOMPARE(m_screen->card()->restaurantText(), QStringLiteral("Spice Hub"));
    // The exported PNG is three times as wide, the 1350 pixels the export tests look for.
    QCOMPARE(m_screen->card()->width(), 450);
    // Level L, byte mode, the smallest version: byte capacities of versions 1 to 10 at level L.
    const int capacity[] = {17, 32, 53, 78, 106, 134, 154, 192, 230, 271};
    const auto bytes = payload.toUtf8().size();
    int smallest = 1;
    // Steps up until the payload fits. For "A 12" outlet 2 gives 73 bytes of link plus the 6 of
    // "A%2012", so 79: one too many for version 4 with 78, so version 5 is expected. For "7" it is
    // 74 bytes and version 4. A new data row must keep the payload within 271 bytes, where the
    // table ends.
    while (capacity[smallest - 1] < bytes)
        ++smallest;
    QCOMPARE(m_screen->card()->matrix().version, smallest);
}

// An empty field stops the generation and shows the error, and the next successful generation
// takes the error away again.
void TestQrScreen::tableIsRequired()
{
    QVERIFY(open());
    QVERIFY(selectOutlet(0));
    QVERIFY(!generate(QString()));
    QCOMPARE(child<QLabel>("tableError")->text(), QStringLiteral("Required"));
    QVERIFY(child<QLabel>("tableError")->isVisible());
    QVERIFY(!child("qrCardArea")->isVisible());
    QVERIFY(generate(QStringLiteral("3")));
    QVERIFY(!child<QLabel>("tableError")->isVisible());
}

// Two parts of the card change at different times: the label with each edit of the field, the code
// only on the next press of the button.
void TestQrScreen::labelFollowsFieldCodeFollowsGeneration()
{
    QVERIFY(open());
    QVERIFY(selectOutlet(0));
    QVERIFY(generate(QStringLiteral("12")));
    const QString first = *m_screen->payload();
    const auto firstModules = m_screen->card()->matrix().dark;
    typeTable(QStringLiteral("14"));
    QCOMPARE(m_screen->card()->tableLabelText(), QStringLiteral("table 14"));
    QCOMPARE(*m_screen->payload(), first);
    QCOMPARE(m_screen->card()->matrix().dark, firstModules);
    // The export follows the field, too.
    QVERIFY(click(child("shareButton")));
    // value(0) gives an empty text while nothing has been shared, so the check can be repeated
    // until the sheet is called.
    QTRY_COMPARE(m_share->texts.value(0), QStringLiteral("QR Code for Table 14 at Spice Hub"));
    QVERIFY(m_share->paths.value(0).endsWith(QStringLiteral("/qr_spice-hub_table_14.png")));
    QVERIFY(click(child("generateButton")));
    QVERIFY(m_screen->payload()->endsWith(QStringLiteral("&table=14")));
    // A comparison of the modules themselves, so a new payload with an old picture would be
    // noticed.
    QVERIFY(m_screen->card()->matrix().dark != firstModules);
}

void TestQrScreen::generatedCardScrollsIntoView_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("wholeCard"); // else the card is taller than the view
    QTest::newRow("800x600: the code and the buttons") << QSize(800, 600) << false;
    QTest::newRow("800x1000: the card and its buttons") << QSize(800, 1000) << true;
}

// The card appears below the form; it is brought into view, not left below the fold.
void TestQrScreen::generatedCardScrollsIntoView()
{
    QFETCH(QSize, window);
    QFETCH(bool, wholeCard);
    // Resized before the screen opens, so that it is laid out at this size from the start.
    m_host->window->resize(window);
    QVERIFY(open());
    QVERIFY(selectOutlet(0));
    auto *scroll = child<QScrollArea>("pageScroll");
    QVERIFY(scroll);
    // The page starts at the top, so a card found in view later got there by scrolling.
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    QVERIFY(generate(QStringLiteral("5")));
    const QRect view = scroll->viewport()->rect();
    // Gives a widget's place in viewport coordinates, the same as those of view. It has to be
    // worked out anew on each try, because it changes as the page scrolls.
    const auto placeIn = [&](QWidget *w) { return QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size()); };
    QrCard *card = m_screen->card();
    auto *code = card->findChild<QrCodeView *>();
    QVERIFY(code);
    // Makes the failure readable: it tells where the card ended up instead of just that a
    // condition was false.
    const auto describe = [&] {
        const QRect r = placeIn(card);
        return QStringLiteral("card at y %1, %2 high, in a view %3 high").arg(r.y()).arg(r.height()).arg(view.height());
    };
    const auto buttonsInView = [&] {
        return view.contains(placeIn(child("downloadButton"))) && view.contains(placeIn(child("shareButton")));
    };
    if (wholeCard) {
        QTRY_VERIFY2(view.contains(placeIn(card)) && buttonsInView(), qPrintable(describe()));
    } else {
        // Taller than the view: the code itself, and the buttons under the card.
        QVERIFY(placeIn(card).height() > view.height());
        QTRY_VERIFY2(view.contains(placeIn(code)) && buttonsInView(), qPrintable(describe()));
        // With the code in view, the card must also cover more than half of the view's height, so
        // the page has not stopped at its edge.
        QVERIFY(placeIn(card).intersected(view).height() > view.height() / 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Export

void TestQrScreen::downloadSavesThePng_data()
{
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("ascii") << "spice-hub"
                           << "12"
                           << "qr_spice-hub_table_12.png";
    QTest::newRow("non-ASCII") << QStringLiteral("मसाला-घर") << QStringLiteral(" टेबल:3 ")
                               << QStringLiteral("qr_मसाला-घर_table_टेबल_3.png");
}

void TestQrScreen::downloadSavesThePng()
{
    QFETCH(QString, slug);
    QFETCH(QString, table);
    QFETCH(QString, fileName);
    m_backend->script("GET", profilePath, json(profile("Spice Hub", slug.toStdString())));
    QVERIFY(open());
    // The slug is part of the file name, so it has to be loaded before the download starts.
    QTRY_COMPARE(m_screen->restaurantSlug(), slug);
    QVERIFY(selectOutlet(0));
    QVERIFY(generate(table));
    QVERIFY(click(child("downloadButton")));

    const QString path = inDownloads(fileName);
    QTRY_COMPARE(m_host->message(), QStringLiteral("Saved to: ") + path);
    // The finished file is the one entry in the folder, with no working file left beside it.
    QCOMPARE(QDir(downloads()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{fileName});

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The eight bytes of the PNG signature; the extension alone would not show what format was
    // written.
    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    const QImage image = QImage::fromData(bytes, "PNG");
    // 450 card pixels at scale 3. The height is taken from the card, as it depends on the
    // contents.
    QCOMPARE(image.width(), 1350);
    QCOMPARE(image.height(), m_screen->card()->height() * 3);
    QVERIFY(image.hasAlphaChannel());
    // Outside the rounded outline nothing is painted; inside, the card is white.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1).alpha(), 0);
    // This point lies 20 card pixels in from the left and bottom edges, past the rounded corner,
    // so it must be opaque white.
    QCOMPARE(image.pixelColor(60, image.height() - 60), QColor(Qt::white));

    const Decoded decoded = decodeQr(image);
    QCOMPARE(QString::fromStdString(decoded.text), *m_screen->payload());
    QCOMPARE(decoded.ecLevel, std::string("L"));
}

void TestQrScreen::downloadOverwrites()
{
    QVERIFY(open());
    QVERIFY(selectOutlet(0));
    QVERIFY(generate(QStringLiteral("9")));
    const QString path = inDownloads(QStringLiteral("qr_spice-hub_table_9.png"));
    {
        // The block closes the file again before the download writes to it; on Windows an open
        // file could stand in the way.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // Twice at once: both saves end in the one file.
    QSignalSpy saved(m_host->messageBar, &MessageBar::messageShown);
    QVERIFY(click(child("downloadButton")));
    QVERIFY(click(child("downloadButton")));
    QTRY_COMPARE(saved.size(), 2);
    for (const auto &arguments : saved)
        QCOMPARE(arguments.at(0).toString(), QStringLiteral("Saved to: ") + path);
    QCOMPARE(QDir(downloads()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
    // The old text is no picture and would give width 0, so this also shows that it was replaced
    // as a whole.
    QCOMPARE(QImage(path).width(), 1350);
}

// A new account has no Downloads folder yet: it is made in the profile folder.
void TestQrScreen::downloadCreatesMissingFolder()
{
    QVERIFY(QDir(downloads()).removeRecursively());
    QVERIFY(open());
    QVERIFY(selectOutlet(0));
    QVERIFY(generate(QStringLiteral("1")));
    QVERIFY(click(child("downloadButton")));
    const QString path = inDownloads(QStringLiteral("qr_spice-hub_table_1.png"));
    QTRY_COMPARE(m_host->message(), QStringLiteral("Saved to: ") + path);
    QVERIFY(QFileInfo(downloads()).isDir());
    QCOMPARE(QImage(path).width(), 1350);
}

void TestQrScreen::downloadWithoutFolder_data()
{
    QTest::addColumn<bool>("profileExists");
    QTest::addColumn<bool>("fileAtFolderName");
    // Only the one missing level is made, and only in a profile folder that exists.
    QTest::newRow("profile folder missing") << false << false;
    // Tests run as root, so a read-only profile would not stop it: a file stands at the name.
    QTest::newRow("folder cannot be made") << true << true;
}

// In both rows the download has to fail with the same message: either USERPROFILE names a folder
// that does not exist, or a file occupies the name Downloads.
void TestQrScreen::downloadWithoutFolder()
{
    QFETCH(bool, profileExists);
    QFETCH(bool, fileAtFolderName);
    QVERIFY(QDir(downloads()).removeRecursively());
    // "gone" is a name inside the test's own folder that is not created, so the check at the end
    // can tell whether the screen made it.
    const QString profile = profileExists ? m_home->path() : m_home->filePath(QStringLiteral("gone"));
    qputenv("USERPROFILE", QDir::toNativeSeparators(profile).toLocal8Bit());
    if (fileAtFolderName) {
        QFile file(downloads());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(open());
    QVERIFY(selectOutlet(0));
    QVERIFY(generate(QStringLiteral("1")));
    QVERIFY(click(child("downloadButton")));
    QTRY_COMPARE(m_host->message(), QStringLiteral("Download failed: Exception: Could not access Downloads folder"));
    // Nothing is made on the way: no profile folder, no Downloads folder.
    QCOMPARE(QFileInfo::exists(profile), profileExists);
    // In the second row the name exists as a file, which is why this asks for a folder and not for
    // mere existence.
    QVERIFY(!QFileInfo(profile + QStringLiteral("/Downloads")).isDir());
}

void TestQrScreen::downloadWriteError()
{
    // Tests run as root, so a read-only folder would not stop the write: a folder stands at the
    // file's name instead.
    const QString path = inDownloads(QStringLiteral("qr_spice-hub_table_4.png"));
    QVERIFY(QDir().mkpath(path));
    QVERIFY(open());
    QVERIFY(selectOutlet(0));
    QVERIFY(generate(QStringLiteral("4")));
    QVERIFY(click(child("downloadButton")));
    QTRY_VERIFY(!m_host->message().isEmpty());
    // Compared up to the opening bracket, since the reason that follows comes from the system and
    // differs between platforms.
    QVERIFY2(
        m_host->message().startsWith(QStringLiteral("Download failed: FileSystemException: Cannot open file, path = '")
            + path + QStringLiteral("' (")),
        qPrintable(m_host->message()));
    QVERIFY(QFileInfo(path).isDir());
    // Hidden entries are counted here too, so a working file left behind by the failed write would
    // be found.
    QCOMPARE(QDir(downloads()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(), 1);
}

void TestQrScreen::shareWritesTempFileAndHandsItOn()
{
    QVERIFY(open());
    QVERIFY(selectOutlet(0));
    // One input shows two rules: the file name gets "3_4", as a slash would name a subfolder,
    // while the shared text keeps "3/4". Both lose the outer spaces.
    QVERIFY(generate(QStringLiteral(" 3/4 ")));
    QVERIFY(click(child("shareButton")));
    const QString path = QDir::tempPath() + QStringLiteral("/qr_spice-hub_table_3_4.png");
    // Makes sure that the redirected variables took effect and the file is not written to the real
    // temporary folder.
    QVERIFY(path.startsWith(m_temp->path()));
    QTRY_COMPARE(m_share->paths, QStringList{path});
    QCOMPARE(m_share->texts, QStringList{QStringLiteral("QR Code for Table 3/4 at Spice Hub")});
    QCOMPARE(m_host->message(), QStringLiteral("shared"));
    QCOMPARE(QImage(path).width(), 1350);
    // Sharing works from the temporary file and leaves nothing in Downloads.
    QVERIFY(QDir(downloads()).isEmpty());
}

void TestQrScreen::desktopShareUsesTheClipboard()
{
    // Without an installed sheet the screen falls back to the clipboard. The recorder from init()
    // is out of use from here, so m_share is not read in this test.
    setQrShareSheet(nullptr);
    QVERIFY(open());
    QVERIFY(selectOutlet(1));
    QVERIFY(generate(QStringLiteral("12")));
    QVERIFY(click(child("shareButton")));
    QTRY_COMPARE(m_host->message(), QStringLiteral("QR card copied to the clipboard: ready to paste"));
    // The clipboard holds three forms at once, so that a chat can take the text, an image editor
    // the picture and a file manager the file.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("QR Code for Table 12 at Spice Hub"));
    QCOMPARE(qvariant_cast<QImage>(data->imageData()).width(), 1350);
    QCOMPARE(data->urls().value(0).toLocalFile(), QDir::tempPath() + QStringLiteral("/qr_spice-hub_table_12.png"));
}

// ---------------------------------------------------------------------------------------------
// Payment QR and UPI

void TestQrScreen::uploadSendsThePickedFileUnchanged()
{
    // A JPEG goes out as it is, under the PNG name and type.
    static const char jpegBytes[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\r\n--\x00\xFF\xD9";
    // The length is given explicitly: the array contains zero bytes, and the first would end the
    // data after four bytes. The 1 taken off is the zero the compiler adds. The line break and
    // "--" inside the data resemble a multipart boundary and must pass through unchanged.
    const QByteArray jpeg(jpegBytes, sizeof jpegBytes - 1);
    const QString picked = m_temp->path() + QStringLiteral("/till.jpg");
    {
        QFile f(picked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
    }
    // The delay keeps the upload running long enough for the busy state to be seen.
    m_backend->script(
        "PUT", "/api/outlets/2/gpay-qr", {.body = R"({"gpay_qr_value":"upi://pay?pa=a@b"})", .delayMs = 300});
    QVERIFY(open());
    QVERIFY(selectOutlet(1));
    // Scripted after open(), so the first load still had the old answer and this value can only
    // come from the reload.
    m_backend->script("GET", outletsPath, json(outlets("after-reload")));

    QFileDialog *dialog = pickFromGallery();
    QVERIFY(dialog);
    QVERIFY(dialog->nameFilters().contains(
        QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)")));
    // The sheet offers no camera here, just the gallery.
    QVERIFY(!buttonByText(m_screen, QStringLiteral("Take a Photo")));
    dialog->selectFile(picked);
    static_cast<QDialog *>(dialog)->accept(); // the file dialog checks the file as on "Open"

    QTRY_VERIFY(m_screen->isUploading());
    QVERIFY(child("uploadBusyIndicator")->isVisible());
    QTRY_COMPARE(m_host->message(), QStringLiteral("GPay QR uploaded successfully ✅"));
    QVERIFY(!m_screen->isUploading());
    QVERIFY(!child("uploadBusyIndicator")->isVisible());

    const auto sent = requestsTo("PUT", "/api/outlets/2/gpay-qr");
    QCOMPARE(sent.size(), std::size_t(1));
    const RecordedRequest &put = sent[0];
    QCOMPARE(put.header("Authorization"), std::optional<std::string>("Bearer " + token.toStdString()));
    const std::string type = put.header("Content-Type").value_or("");
    const std::string prefix = "multipart/form-data; boundary=";
    // rfind with position 0 is a test for "starts with"; what follows the prefix is the boundary,
    // which the body must use as well.
    QVERIFY2(type.rfind(prefix, 0) == 0, type.c_str());
    const QByteArray boundary = QByteArray::fromStdString(type.substr(prefix.size()));
    QCOMPARE(put.bodyBytes(), QrMultipart::fileBody(boundary, "file", "gpay_qr.png", "image/png", jpeg).bytes);
    // The same body written out by hand. The comparison above uses the project's own builder and
    // would not notice a mistake made in it.
    QCOMPARE(put.bodyBytes(),
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"gpay_qr.png\"\r\n"
            + "Content-Type: image/png\r\n\r\n" + jpeg + "\r\n--" + boundary + "--\r\n");
    // The list is reloaded after the upload and replaces the local copy.
    QCOMPARE(requestsTo("GET", outletsPath).size(), std::size_t(2));
    JSON_COMPARE(m_screen->outlets()[0]["gpay_qr_value"], Json("after-reload"));
    // The reload fills the list anew, but the choice of outlet survives it.
    QCOMPARE(m_screen->selectedOutletId(), std::optional<qint64>(2));
}

// A status of 201 counts as success just like 200. A refused upload quotes the status and the
// body, and a 200 with an unusable body is still an error. The reload follows a success only.
void TestQrScreen::uploadAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("413 text") << 413 << "Payload Too Large"
                              << "text/plain"
                              << "Error uploading GPay QR: Exception: Upload failed: 413 - Payload Too Large" << false;
    QTest::newRow("500 json") << 500 << R"({"message":"boom"})"
                              << "application/json"
                              << R"(Error uploading GPay QR: Exception: Upload failed: 500 - {"message":"boom"})"
                              << false;
    QTest::newRow("201 without value") << 201 << R"({"ok":true})"
                                       << "application/json"
                                       << "GPay QR uploaded successfully ✅" << true;
    QTest::newRow("200 not an object") << 200 << "[1]"
                                       << "application/json"
                                       << "Error uploading GPay QR: TypeError: upload answer is List, expected Map"
                                       << false;
    QTest::newRow("200 html") << 200 << "<html>ok</html>"
                              << "text/html"
                              << "Error uploading GPay QR: FormatException: …" << false;
}

void TestQrScreen::uploadAnswers()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, contentType);
    QFETCH(QString, message);
    QFETCH(bool, reloads);
    const QString picked = m_temp->path() + QStringLiteral("/qr.png");
    QImage(8, 8, QImage::Format_RGB32).save(picked);
    // Scripted before open(), so the record starts as "old" and a change made by the upload can be
    // told from the starting state.
    m_backend->script("GET", outletsPath, json(outlets("old")));
    m_backend->script("PUT", "/api/outlets/1/gpay-qr",
        {.status = status, .body = body.toStdString(), .contentType = contentType.toStdString()});
    QVERIFY(open());
    QVERIFY(selectOutlet(0));
    if (reloads) // the reload answers slowly, so that the local update shows first
        m_backend->script("GET", outletsPath, {.body = JsonText::encode(outlets()).toStdString(), .delayMs = 400});
    QFileDialog *dialog = pickFromGallery();
    QVERIFY(dialog);
    dialog->selectFile(picked);
    static_cast<QDialog *>(dialog)->accept(); // the file dialog checks the file as on "Open"
    if (reloads) {
        // Without "gpay_qr_value" the record holds null until the reload replaces it.
        QTRY_VERIFY(m_screen->outlets()[0]["gpay_qr_value"].is_null());
        // The success message is still absent while the reload is running; it comes after the new
        // list.
        QCOMPARE(m_host->message(), QString());
    }
    if (message.endsWith(QChar(0x2026)))
        QTRY_VERIFY2(m_host->message().startsWith(message.chopped(1)), qPrintable(m_host->message()));
    else
        QTRY_COMPARE(m_host->message(), message);
    QTRY_VERIFY(!m_screen->isUploading());
    QCOMPARE(requestsTo("GET", outletsPath).size(), std::size_t(reloads ? 2 : 1));
    if (!reloads)
        JSON_COMPARE(m_screen->outlets()[0]["gpay_qr_value"], Json("old"));
}

void TestQrScreen::uploadChoiceCancelled_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("escape on the sheet") << 0;
    QTest::newRow("click beside the sheet") << 1;
    QTest::newRow("dialog cancelled") << 2;
}

void TestQrScreen::uploadChoiceCancelled()
{
    QFETCH(int, how);
    QVERIFY(open());
    QVERIFY(selectOutlet(0));
    QVERIFY(click(child("uploadGpayButton")));
    // Fetched once, right after the click, so the sheet has to exist by then; only its becoming
    // visible is waited for.
    auto *sheet = child("gpaySourceSheet");
    QTRY_VERIFY(sheet && sheet->isVisible());
    if (how == 0) {
        QTest::keyClick(sheet, Qt::Key_Escape);
    } else if (how == 1) {
        // The sheet widget reaches beyond the visible panel, so a point near its corner counts as
        // a click beside it.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
    } else {
        click(buttonByText(m_screen, QStringLiteral("Pick from Gallery")));
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = child<QFileDialog>("gpayImageDialog")) && dialog->isVisible());
        dialog->reject();
    }
    // Closing may hide the sheet or delete it, and both are accepted.
    QTRY_VERIFY(!child("gpaySourceSheet") || !child("gpaySourceSheet")->isVisible());
    QTest::qWait(100);
    // Just the two loads from opening the screen: cancelling sends nothing, shows no message and
    // does not leave the screen busy.
    QCOMPARE(m_backend->requestCount(), std::size_t(2));
    QCOMPARE(m_host->message(), QString());
    QVERIFY(!m_screen->isUploading());
}

void TestQrScreen::vanishedPickedFile()
{
    const QString picked = m_temp->path() + QStringLiteral("/gone.png");
    QImage(8, 8, QImage::Format_RGB32).save(picked);
    QVERIFY(open());
    QVERIFY(selectOutlet(0));
    QFileDialog *dialog = pickFromGallery();
    QVERIFY(dialog);
    QVERIFY(QFile::remove(picked));
    // The dialog hands over a path whose file went away before it was read.
    Q_EMIT dialog->fileSelected(picked);
    // No wait is needed, since the file is read while the signal is being delivered.
    QCOMPARE(m_host->message(),
        QStringLiteral("Error uploading GPay QR: FileSystemException: Cannot open file, path = '") + picked
            + QStringLiteral("' (No such file or directory)"));
    dialog->reject();
    QTest::qWait(100);
    QVERIFY(requestsTo("PUT", "/api/outlets/1/gpay-qr").empty());
}

void TestQrScreen::upiSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("id with trailing space") << "asha@okbank " << 200 << false << "UPI saved ✅" << true;
    QTest::newRow("link, 204") << " upi://pay?pa=asha@okbank&cu=INR" << 204 << false << "UPI saved ✅" << true;
    QTest::newRow("refused 400") << "asha" << 400 << false << "Failed to save UPI: 400" << false;
}

void TestQrScreen::upiSave()
{
    QFETCH(QString, typed);
    QFETCH(int, status);
    QFETCH(bool, drop);
    QFETCH(QString, message);
    QFETCH(bool, reloads);
    m_backend->script("PUT", "/api/outlets/2/gpay-upi",
        {.status = status, .body = status == 204 ? "" : R"({"message":"x"})", .dropConnection = drop});
    QVERIFY(open());
    QVERIFY(selectOutlet(1));
    auto *upi = child<QLineEdit>("upiEdit");
    QCOMPARE(upi->placeholderText(), QStringLiteral("name@bank  OR  upi://pay?pa=name@bank&cu=INR"));
    QTest::keyClicks(upi, typed);
    QVERIFY(click(child("saveUpiButton")));
    if (message.endsWith(QChar(0x2026)))
        QTRY_VERIFY2(m_host->message().startsWith(message.chopped(1)), qPrintable(m_host->message()));
    else
        QTRY_COMPARE(m_host->message(), message);
    QTRY_COMPARE(requestsTo("GET", outletsPath).size(), std::size_t(reloads ? 2 : 1));

    const auto sent = requestsTo("PUT", "/api/outlets/2/gpay-upi");
    QVERIFY(!sent.empty());
    QCOMPARE(sent[0].header("Authorization"), std::optional<std::string>("Bearer " + token.toStdString()));
    QCOMPARE(sent[0].header("Content-Type"), std::optional<std::string>("application/json; charset=utf-8"));
    // The body is one object with the key "upi". The text is trimmed for sending, while the check
    // further down expects the field to keep its spaces.
    const QByteArray expected = JsonText::encode(Json{{"upi", typed.trimmed().toStdString()}});
    QCOMPARE(sent[0].bodyBytes(), expected);
    QCOMPARE(upi->text(), typed); // the field keeps its text
}

void TestQrScreen::upiBlankSendsNothing()
{
    QVERIFY(open());
    QVERIFY(selectOutlet(0));
    QTest::keyClicks(child<QLineEdit>("upiEdit"), QStringLiteral("   "));
    QVERIFY(click(child("saveUpiButton")));
    QCOMPARE(m_host->message(), QStringLiteral("Enter a UPI ID or upi:// link"));
    // The message appears at once; the wait is there for a request that should not come, so the
    // count stays at the two loads.
    QTest::qWait(100);
    QCOMPARE(m_backend->requestCount(), std::size_t(2));
}

void TestQrScreen::upiSaveWithoutConnection()
{
    QVERIFY(open());
    QVERIFY(selectOutlet(0));
    QTest::keyClicks(child<QLineEdit>("upiEdit"), QStringLiteral("asha@okbank"));
    // The backend that served the loads has gone: its port is closed and refuses the connection.
    m_backend.reset();
    QVERIFY(click(child("saveUpiButton")));
    QTRY_VERIFY2(m_host->message().startsWith(QStringLiteral("Error saving UPI: ClientException: ")),
        qPrintable(m_host->message()));
    // The button is usable again after the failure, so the user can retry with the text still in
    // the field.
    QVERIFY(child("saveUpiButton")->isEnabled());
}

// One row for each kind of request the screen sends. The messages are compared as prefixes, so the
// wording after the exception's name is free.
void TestQrScreen::requestsAreBounded_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::newRow("profile") << "GET" << QString::fromStdString(profilePath)
                             << "Error fetching restaurant info: TimeoutException: ";
    QTest::newRow("outlets") << "GET" << QString::fromStdString(outletsPath)
                             << "Error fetching outlets: TimeoutException: ";
    QTest::newRow("upload") << "PUT"
                            << "/api/outlets/1/gpay-qr"
                            << "Error uploading GPay QR: TimeoutException: ";
    QTest::newRow("upi") << "PUT"
                         << "/api/outlets/1/gpay-upi"
                         << "Error saving UPI: TimeoutException: ";
}

void TestQrScreen::requestsAreBounded()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, message);
    // Without a stored token nothing else would bound the requests.
    m_store->values.remove(QStringLiteral("auth_token"));
    m_backend->script(method.toStdString(), path.toStdString(), {.noAnswer = true});
    auto *screen = new QRGeneratorScreen;
    // Set before the screen is pushed, because the loads start then. That is why open() is not
    // used here.
    screen->setRequestTimeout(std::chrono::milliseconds(400));
    m_screen = m_host->push(screen);
    // For the two GET rows the time-out comes from loading alone. The PUT rows need a loaded list
    // and a chosen outlet before their request can be sent.
    if (method == QLatin1String("PUT")) {
        QTRY_VERIFY(child<QComboBox>("outletCombo")->count() > 0);
        QVERIFY(selectOutlet(0));
        if (path.endsWith(QLatin1String("gpay-qr"))) {
            const QString picked = m_temp->path() + QStringLiteral("/qr.png");
            QImage(8, 8, QImage::Format_RGB32).save(picked);
            QFileDialog *dialog = pickFromGallery();
            QVERIFY(dialog);
            dialog->selectFile(picked);
            static_cast<QDialog *>(dialog)->accept();
            QTRY_VERIFY(m_screen->isUploading());
        } else {
            QTest::keyClicks(child<QLineEdit>("upiEdit"), QStringLiteral("asha@okbank"));
            QVERIFY(click(child("saveUpiButton")));
        }
    }
    QTRY_VERIFY2_WITH_TIMEOUT(m_host->message().startsWith(message), qPrintable(m_host->message()), 10000);
    // One request in all: a time-out is reported and not followed by a silent retry.
    QCOMPARE(requestsTo(method.toStdString(), path.toStdString()).size(), std::size_t(1));
    // The upload's busy state ends with the time-out; its buttons stay usable.
    QVERIFY(!m_screen->isUploading());
    QVERIFY(!child("uploadBusyIndicator")->isVisible());
    if (method == QLatin1String("PUT")) {
        QVERIFY(child("uploadGpayButton")->isEnabled());
        QVERIFY(child("saveUpiButton")->isEnabled());
    }
}

// Not a check: with VORNEX_QR_SHOTS (a folder), VORNEX_QR_DEMO_URL and VORNEX_QR_DEMO_TOKEN set, shows the
// screen against a running demo backend and saves window shots in both themes and the exported card,
// for a person to look at.
void TestQrScreen::screenshotsAgainstDemoBackend()
{
    const QString shots = qEnvironmentVariable("VORNEX_QR_SHOTS");
    const QString demo = qEnvironmentVariable("VORNEX_QR_DEMO_URL");
    // The token variable is not part of this check; when it is unset, an empty text is stored as
    // the token.
    if (shots.isEmpty() || demo.isEmpty())
        QSKIP("VORNEX_QR_SHOTS and VORNEX_QR_DEMO_URL not set");
    // Replaces the loopback address from init(), so the loads go to the demo backend and the
    // scripted answers are not used.
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), demo}, {QStringLiteral("FRONTEND_URL"), frontend}});
    m_store->values.insert(QStringLiteral("auth_token"), qEnvironmentVariable("VORNEX_QR_DEMO_TOKEN"));
    m_host->window->resize(720, 1500);
    QVERIFY(open());
    QTRY_VERIFY(!m_screen->restaurantName().isEmpty());
    QVERIFY(selectOutlet(0));
    QVERIFY(generate(QStringLiteral("A 12")));
    // Gives the page time to lay out and scroll before the window is grabbed; the waits below
    // serve the same purpose.
    QTest::qWait(200);
    QVERIFY(m_host->window->grab().save(shots + QStringLiteral("/qr_light.png")));
    Theme::apply(ThemeMode::Dark);
    QTest::qWait(200);
    QVERIFY(m_host->window->grab().save(shots + QStringLiteral("/qr_dark.png")));
    QVERIFY(click(child("downloadButton")));
    QTRY_VERIFY(m_host->message().startsWith(QStringLiteral("Saved to: ")));
    // The path is read from the message, since the file name depends on the slug the demo backend
    // returns.
    const QString saved = m_host->message().mid(QStringLiteral("Saved to: ").size());
    // QFile::copy does not overwrite an existing file, so without this a second run into the same
    // folder would fail.
    QFile::remove(shots + QStringLiteral("/exported.png"));
    QVERIFY(QFile::copy(saved, shots + QStringLiteral("/exported.png")));
    // Keeps the message about the saved file out of the last shot.
    m_host->messageBar->hide();
    QVERIFY(click(child("uploadGpayButton")));
    QTest::qWait(200);
    QVERIFY(m_host->window->grab().save(shots + QStringLiteral("/qr_sheet_dark.png")));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestQrScreen)
#include "tst_qr_screen.moc"
