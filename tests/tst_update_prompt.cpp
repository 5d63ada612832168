// The update branch of the initial screen selector and the "Update Available" prompt, in a real
// window against a loopback update host. Documents is inside a temporary home.
#include "app.h"
#include "core/env_file.h"
#include "screens/login_screen.h"
#include "screens/update/update_dialog.h"
#include "services/auth_service.h"
#include "services/update_service.h"
#include "support/console_capture.h"
#include "support/loopback_backend.h"
#include "support/memory_store.h"
#include "support/test_host.h"
#include "support/widget_finders.h"
#include "ui/message_bar.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::ConsoleCapture;
using testsupport::LoopbackBackend;
using testsupport::ScriptedResponse;
using testsupport::TestHost;

// Drives the real InitialScreenSelector in a window. Each test scripts what the loopback host
// answers, starts the selector and then watches the dialog, the console lines, the message bar,
// the request count and the downloaded file. QtTest calls init and cleanup around every test
// function and every data row, so each row has its own host and an empty Documents folder. Tests
// that look at an open prompt hold the installer response part-way, since a finished download
// closes it.
class TestUpdatePrompt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void noUpdateOpensNoPrompt();
    void unusableCheckGoesOnToStartup_data();
    void unusableCheckGoesOnToStartup();
    void updaterOffDoesNotWaitForHost();
    void unansweredHostShowsContentAfterTimeOut();
    void dismissal_data();
    void dismissal();
    void progressFollowsDownload_data();
    void progressFollowsDownload();
    void wrongDigestClosesSilently_data();
    void wrongDigestClosesSilently();
    void failedDownloadClosesAndReports();
    void unusableDocumentDownloadsNothing_data();
    void unusableDocumentDownloadsNothing();
    void secondHandleUpdateIsIgnored();
    void verifiedInstaller_data();
    void verifiedInstaller();

private:
    // Serves version.json offering build 2 (over our 1) and an installer at /setup.exe.
    void offer(const QString &extra, const QString &digest, ScriptedResponse installer);
    // Creates the selector inside the host window, which is what starts the update check. The
    // scripts for the host must be in place before this call.
    InitialScreenSelector *startSelector(TestHost &host);
    // Also finds a dialog that is hidden but not yet deleted. Waiting for null therefore waits for
    // the dialog to be gone, not just closed.
    UpdateDialog *dialogIn(TestHost &host) { return host.window->findChild<UpdateDialog *>(); }
    // The click goes to the dialog widget itself, near its corner, so the dialog has to cover the
    // area around its card.
    static void clickOutside(UpdateDialog *dialog) { QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5)); }
    // Where the download lands. The path follows from the HOME set in initTestCase.
    QString installer() const { return m_home.filePath(QStringLiteral("Documents/update.exe")); }

    QTemporaryDir m_home;
    std::unique_ptr<LoopbackBackend> m_host;
    // Long enough to be held or cut off in the middle. Its digest is computed once in
    // initTestCase, for tests that need a matching or nearly matching one.
    const std::string m_body = std::string(200000, 'i');
    QString m_digest;
};

void TestUpdatePrompt::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before a test asks for the Documents folder, so that downloads go into the temporary
    // home and not into the user's own.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    m_digest = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(m_body), QCryptographicHash::Sha256).toHex());
}

void TestUpdatePrompt::init()
{
    // The new host comes first, because the settings below carry its address.
    m_host = std::make_unique<LoopbackBackend>();
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_host->baseUrlQ()},
        {QStringLiteral("VERSION_URL"), m_host->baseUrlQ()},
        {QStringLiteral("ENABLE_UPDATER"), QStringLiteral("true")}});
    testsupport::installMemoryStore();
    // Without a stored login the selector ends on the login screen, which several tests look for
    // as its content.
    AuthService::token.reset();
    AuthService::role.reset();
    // Running build 1, which makes the build 2 in offer() an update.
    UpdateService::productVersionOverride = QStringLiteral("1.0.0+1");
}

void TestUpdatePrompt::cleanup()
{
    m_host.reset();
    UpdateService::discardInstaller(); // this console's lock goes with its folder
    // Removes a leftover download, so the file checks of the next row start from nothing.
    QDir(m_home.filePath(QStringLiteral("Documents"))).removeRecursively();
}

