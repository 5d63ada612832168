// UpdateService against a loopback update host: the version check, the streamed download into
// the Documents folder of a temporary home, and the digest check.
#include "core/env_file.h"
#include "core/errors.h"
#include "services/update_service.h"
#include "support/await.h"
#include "support/console_capture.h"
#include "support/json_compare.h"
#include "support/loopback_backend.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::await;
using testsupport::ConsoleCapture;
using testsupport::LoopbackBackend;
using testsupport::ScriptedResponse;

// A ScriptedResponse travels through a QVariant as a data column of downloadIsBounded, so Qt's
// meta-type system has to know the type.
Q_DECLARE_METATYPE(testsupport::ScriptedResponse)

class TestUpdateService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs before m_home is destroyed, so the installer and its lock are given up while the
    // temporary home still exists.
    void cleanupTestCase() { UpdateService::discardInstaller(); }
    void init();
    void cleanup();

    void versionCheck_data();
    void versionCheck();
    void checkWithoutVersionUrlFails();
    void downloadReportsKnownSizesOnly_data();
    void downloadReportsKnownSizesOnly();
    void failedDownloadLeavesNoFile_data();
    void failedDownloadLeavesNoFile();
    void verifyComparesExactLowerCaseDigest();
    void endlessVersionDocumentFailsTheCheck();
    void downloadIsBounded_data();
    void downloadIsBounded();
    void anotherConsolesInstallerIsLeftAlone();
    // Last: it runs and ends the application's event loop.
    void quittingRemovesThePartialInstaller();

private:
    // Built by hand from the temporary home instead of asking QStandardPaths, so the comparison in
    // initTestCase() is an independent check.
    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }
    // One home serves the whole run and is deleted with the test object. Since the tests share it,
    // cleanup() has to empty Documents between them.
    QTemporaryDir m_home;
    // Made anew by init(), so request counts start at zero for each test. It can be null before
    // cleanup() runs, because some tests reset it themselves.
    std::unique_ptr<LoopbackBackend> m_host;
};

void TestUpdateService::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The Documents folder of a throw-away home: no test touches the real one.
    qputenv("HOME", m_home.path().toUtf8());
    // On Linux Qt may read user-dirs.dirs from this folder, which can rename or move Documents.
    // The new home has no such file, so the default name applies.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    // Proves the redirection took effect before a test writes anything. cleanup() deletes the
    // Documents folder recursively, and Qt Test runs no test function once initTestCase() has
    // failed.
    QCOMPARE(UpdateService::installerPath(), documents() + QStringLiteral("/update.exe"));
}

void TestUpdateService::init()
{
    m_host = std::make_unique<LoopbackBackend>();
    // The service is expected to append /version.json to this value, which is why versionCheck()
    // scripts the path /v/version.json.
    Env::setForTesting(Env::Entries{{QStringLiteral("VERSION_URL"), m_host->baseUrlQ() + QStringLiteral("/v")}});
    // The number after the plus sign is the installed build, here 23. It is set again before every
    // test because versionCheck() overwrites it and does not put it back.
    UpdateService::productVersionOverride = QStringLiteral("1.4.0+23");
}

void TestUpdateService::cleanup()
{
    // Qt Test calls cleanup() even when a check ended the test early, so the clearing up belongs
    // here and not at the end of a test. Resetting an already empty pointer does nothing.
    m_host.reset();
    UpdateService::discardInstaller(); // this console's lock goes with its folder
    // Comes after the lock is given up. It also clears what the tests leave behind, such as the
    // directory that the "cannot write" row puts at the installer's path.
    QDir(documents()).removeRecursively();
}

