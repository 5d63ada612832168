// The real executable, started as a process from a folder of its own: the environment file beside
// it decides whether it starts, and a start without a stored session sends no request.
#include "core/secure_store.h"
#include "support/await.h"
#include "support/loopback_backend.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::LoopbackBackend;

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void badEnvironmentFileStopsStartup_data();
    void badEnvironmentFileStopsStartup();
    void startWithoutSessionSendsNoRequest();
    void storedSessionOpensWithoutRequest();

private:
    // A copy of the program in a fresh folder, with assets/.env holding envBytes (none when null).
    QString install(QTemporaryDir &dir, const QByteArray &envBytes);
};

QString TestStartup::install(QTemporaryDir &dir, const QByteArray &envBytes)
{
    const QString exe = dir.filePath(QStringLiteral("vornex_dashboard"));
    if (!QFile::copy(QStringLiteral(VORNEX_DASHBOARD_EXE), exe))
        return {};
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    QDir(dir.path()).mkpath(QStringLiteral("assets"));
    if (!envBytes.isNull()) {
        QFile env(dir.filePath(QStringLiteral("assets/.env")));
        if (!env.open(QIODevice::WriteOnly))
            return {};
        env.write(envBytes);
    }
    return exe;
}

void TestStartup::badEnvironmentFileStopsStartup_data()
{
    QTest::addColumn<QByteArray>("env");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QByteArray() << "file not found";
    QTest::newRow("empty") << QByteArray("") << "empty file";
    QTest::newRow("not utf-8") << QByteArray("API_URL=http://x\xff\xfe\n") << "not valid UTF-8";
}

void TestStartup::badEnvironmentFileStopsStartup()
{
    QFETCH(QByteArray, env);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString exe = install(dir, env);
    QVERIFY(!exe.isEmpty());
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(exe, {});
    QVERIFY(process.waitForFinished(20000));
    const QString output = QString::fromUtf8(process.readAll());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY(process.exitCode() != 0);
    QVERIFY2(output.contains(error), qPrintable(output));
    QVERIFY2(output.contains(dir.filePath(QStringLiteral("assets/.env"))), qPrintable(output));
    // Stopped before the session restore.
    QVERIFY(!output.contains(QStringLiteral("Loaded saved token")));
}

void TestStartup::startWithoutSessionSendsNoRequest()
{
    LoopbackBackend backend;
    QTemporaryDir dir;
    const QByteArray env = "API_URL=" + backend.baseUrlQ().toUtf8() + "\nVERSION_URL=" + backend.baseUrlQ().toUtf8()
        + "\nENABLE_UPDATER=TRUE\n";
    const QString exe = install(dir, env);
    QVERIFY(!exe.isEmpty());
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(exe, {});
    QString output;
    QTRY_VERIFY_WITH_TIMEOUT((output += QString::fromUtf8(process.readAll()),
                                 output.count(QStringLiteral("👤 Loaded saved role: null")) == 2),
        20000);
    // Strictly in order: the session is restored before the window shows and its home page
    // starts (the window is put together meanwhile), then the home page restores it again.
    QStringList steps;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QString step = line.trimmed();
        if (step.startsWith(QStringLiteral("🔐 Loaded saved token")) || step.startsWith(QStringLiteral("👤 Loaded saved role"))
            || step == QStringLiteral("Checking for update...") || step == QStringLiteral("Updater disabled via .env"))
            steps << step;
    }
    const QStringList restore{QStringLiteral("🔐 Loaded saved token: NO"), QStringLiteral("👤 Loaded saved role: null")};
    const QStringList expected = restore
        + QStringList{QStringLiteral("Checking for update..."), QStringLiteral("Updater disabled via .env")} + restore;
    QCOMPARE(steps, expected);
    QTest::qWait(300);
    QCOMPARE(process.state(), QProcess::Running);
    QCOMPARE(backend.requestCount(), size_t(0));
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
}

void TestStartup::storedSessionOpensWithoutRequest()
{
    // The real credential store of this session, shared with the started program.
    KeychainStore store;
    testsupport::await(store.write(QStringLiteral("auth_token"), QStringLiteral("tok-stored")));
    testsupport::await(store.write(QStringLiteral("user_role"), QStringLiteral("manager")));

    LoopbackBackend backend;
    QTemporaryDir dir;
    // Alerts off: their background check of the feedback list is no check of the token.
    const QString exe = install(dir, "API_URL=" + backend.baseUrlQ().toUtf8() + "\nFEEDBACK_ALERT_SECONDS=0\n");
    QVERIFY(!exe.isEmpty());
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(exe, {});
    QString output;
    const bool restored = QTest::qWaitFor(
        [&] {
            output += QString::fromUtf8(process.readAll());
            return output.count(QStringLiteral("👤 Loaded saved role: manager")) == 2;
        },
        20000);
    process.terminate();
    process.waitForFinished(10000);
    testsupport::await(store.remove(QStringLiteral("auth_token")));
    testsupport::await(store.remove(QStringLiteral("user_role")));
    QVERIFY2(restored, qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("🔐 Loaded saved token: YES")));
    QVERIFY(!output.contains(QStringLiteral("tok-stored")));
    // A stored token is not checked against the backend at start-up.
    QCOMPARE(backend.requestCount(), size_t(0));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