// The extra fields go straight after the digest's closing quote, so a text that is not empty has
// to begin with a comma. The digest is taken as given: tests pass a wrong one to end in the
// mismatch path, where nothing is started.
void TestUpdatePrompt::offer(const QString &extra, const QString &digest, ScriptedResponse installer)
{
    const QString doc = QStringLiteral(R"({"build_number":2,"windows_exe_url":"%1/setup.exe","windows_sha256":"%2"%3})")
                            .arg(m_host->baseUrlQ(), digest, extra);
    m_host->script("GET", "/version.json", {.body = doc.toStdString()});
    m_host->script("GET", "/setup.exe", std::move(installer));
}

InitialScreenSelector *TestUpdatePrompt::startSelector(TestHost &host)
{
    return host.push(new InitialScreenSelector);
}

void TestUpdatePrompt::noUpdateOpensNoPrompt()
{
    // The same build as the running one, so the address is not used and need not be a real one.
    m_host->script("GET", "/version.json", {.body = R"({"build_number":1,"windows_exe_url":"x"})"});
    ConsoleCapture console;
    TestHost host;
    auto *selector = startSelector(host);
    QTRY_VERIFY(!selector->isLoading());
    QVERIFY(console.lines().contains(QStringLiteral("Update data received: null")));
    // Gives a prompt that opens late the time to appear before its absence is checked.
    QTest::qWait(50);
    QVERIFY(!dialogIn(host));
    QCOMPARE(m_host->requestCount(), size_t(1));
}

// Three ways for the check itself to fail: a number no double can hold, a minimum of 1e19 above
// the 64-bit limit of about 9.2e18, and text that is not JSON. Each must end like no update at
// all, with the reason only on the console.
void TestUpdatePrompt::unusableCheckGoesOnToStartup_data()
{
    QTest::addColumn<QString>("body");
    QTest::newRow("number beyond double") << R"({"build_number":1e400})";
    QTest::newRow("minimum beyond 64 bits") << R"({"build_number":2,"min_supported_build":1e19})";
    QTest::newRow("garbage") << "\x01\x02not json";
}

void TestUpdatePrompt::unusableCheckGoesOnToStartup()
{
    QFETCH(QString, body);
    m_host->script("GET", "/version.json", {.body = body.toStdString()});
    ConsoleCapture console;
    TestHost host;
    auto *selector = startSelector(host);
    QTRY_VERIFY(!selector->isLoading());
    QVERIFY(qobject_cast<LoginScreen *>(selector->content()));
    QVERIFY2(console.all().contains(QStringLiteral("Update check failed: ")), qPrintable(console.all()));
    QVERIFY(console.lines().contains(QStringLiteral("Update data received: null")));
    QVERIFY(!dialogIn(host));
}

// Leaves out ENABLE_UPDATER, which init() had set. The host would not answer, so a check that was
// sent after all would keep the selector loading.
void TestUpdatePrompt::updaterOffDoesNotWaitForHost()
{
    Env::setForTesting(Env::Entries{
        {QStringLiteral("API_URL"), m_host->baseUrlQ()}, {QStringLiteral("VERSION_URL"), m_host->baseUrlQ()}});
    m_host->script("GET", "/version.json", {.noAnswer = true});
    ConsoleCapture console;
    TestHost host;
    auto *selector = startSelector(host);
    // Two seconds are well short of the check's own time-out, so passing means that nothing was
    // waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!selector->isLoading(), 2000);
    QCOMPARE(m_host->requestCount(), size_t(0));
    QVERIFY(console.lines().contains(QStringLiteral("Updater disabled via .env")));
}

void TestUpdatePrompt::unansweredHostShowsContentAfterTimeOut()
{
    m_host->script("GET", "/version.json", {.noAnswer = true});
    ConsoleCapture console;
    TestHost host;
    auto *selector = startSelector(host);
    // Still loading after a second shows that the selector really waits for the check. The longer
    // wait below covers the time-out itself.
    QTest::qWait(1000);
    QVERIFY(selector->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!selector->isLoading(), 20000);
    QVERIFY(qobject_cast<LoginScreen *>(selector->content()));
    QVERIFY2(
        console.all().contains(QStringLiteral("Update check failed: TimeoutException")), qPrintable(console.all()));
    QVERIFY(!dialogIn(host));
}

void TestUpdatePrompt::dismissal_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("dismissible");
    QTest::newRow("plain") << QString() << true;
    QTest::newRow("both false") << R"(,"force_update":false,"mandatory_block":false)" << true;
    QTest::newRow("forced") << R"(,"force_update":true)" << false;
    QTest::newRow("mandatory block") << R"(,"mandatory_block":true)" << false;
    // No flag is set here; running build 1 is below the minimum of 5, and that alone makes the
    // prompt mandatory.
    QTest::newRow("below minimum") << R"(,"min_supported_build":5)" << false;
}