void TestUpdateService::versionCheck_data()
{
    QTest::addColumn<QString>("productVersion");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("outcome"); // "none", "offer", "mandatory" or the failure text
    const QString json = QStringLiteral("application/json");
    // Server build 23 equals installed build 23, so there is nothing to offer.
    QTest::newRow("same build") << "1.4.0+23" << 200 << json << R"({"build_number":23})"
                                << "none";
    // Build 24 is above 23. The extra "note" key is there to show that unknown keys reach the
    // caller.
    QTest::newRow("newer build") << "1.4.0+23" << 200 << json << R"({"build_number":24,"note":"x"})"
                                 << "offer";
    // 24.9 is cut to 24, which equals the installed 24. Rounding to 25 would wrongly offer an
    // update.
    QTest::newRow("real build truncated") << "1.4.0+24" << 200 << json << R"({"build_number":24.9})"
                                          << "none";
    // The server's build 20 is older than the installed 23, yet 23 is below the minimum of 30, so
    // the update is still returned and marked mandatory.
    QTest::newRow("below minimum") << "1.4.0+23" << 200 << json << R"({"build_number":20,"min_supported_build":30})"
                                   << "mandatory";
    QTest::newRow("plain-text content type") << "1.4.0+23" << 200 << "text/plain"
                                             << R"({"build_number":24})"
                                             << "offer";
    // Covers two things at once: a 201 counts as success, and a missing content type does not stop
    // the body from being read as JSON.
    QTest::newRow("no content type") << "1.4.0+23" << 201 << ""
                                     << R"({"build_number":24})"
                                     << "offer";
    QTest::newRow("build as text") << "1.4.0+23" << 200 << json << R"({"build_number":"24"})"
                                   << "Update check failed: TypeError: \"build_number\" is not a number: 24";
    // 1e19 lies above the largest signed 64-bit value, about 9.22e18, so it has to be refused
    // before it is converted to an integer.
    QTest::newRow("build beyond 64 bits")
        << "1.4.0+23" << 200 << json << R"({"build_number":1e19})"
        << "Update check failed: TypeError: \"build_number\" is outside the build number range";
    // Build 24 alone would be an offer, but an unusable minimum fails the whole check.
    QTest::newRow("minimum beyond 64 bits")
        << "1.4.0+23" << 200 << json << R"({"build_number":24,"min_supported_build":1e19})"
        << "Update check failed: TypeError: \"min_supported_build\" is outside the build number range";
    // 1e400 is beyond the largest double, about 1.8e308. The failure is therefore a
    // FormatException from reading the document, not the range message of the 1e19 rows.
    QTest::newRow("number beyond double") << "1.4.0+23" << 200 << json << R"({"build_number":1e400})"
                                          << "Update check failed: FormatException";
    QTest::newRow("not json") << "1.4.0+23" << 200 << json << "<html>"
                              << "Update check failed: FormatException";
    QTest::newRow("not an object") << "1.4.0+23" << 200 << json << "[24]"
                                   << "Update check failed: TypeError: version document is not an object";
    // The body would be an offer, 99 against 23, so this row fails if the status is not looked at
    // first.
    QTest::newRow("server error") << "1.4.0+23" << 500 << json << R"({"build_number":99})"
                                  << "Update check failed: Exception: Version check failed with status 500";
    // The installed build is unknown here, so the check has to fail before the host is asked.
    // versionCheck() expects zero requests for this row and the next.
    QTest::newRow("no build in product version")
        << "1.4.0" << 200 << json << R"({"build_number":99})"
        << "Update check failed: FormatException: no build number in product version \"1.4.0\"";
    QTest::newRow("build not an integer")
        << "1.4.0+beta" << 200 << json << R"({"build_number":99})"
        << "Update check failed: FormatException: no build number in product version \"1.4.0+beta\"";
}

void TestUpdateService::versionCheck()
{
    QFETCH(QString, productVersion);
    QFETCH(int, status);
    QFETCH(QString, contentType);
    QFETCH(QString, body);
    QFETCH(QString, outcome);
    UpdateService::productVersionOverride = productVersion;
    m_host->script("GET", "/v/version.json",
        {.status = status, .body = body.toStdString(), .contentType = contentType.toStdString()});
    ConsoleCapture console;
    // An empty result means either no update or a failed check. The console output is what tells
    // the two apart below.
    const std::optional<Json> result = await(UpdateService::checkForUpdate());

    const bool fails = outcome.startsWith(QLatin1String("Update check failed: "));
    if (fails) {
        QVERIFY(!result);
        // Compares a prefix, because the FormatException rows give only the start of the text.
        QVERIFY2(console.lines().last().startsWith(outcome), qPrintable(console.all()));
        // The reader's own message (which quotes the document) stays off the console.
        QVERIFY(!console.all().contains(QLatin1String("last read")));
    } else {
        QCOMPARE(result.has_value(), outcome != QLatin1String("none"));
        QVERIFY2(!console.all().contains(QLatin1String("Update check failed")), qPrintable(console.all()));
        QVERIFY(console.lines().contains(
            QStringLiteral("VERSION URL: ") + m_host->baseUrlQ() + QStringLiteral("/v/version.json")));
        // The log prints keys without quotes. The fixed text works because the body of every row
        // that succeeds begins with build_number.
        QVERIFY(console.all().contains(QStringLiteral("SERVER RESPONSE: {build_number: ")));
        QVERIFY(console.all().contains(QStringLiteral("Server build: ")));
        if (result) {
            // Both sides are booleans, so an ordinary offer only has to have a mandatory_block
            // that is not true.
            QCOMPARE(JsonText::member(*result, "mandatory_block") == Json(true), outcome == QLatin1String("mandatory"));
            // Walks the keys that were sent, not those in the result, so a member added by the
            // service does not upset the comparison.
            const Json sent = Json::parse(body.toStdString());
            for (const auto &[key, value] : sent.items())
                JSON_COMPARE((*result)[key], value); // other keys pass through unchanged
        }
    }
    // True for rows whose product version holds a usable build number. The others, "1.4.0" and
    // "1.4.0+beta", take the branch that expects no request.
    if (productVersion.contains(QLatin1Char('+')) && !productVersion.endsWith(QLatin1String("beta"))) {
        // section() returns what follows the first plus sign, so "1.4.0+23" gives "23".
        QVERIFY(console.lines().contains(QStringLiteral("Current build: ") + productVersion.section(u'+', 1)));
        // Exactly one request also for the failing rows, so a 500 or a bad document is not
        // retried.
        QCOMPARE(m_host->requestCount(), size_t(1));
        const auto request = m_host->lastRequest();
        // The update host must not be sent the user's credentials.
        QVERIFY(!request->hasHeader("Authorization"));
    } else {
        QCOMPARE(m_host->requestCount(), size_t(0));
    }
}

