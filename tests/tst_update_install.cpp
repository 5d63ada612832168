// The real executable installs an update end to end: it finds a newer build on a loopback update
// host, downloads the installer into the Documents folder of a temporary home, verifies it,
// starts it (here a small script that leaves a marker file) and ends with exit code 0.
#include "support/loopback_backend.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::LoopbackBackend;

// Runs a copy of the console in a throwaway folder and judges it from outside: by its exit status,
// its printed lines, the marker file and the number of requests the host saw. The host has to
// exist first, because its address goes into both the version reply and assets/.env, and both must
// be in place before the process starts. The process gets that folder as its working directory and
// a home below it.
class TestUpdateInstall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void verifiedInstallerStartsAndConsoleExits();
};

void TestUpdateInstall::verifiedInstallerStartsAndConsoleExits()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString exe = dir.filePath(QStringLiteral("vornex_dashboard"));
    QVERIFY(QFile::copy(QStringLiteral(VORNEX_DASHBOARD_EXE), exe));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    // Installed as it ships: with its deferred library beside it.
    const QString library = QStringLiteral(VORNEX_DEFERRED_LIBRARY);
    QVERIFY(QFile::copy(library, dir.filePath(QFileInfo(library).fileName())));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("assets")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home")));
    const QString marker = dir.filePath(QStringLiteral("installer-ran"));

    LoopbackBackend host;
    // The single quotes keep the marker path one word for the shell, even with a space in it. $PWD
    // records the folder the installer was started in, which is compared at the end.
    const QByteArray script = "#!/bin/sh\necho \"started in $PWD\" > '" + marker.toUtf8() + "'\n";
    // Taken over exactly the bytes that /files/setup.exe serves below, so both must come from the
    // same script.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Sha256).toHex());
    // One above the build under test, so a console of build 7 is offered build 8. The two-argument
    // arg() fills %2 and %3 in one pass, so a percent sign in the address is not taken for a
    // marker.
    host.script("GET", "/updates/version.json",
        {.body = QStringLiteral(R"({"build_number":%1,"windows_exe_url":"%2/files/setup.exe","windows_sha256":"%3"})")
                     .arg(VORNEX_BUILD_NUMBER + 1)
                     .arg(host.baseUrlQ(), digest)
                     .toStdString(),
            .contentType = "text/plain"});
    host.script("GET", "/files/setup.exe", {.body = script.toStdString(), .contentType = "application/octet-stream"});

    QFile env(dir.filePath(QStringLiteral("assets/.env")));
    QVERIFY(env.open(QIODevice::WriteOnly));
    env.write("API_URL=" + host.baseUrlQ().toUtf8() + "\nVERSION_URL=" + host.baseUrlQ().toUtf8()
        + "/updates\nENABLE_UPDATER=true\n");
    env.close();

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    // Set as well as HOME, since Qt looks here for the user's folder settings and an inherited
    // value could move Documents out of the temporary home.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(exe, {});
    QVERIFY(process.waitForFinished(30000));
    const QString output = QString::fromUtf8(process.readAll());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
        qPrintable(QStringLiteral("status %1, code %2\n").arg(process.exitStatus()).arg(process.exitCode()) + output));

    const QString installer = dir.filePath(QStringLiteral("home/Documents/update.exe"));
    QVERIFY2(output.contains(
                 QStringLiteral("Update available. APK URL: ") + host.baseUrlQ() + QStringLiteral("/files/setup.exe")),
        qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("Windows download finished: ") + installer), qPrintable(output));
    QTRY_VERIFY(QFile::exists(marker));
    QFile ran(marker);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    // Started directly, in the console's own working directory.
    QCOMPARE(ran.readAll().trimmed(), "started in " + dir.path().toUtf8());
    // One request for version.json and one for the installer; a repeated check or download would
    // raise the count.
    QCOMPARE(host.requestCount(), size_t(2));
}

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "tst_update_install.moc"