void TestUpdatePrompt::dismissal()
{
    QFETCH(QString, extra);
    QFETCH(bool, dismissible);
    // The installer is held half-way, so the prompt stays until the test lets it finish.
    offer(extra, QString(64, QLatin1Char('0')), {.body = m_body, .holdAfter = 1000});
    ConsoleCapture console;
    TestHost host;
    auto *selector = startSelector(host);
    QTRY_VERIFY(dialogIn(host));
    // The dialog deletes itself after closing. The guarded pointer turns null then, where a plain
    // one would dangle.
    QPointer<UpdateDialog> dialog = dialogIn(host);
    QVERIFY(dialog->isVisible());
    QVERIFY(testsupport::findByText<QLabel>(dialog, QStringLiteral("Update Available")));
    QVERIFY(console.lines().contains(
        QStringLiteral("Update available. APK URL: ") + m_host->baseUrlQ() + QStringLiteral("/setup.exe")));
    QTRY_COMPARE(m_host->requestCount(), size_t(2)); // the download starts without a question
    QTRY_VERIFY(!selector->isLoading());

    clickOutside(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Deleted or merely hidden both count as dismissed. In the mandatory rows neither the click
    // nor the Escape key may have closed it.
    QCOMPARE(dialog.isNull() || !dialog->isVisible(), dismissible);
    if (!dismissible) {
        // Clicks inside the card never close it either.
        QTest::mouseClick(dialog->findChild<QLabel *>(QStringLiteral("updateTitleLabel")), Qt::LeftButton);
        QVERIFY(dialog && dialog->isVisible());
    }
    // Dismissing does not stop the download: it still ends in the digest check.
    m_host->release();
    QTRY_VERIFY(console.all().contains(QStringLiteral("Windows download finished: ") + installer()));
    // A mandatory prompt goes away here too: a mismatch must not lock the user out.
    QTRY_VERIFY(dialog.isNull());
    QTRY_VERIFY(!QFile::exists(installer()));
}

void TestUpdatePrompt::progressFollowsDownload_data()
{
    QTest::addColumn<bool>("withLength");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<int>("bar");
    QTest::newRow("Content-Length of 1,000,000") << true << "25%" << 250;
    QTest::newRow("no Content-Length") << false << "0%" << 0;
}

// Holds a body of 1,000,000 bytes after 250,000. With a known length that reads as 25%; without
// one there is no total to divide by, and the dialog stays at 0%.
void TestUpdatePrompt::progressFollowsDownload()
{
    QFETCH(bool, withLength);
    QFETCH(QString, percent);
    QFETCH(int, bar);
    offer(QString(), QString(64, QLatin1Char('0')),
        {.body = std::string(1000000, 'p'), .noContentLength = !withLength, .holdAfter = 250000});
    TestHost host;
    startSelector(host);
    QTRY_VERIFY(dialogIn(host));
    UpdateDialog *dialog = dialogIn(host);
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("updatePercentLabel"));
    auto *progress = dialog->findChild<QProgressBar *>(QStringLiteral("updateProgressBar"));
    QVERIFY(label && progress);
    // Wait until the first quarter is on disk, then look at what the dialog shows.
    QTRY_COMPARE(QFileInfo(installer()).size(), qint64(250000));
    QTRY_COMPARE(label->text(), percent);
    // Scaled to thousandths, so the check does not depend on the maximum the bar uses: a quarter
    // gives 250 for a maximum of 100 or of 1000.
    QCOMPARE(progress->value() * 1000 / progress->maximum(), bar);
    m_host->release();
    QTRY_VERIFY(!dialogIn(host));
}

void TestUpdatePrompt::wrongDigestClosesSilently_data()
{
    QTest::addColumn<bool>("upperCase");
    QTest::addColumn<QString>("extra");
    QTest::newRow("other digest") << false << QString();
    QTest::newRow("upper-case digest, mandatory") << true << R"(,"force_update":true)";
}