void TestUpdateService::checkWithoutVersionUrlFails()
{
    Env::setForTesting(Env::Entries{});
    ConsoleCapture console;
    QVERIFY(!await(UpdateService::checkForUpdate()));
    QCOMPARE(console.lines().last(), QStringLiteral("Update check failed: Exception: VERSION_URL missing in .env"));
    // versionUrl() itself throws, whereas checkForUpdate() above turns the same condition into a
    // console line and an empty result.
    QVERIFY_THROWS_EXCEPTION(ApiException, UpdateService::versionUrl());
}

void TestUpdateService::downloadReportsKnownSizesOnly_data()
{
    QTest::addColumn<bool>("withLength");
    QTest::newRow("Content-Length") << true;
    QTest::newRow("no Content-Length") << false;
}

void TestUpdateService::downloadReportsKnownSizesOnly()
{
    QFETCH(bool, withLength);
    const std::string body(300000, 'x');
    m_host->script(
        "GET", "/setup.exe", {.body = body, .contentType = "application/octet-stream", .noContentLength = !withLength});
    // An older installer is replaced, not appended to.
    QDir().mkpath(documents());
    QFile old(UpdateService::installerPath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old file is larger than the new one on purpose. Writing 300000 bytes over it without
    // truncating would leave 200000 old bytes at the end, and the content check would notice.
    old.write(QByteArray(500000, 'o'));
    old.close();

    QList<QPair<qint64, qint64>> reports;
    // The progress callback holds reports by reference, so the download has to finish within this
    // function; await() sees to that.
    const QString path = await(
        UpdateService::downloadWindowsExe(m_host->baseUrlQ() + QStringLiteral("/setup.exe"), [&](qint64 r, qint64 t) {
            reports.append({r, t});
        }));
    QCOMPARE(path, documents() + QStringLiteral("/update.exe"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray::fromStdString(body));
    // Without a Content-Length there is no total to report, so the callback must not be called at
    // all.
    if (!withLength) {
        QVERIFY(reports.isEmpty());
        return;
    }
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.last(), (QPair<qint64, qint64>(300000, 300000)));
    // Received counts must rise strictly, so a repeated report fails too, and the total has to be
    // the full 300000 in every report.
    for (qsizetype i = 1; i < reports.size(); ++i)
        QVERIFY(reports[i].first > reports[i - 1].first && reports[i].second == 300000);
}

void TestUpdateService::failedDownloadLeavesNoFile_data()
{
    // The number selects the setup in failedDownloadLeavesNoFile(): 0 scripts a 404, 1 cuts the
    // body short, 2 removes the host, 3 blocks the target path.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("status 404") << 0 << "Exception: Download failed with status 404";
    QTest::newRow("cut off") << 1 << "ClientException: ";
    QTest::newRow("no host") << 2 << "ClientException: ";
    QTest::newRow("cannot write") << 3 << "Exception: Cannot delete the previous installer";
}

void TestUpdateService::failedDownloadLeavesNoFile()
{
    QFETCH(int, kind);
    QFETCH(QString, error);
    const std::string body(200000, 'x');
    QString url = m_host->baseUrlQ() + QStringLiteral("/setup.exe");
    QDir().mkpath(documents());
    if (kind == 0)
        m_host->script("GET", "/setup.exe", {.status = 404, .body = "missing", .contentType = "text/plain"});
    if (kind == 1)
        m_host->script("GET", "/setup.exe", {.body = body, .truncateAfter = 120000});
    if (kind == 2) {
        // The port has to be read before the reset, after which m_host is null. With the host
        // gone, the connection to that port cannot be answered.
        const int port = m_host->port();
        m_host.reset();
        url = QStringLiteral("http://127.0.0.1:%1/setup.exe").arg(port);
    }
    if (kind == 3) // a folder where the file goes: neither deleted nor written
        QVERIFY(QDir().mkpath(UpdateService::installerPath()));
    else {
        // An earlier installer is in place for the other kinds, so the last check also shows that
        // an old file does not survive a failed download. The file closes at the end of this
        // block, before the download starts.
        QFile old(UpdateService::installerPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous");
    }
    try {
        await(UpdateService::downloadWindowsExe(url, {}));
        QFAIL("the download should fail");
    } catch (const Failure &e) {
        // Only the start is compared, since the rest of a ClientException text depends on the
        // network error.
        QVERIFY2(e.displayText().startsWith(error), qPrintable(e.displayText()));
    }
    // For kind 3 the directory is still at that path, and cleanup() removes it.
    if (kind != 3)
        QVERIFY(!QFile::exists(UpdateService::installerPath()));
}

void TestUpdateService::verifyComparesExactLowerCaseDigest()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("update.exe"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Larger than one read slice, so the streamed digest spans several.
    const QByteArray bytes = QByteArray(3 * 1024 * 1024 + 17, 'v');
    file.write(bytes);
    file.close();
    // toHex() gives lower-case digits, the one form verifyFile() accepts. The hash is taken over
    // the whole array at once, as a check on the streamed one.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    QVERIFY(await(UpdateService::verifyFile(path, digest)));
    // Upper-case digits name the same bytes but are refused, as is a digest with a trailing
    // newline: the text is neither folded nor trimmed.
    QVERIFY(!await(UpdateService::verifyFile(path, digest.toUpper())));
    QVERIFY(!await(UpdateService::verifyFile(path, digest + QLatin1Char('\n'))));
    // A missing file throws instead of returning false, so callers can tell it from a wrong
    // digest.
    QVERIFY_THROWS_EXCEPTION(
        ApiException, await(UpdateService::verifyFile(dir.filePath(QStringLiteral("gone")), digest)));
}

void TestUpdateService::endlessVersionDocumentFailsTheCheck()
{
    // The body opens a string that is not closed, so the document cannot become complete and the
    // size limit has to end the read.
    m_host->script("GET", "/v/version.json", {.body = R"({"build_number":24,"pad":")", .endless = true});
    ConsoleCapture console;
    QVERIFY(!await(UpdateService::checkForUpdate(), 10000));
    QCOMPARE(console.lines().last(),
        QStringLiteral("Update check failed: ResponseTooLargeException: the answer is larger than 1 MB"));
}

void TestUpdateService::downloadIsBounded_data()
{
    QTest::addColumn<ScriptedResponse>("answer");
    QTest::addColumn<QString>("error");
    const std::string chunk(4096, 'x');
    // The test's bound of 262144 bytes is 64 chunks of 4096, so an endless body soon passes it.
    QTest::newRow("endless body") << ScriptedResponse{.body = chunk, .endless = true}
                                  << "ResponseTooLargeException: the installer is larger than 256 KB";
    // Announces 1 GiB, far over the bound, and must give the same message as the body that merely
    // keeps coming.
    QTest::newRow("length past the bound") << ScriptedResponse{.body = chunk, .endless = true, .announcedLength = 1u << 30}
                                           << "ResponseTooLargeException: the installer is larger than 256 KB";
    // A byte every 50 ms never stalls, but stays far below the rate.
    QTest::newRow("slow drip") << ScriptedResponse{.body = chunk, .dripMs = 50}
                               << "TimeoutException: less than 1 KB in 1 s";
    // The rate limit has to work without a known total as well.
    QTest::newRow("drip without length") << ScriptedResponse{.body = chunk, .noContentLength = true, .dripMs = 50}
                                         << "TimeoutException: less than 1 KB in 1 s";
}

void TestUpdateService::downloadIsBounded()
{
    QFETCH(ScriptedResponse, answer);
    QFETCH(QString, error);
    // The bounds are static and shared with the other tests, so the old value is kept and put back
    // below.
    const auto saved = UpdateService::downloadBounds;
    // At one byte every 50 ms a one-second window receives about 20 bytes, well under the 1024
    // required. Small bounds keep the test quick.
    UpdateService::downloadBounds = {.maxBytes = 256 * 1024,
        .window = std::chrono::seconds(1),
        .minBytesPerWindow = 1024,
        .maxDuration = std::chrono::seconds(20)};
    answer.contentType = "application/octet-stream";
    m_host->script("GET", "/setup.exe", answer);
    // Stays empty if the download succeeds, which then fails the comparison with the expected
    // error.
    QString failure;
    try {
        // The wait of 15 seconds is shorter than maxDuration, so the overall time limit is not
        // what ends these downloads.
        await(UpdateService::downloadWindowsExe(m_host->baseUrlQ() + QStringLiteral("/setup.exe"), {}), 15000);
    } catch (const Failure &e) {
        failure = e.displayText();
    }
    // Restored before the checks, because a failing QCOMPARE returns from the function at once.
    UpdateService::downloadBounds = saved;
    QCOMPARE(failure, error);
    QVERIFY(!QFile::exists(UpdateService::installerPath()));
}

void TestUpdateService::anotherConsolesInstallerIsLeftAlone()
{
    // Gives up a lock this console may still hold, so that the other one can take it below.
    UpdateService::discardInstaller();
    QVERIFY(QDir().mkpath(documents()));
    QFile theirs(UpdateService::installerPath());
    QVERIFY(theirs.open(QIODevice::WriteOnly));
    theirs.write("their installer");
    theirs.close();
    // The other console holds the lock beside its file.
    QLockFile other(UpdateService::installerPath() + QStringLiteral(".lock"));
    // A timeout of zero makes the attempt return at once instead of waiting for the lock.
    QVERIFY(other.tryLock(0));
    m_host->script("GET", "/setup.exe", {.body = "ours", .contentType = "application/octet-stream"});
    QVERIFY_THROWS_EXCEPTION(ApiException,
        await(UpdateService::downloadWindowsExe(m_host->baseUrlQ() + QStringLiteral("/setup.exe"), {})));
    UpdateService::discardInstaller(); // what a failed update does: nothing of theirs goes
    QVERIFY(theirs.open(QIODevice::ReadOnly));
    QCOMPARE(theirs.readAll(), QByteArray("their installer"));
    theirs.close();
    // The refusal comes before the host is contacted, not after a download that is then thrown
    // away.
    QCOMPARE(m_host->requestCount(), size_t(0));

    // Once they are done, the download goes ahead.
    other.unlock();
    const QString path
        = await(UpdateService::downloadWindowsExe(m_host->baseUrlQ() + QStringLiteral("/setup.exe"), {}));
    // The same QFile is opened again. Its path is unchanged, so it now reads the newly downloaded
    // content.
    QVERIFY(theirs.open(QIODevice::ReadOnly));
    QCOMPARE(theirs.readAll(), QByteArray("ours"));
    QCOMPARE(path, UpdateService::installerPath());
}

void TestUpdateService::quittingRemovesThePartialInstaller()
{
    UpdateService::discardInstaller();
    // The host sends 50000 of the 200000 bytes and then holds back the rest, which leaves the
    // download suspended with a partial file.
    m_host->script("GET", "/setup.exe",
        {.body = std::string(200000, 'x'), .contentType = "application/octet-stream", .holdAfter = 50000});
    // Shared between this function and the coroutine, which may set it after the function has
    // returned.
    const auto ended = std::make_shared<bool>(false);
    // No captures: the frame outlives this test function.
    auto download = [](QString url, std::shared_ptr<bool> ended) -> QCoro::Task<> {
        try {
            co_await UpdateService::downloadWindowsExe(url, {});
        } catch (...) {
        }
        *ended = true;
    };
    QCoro::Task<> task = download(m_host->baseUrlQ() + QStringLiteral("/setup.exe"), ended);
    // The console closes while the download waits for the rest.
    QTimer poll;
    // Quits only when all 50000 bytes are on disk, so that there is a partial installer to remove.
    // While the file is missing, QFileInfo reports a size of 0.
    QObject::connect(&poll, &QTimer::timeout, &poll, [this] {
        if (QFileInfo(UpdateService::installerPath()).size() >= 50000)
            QCoreApplication::quit();
    });
    poll.start(10);
    // Ends the loop after ten seconds if the bytes do not arrive, so that the test cannot hang.
    QTimer::singleShot(10000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    // The download is still waiting here, so its own error handling has not run. The missing file
    // in the next check is therefore the work of the shutdown.
    QVERIFY(!*ended);
    QVERIFY(!QFile::exists(UpdateService::installerPath()));
    m_host.reset(); // ends the held answer; the download then fails and cleans up
}

// Runs with a QCoreApplication, which provides the event loop without needing a display.
QTEST_GUILESS_MAIN(TestUpdateService)
#include "tst_update_service.moc"
