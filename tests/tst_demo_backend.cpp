// The demo backend as a newcomer meets it: started by the script that the demo uses, its
// one-time codes found where the README says, and a log that no request can forge.
#include "core/env_file.h"
#include "core/http.h"
#include "core/json.h"
#include "services/api_service.h"
#include "services/auth_service.h"
#include "support/await.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::await;

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("VORNEX_SOURCE_DIR");
}

// A file that cannot be opened gives an empty text. This lets the tests poll the log before the
// backend has created it: an empty text simply does not match yet.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Starts one backend process for the whole class and stops it at the end, so both tests share its
// log and its state. They watch the backend from outside, through its HTTP answers and the log
// file in m_build, as a person running the demo would.
class TestDemoBackend : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void oneTimeCodeIsWhereTheReadmeSays();
    void requestsCannotForgeLogLines();

private:
    QString logPath() const { return m_build.filePath(QStringLiteral("demo_backend.log")); }
    // Members are destroyed in reverse order, so the process object goes before the folder that
    // holds its binary and log.
    QTemporaryDir m_build;
    QProcess m_backend;
    QString m_url;
};

void TestDemoBackend::initTestCase()
{
    // A build folder of its own holding the demo binary, so the log lands where the test looks.
    QVERIFY(m_build.isValid());
    const QString binary = qEnvironmentVariable("VORNEX_DEMO_BACKEND");
    // An unset variable gives an empty path, which does not exist, so the setup stops here with a
    // clear cause.
    QVERIFY2(QFile::exists(binary), qPrintable(binary));
    QVERIFY(QFile::link(binary, m_build.filePath(QStringLiteral("demo_backend"))));
    m_backend.setProcessChannelMode(QProcess::ForwardedChannels);
    m_backend.start(QStringLiteral("sh"), {sourceDir() + QStringLiteral("/scripts/demo-backend.sh"), m_build.path()});
    QVERIFY(m_backend.waitForStarted());
    // With the multiline option ^ and $ match at every line, so the announcement is found wherever
    // it stands in the log.
    const QRegularExpression listening(QStringLiteral("^Demo backend listening on (\\S+)$"),
        QRegularExpression::MultilineOption);
    // waitForStarted only tells that the shell runs. The backend is ready once it has logged its
    // address, which may take up to ten seconds here.
    QTRY_VERIFY_WITH_TIMEOUT(listening.match(readAll(logPath())).hasMatch(), 10000);
    m_url = listening.match(readAll(logPath())).captured(1);
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_url}});
}

void TestDemoBackend::cleanupTestCase()
{
    AuthService::token.reset();
    // terminate only asks the process to stop, so the next line waits up to five seconds for it to
    // end.
    m_backend.terminate();
    m_backend.waitForFinished(5000);
}

void TestDemoBackend::oneTimeCodeIsWhereTheReadmeSays()
{
    // The README names the file relative to the checkout, for the demo's build folder "build".
    const QRegularExpression named(QStringLiteral("one-time code appears only in\\s+the\\s+demo backend's log,\\s+`([^`]+)`"));
    const auto match = named.match(readAll(sourceDir() + QStringLiteral("/README.md")));
    QVERIFY(match.hasMatch());
    QCOMPARE(match.captured(1), QStringLiteral("build/demo_backend.log"));
    // The demo script passes "build" as the folder, just as initTestCase passes m_build, so the
    // log's place there follows from the same rule as logPath.
    QVERIFY(readAll(sourceDir() + QStringLiteral("/scripts/run-demo.sh"))
                .contains(QStringLiteral("./scripts/demo-backend.sh build")));

    Http::Request login;
    login.method = "POST";
    login.url = QUrl(m_url + QStringLiteral("/api/login"));
    login.headers = {{"Content-Type", "application/json"}};
    login.body = R"({"email":"manager@demo.vornex","password":"manager123"})";
    const Json session = JsonText::parse(await(Http::send(login)).text());
    // The token is shared static state and must be set before the ApiService calls below;
    // cleanupTestCase clears it.
    AuthService::token = JsonText::toQString(JsonText::member(session, "token"));

    const QString phone = QStringLiteral("9876543210");
    const Json options = await(ApiService::getRedemptionOptions());
    // An empty list has no front element, so this check has to come before the next line.
    QVERIFY(options.is_array() && !options.empty());
    const qint64 option = options.front()["id"].get<qint64>();
    await(ApiService::sendRedemptionOtp(phone, option, QStringLiteral("T1")));

    const QRegularExpression codeLine(QStringLiteral("^Demo OTP for 9876543210: (\\d+)$"), QRegularExpression::MultilineOption);
    QTRY_VERIFY(codeLine.match(readAll(logPath())).hasMatch());
    // The code read from the log redeems the points (never printed here).
    const QString code = codeLine.match(readAll(logPath())).captured(1);
    // Phone, option and "T1" are the same as in the request that produced the code.
    const Json result = await(ApiService::verifyRedemptionOtp(phone, code, option, QStringLiteral("T1")));
    QVERIFY(JsonText::member(result, "redemption_code").is_string());
}

void TestDemoBackend::requestsCannotForgeLogLines()
{
    Http::Request forged;
    // fromEncoded keeps the percent escapes as written. Decoded, the path holds a line break
    // (%0A), a line shaped like a real code line, a carriage return (%0D) and U+2028 (%E2%80%A8).
    forged.url = QUrl::fromEncoded(
        (m_url + QStringLiteral("/api/x%0ADemo%20OTP%20for%209999999999:%20123456%0D%E2%80%A8")).toUtf8());
    QCOMPARE(await(Http::send(forged)).status, 404);
    QTRY_VERIFY(readAll(logPath()).contains(QStringLiteral("/api/x\\nDemo OTP for 9999999999: 123456\\r\\u2028")));
    // The request must be logged, but on one line. Had the %0A been written as a real line break,
    // the part after it would start a line that codeLine's pattern could match for that number.
    for (const QString &line : readAll(logPath()).split(QLatin1Char('\n')))
        QVERIFY2(!line.startsWith(QStringLiteral("Demo OTP for 9999999999")), "a forged line");
}

QTEST_GUILESS_MAIN(TestDemoBackend)
#include "tst_demo_backend.moc"