void TestUpdatePrompt::wrongDigestClosesSilently()
{
    QFETCH(bool, upperCase);
    QFETCH(QString, extra);
    // The upper-case row sends the right digest in the wrong case. It is accepted as a digest when
    // the document is read, but the comparison after the download is exact, so the file is still
    // refused.
    offer(extra, upperCase ? m_digest.toUpper() : QString(64, QLatin1Char('e')), {.body = m_body});
    ConsoleCapture console;
    TestHost host;
    auto *selector = startSelector(host);
    QTRY_VERIFY(console.all().contains(QStringLiteral("Windows download finished: ") + installer()));
    QTRY_VERIFY(!dialogIn(host));
    // Checked without waiting, so the file must be gone by the time the dialog is.
    QVERIFY(!QFile::exists(installer()));
    QTRY_VERIFY(!selector->isLoading());
    // Leaves time for a late message, so that an empty message bar means silence.
    QTest::qWait(50);
    QVERIFY(host.message().isEmpty());
    // The console is usable: the login screen underneath takes clicks again.
    auto *login = qobject_cast<LoginScreen *>(selector->content());
    QVERIFY(login && login->isVisible());
    // A grab left behind by the dialog would keep keys from reaching the login screen.
    QVERIFY(!QWidget::keyboardGrabber());
}

void TestUpdatePrompt::failedDownloadClosesAndReports()
{
    // Mandatory, and the host cuts the installer off: the prompt must not stay open for good.
    offer(QStringLiteral(R"(,"force_update":true)"), m_digest, {.body = m_body, .truncateAfter = 5000});
    ConsoleCapture console;
    TestHost host;
    auto *selector = startSelector(host);
    QTRY_VERIFY(host.message().startsWith(QStringLiteral("Update failed: ClientException: ")));
    QVERIFY(console.all().contains(QStringLiteral("Update available. APK URL: ")));
    QTRY_VERIFY(!dialogIn(host));
    QVERIFY(!QFile::exists(installer()));
    QTRY_VERIFY(!selector->isLoading());
    // The flag is cleared: a later prompt in this run may open again.
    offer(QString(), QString(64, QLatin1Char('0')), {.body = m_body, .holdAfter = 10});
    // Calls the handler directly, with no new version check, so the document needs only the
    // address and the digest. The new installer is held after 10 bytes to keep the prompt open
    // long enough to be found.
    selector->_handleUpdate(Json::parse(QStringLiteral(R"({"windows_exe_url":"%1/setup.exe","windows_sha256":"%2"})")
                                            .arg(m_host->baseUrlQ(), QString(64, u'0'))
                                            .toStdString()));
    QTRY_VERIFY(dialogIn(host));
}

// Each row leaves out or spoils one field that the prompt needs. Every one of them offers a newer
// build, so the check succeeds and the refusal comes from reading the fields. URL stands for the
// host's address, known only when the test runs.
void TestUpdatePrompt::unusableDocumentDownloadsNothing_data()
{
    QTest::addColumn<QString>("fields");
    QTest::newRow("no digest") << R"("windows_exe_url":"URL/setup.exe")";
    QTest::newRow("digest not text") << R"("windows_exe_url":"URL/setup.exe","windows_sha256":12)";
    QTest::newRow("digest not hex") << R"("windows_exe_url":"URL/setup.exe","windows_sha256":"zz")";
    QTest::newRow("no address")
        << R"("windows_sha256":"0000000000000000000000000000000000000000000000000000000000000000")";
    QTest::newRow("flag not boolean")
        << R"("windows_exe_url":"URL/setup.exe","windows_sha256":"0000000000000000000000000000000000000000000000000000000000000000","force_update":"yes")";
}

void TestUpdatePrompt::unusableDocumentDownloadsNothing()
{
    QFETCH(QString, fields);
    // The replacement is case-sensitive, so the lower-case url inside the key windows_exe_url is
    // left alone.
    fields.replace(QStringLiteral("URL"), m_host->baseUrlQ());
    m_host->script(
        "GET", "/version.json", {.body = (QStringLiteral(R"({"build_number":2,)") + fields + u'}').toStdString()});
    TestHost host;
    auto *selector = startSelector(host);
    // Unlike a failed check, an update that was offered but cannot be used is reported to the
    // user.
    QTRY_VERIFY(host.message().startsWith(QStringLiteral("Update failed: ")));
    QTRY_VERIFY(!selector->isLoading());
    QVERIFY(!dialogIn(host));
    QCOMPARE(m_host->requestCount(), size_t(1)); // only the version document
}

// The first prompt is kept open by the held installer while the handler is called again. The
// second call must return at once, without another dialog or another request.
void TestUpdatePrompt::secondHandleUpdateIsIgnored()
{
    offer(QString(), QString(64, QLatin1Char('0')), {.body = m_body, .holdAfter = 10});
    ConsoleCapture console;
    TestHost host;
    auto *selector = startSelector(host);
    QTRY_VERIFY(dialogIn(host));
    selector->_handleUpdate(Json::parse(QStringLiteral(R"({"windows_exe_url":"%1/setup.exe","windows_sha256":"%2"})")
                                            .arg(m_host->baseUrlQ(), QString(64, u'0'))
                                            .toStdString()));
    // Read without waiting, because the refusal is printed during the call itself.
    QCOMPARE(console.lines().last(), QStringLiteral("Update already in progress. Ignoring duplicate call."));
    QCOMPARE(host.window->findChildren<UpdateDialog *>().size(), 1);
    // Time for a second download to reach the host, if one had been started by mistake.
    QTest::qWait(100);
    QCOMPARE(m_host->requestCount(), size_t(2));
}

void TestUpdatePrompt::verifiedInstaller_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("installNow"); // else the user closes the console
    QTest::newRow("mandatory: installs at once") << R"(,"force_update":true)" << false;
    QTest::newRow("dismissed: installs when the console closes") << QString() << false;
    QTest::newRow("dismissed: Install now") << QString() << true;
}

// A verified installer ends the console only where the user cannot be working: a mandatory
// prompt. A dismissed one waits for the console to close, or for "Install now".
void TestUpdatePrompt::verifiedInstaller()
{
    QFETCH(QString, extra);
    QFETCH(bool, installNow);
#ifdef Q_OS_WIN
    QSKIP("The stand-in installer is a shell script");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("installer-ran"));
    // The script appends, so each start adds a line and the marker counts the starts.
    const QByteArray script = "#!/bin/sh\necho started >> '" + marker.toUtf8() + "'\n";
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Sha256).toHex());
    // Held half-way until the test has dismissed the prompt.
    offer(extra, digest, {.body = script.toStdString(), .holdAfter = 10});
    ConsoleCapture console;
    TestHost host;
    auto *selector = startSelector(host);
    QTRY_VERIFY(dialogIn(host));
    QPointer<UpdateDialog> dialog = dialogIn(host);
    QTRY_VERIFY(!selector->isLoading());
    // The installer request is in, and held from here on.
    QTRY_COMPARE(m_host->requestCount(), size_t(2));
    clickOutside(dialog);
    const bool mandatory = !extra.isEmpty();
    // The same click dismisses the optional prompt and leaves the mandatory one open.
    QCOMPARE(dialog.isNull() || !dialog->isVisible(), !mandatory);

    // Whatever ends the console runs inside the application's event loop, as in the product.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    // Ends a hanging run with code 1, so it fails the comparison with 0 rather than blocking for
    // good.
    connect(&failsafe, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    // Each line ends in a line break, so the split gives one part too many: "started\n" makes two
    // parts and counts as 1. A missing file counts as 0.
    const auto readLines = [&] {
        QFile file(marker);
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n').size() - 1 : 0;
    };
    if (mandatory) {
        // Released from inside the event loop. An exit requested before exec() runs would have no
        // effect, and the loop would then go on until the failsafe.
        QTimer::singleShot(0, qApp, [this] { m_host->release(); });
        failsafe.start(20000);
        QCOMPARE(QApplication::exec(), 0); // the console ends by itself
        // The installer is a separate process and may write its line after the loop has ended.
        QTRY_COMPARE(readLines(), 1);
        QVERIFY(!dialogIn(host));
        return;
    }

    m_host->release();
    QTRY_COMPARE(host.message(), QStringLiteral("Update ready: it will be installed when you close the console"));
    QPushButton *action = host.messageBar->action();
    QVERIFY(action && action->isVisible());
    QCOMPARE(action->text(), QStringLiteral("Install now"));
    QCOMPARE(action->accessibleName(), action->text());
    // The user goes on working: nothing is started and the window stays.
    QTest::qWait(1500);
    QCOMPARE(readLines(), 0);
    QVERIFY(host.window->isVisible());
    // The file has to stay on disk, because it is what will be started when the console closes.
    QVERIFY(QFile::exists(installer()));

    // Both ways of ending are queued, so they happen once exec() is running. Closing the window
    // ends the loop as the user would.
    if (installNow)
        QTimer::singleShot(0, action, [action] { QTest::mouseClick(action, Qt::LeftButton); });
    else
        QTimer::singleShot(0, host.window.get(), [&host] { host.window->close(); });
    failsafe.start(20000);
    QCOMPARE(QApplication::exec(), 0);
    // Started once: the console's end does not start it a second time after "Install now".
    QTRY_COMPARE(readLines(), 1);
    // A wrong second start would also write late, so the count is taken again after a pause.
    QTest::qWait(200);
    QCOMPARE(readLines(), 1);
}

// These tests show widgets and therefore need a full QApplication.
QTEST_MAIN(TestUpdatePrompt)
#include "tst_update_prompt.moc"
