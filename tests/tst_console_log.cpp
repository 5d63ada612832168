// The log file that keeps the console lines where there is no console (Windows): its folder,
// its rotation rule, and the files it writes, here in a temporary folder.
#include "core/console.h"
#include "core/console_log.h"
#include "core/platform.h"
#include "support/console_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The marker keeps a file that cannot be opened apart from an empty one, a difference that
// offUntilEnabled() relies on.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The folder, the rotation rule and the list of renames are checked as plain functions, without
// touching a file. The later tests enable the log in a temporary folder, write through
// consoleLine() and read the files back after disable().
class TestConsoleLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test and data row, also when a check has returned early, so a failed test
    // does not leave the log enabled for the next one.
    void cleanup() { ConsoleLog::disable(); }

    void logFolder_data();
    void logFolder();
    void rotationRule_data();
    void rotationRule();
    void rotationRenames_data();
    void rotationRenames();
    void keepsExactlyTheConsoleLines();
    void rotatesAndKeepsAFewFiles();
    void offUntilEnabled();
    void folderThatCannotBeMade();
};

void TestConsoleLog::logFolder_data()
{
    QTest::addColumn<QString>("localAppData");
    QTest::addColumn<QString>("folder");
    QTest::newRow("known folder") << "C:/Users/Asha/AppData/Local"
                                  << "C:/Users/Asha/AppData/Local/VORNEX Dashboard/logs";
    QTest::newRow("trailing separator") << "C:/Users/Asha/AppData/Local/"
                                        << "C:/Users/Asha/AppData/Local/VORNEX Dashboard/logs";
    // An empty base has to give an empty result, not "/VORNEX Dashboard/logs" at the root of the
    // drive.
    QTest::newRow("none: no log") << ""
                                  << "";
}

void TestConsoleLog::logFolder()
{
    QFETCH(QString, localAppData);
    QFETCH(QString, folder);
    QCOMPARE(Platform::logFolderFrom(localAppData), folder);
#ifndef Q_OS_WIN
    QCOMPARE(Platform::logFolder(), QString()); // the console is visible here
#endif
}

void TestConsoleLog::rotationRule_data()
{
    QTest::addColumn<qint64>("fileBytes");
    QTest::addColumn<qint64>("lineBytes");
    QTest::addColumn<bool>("rotates");
    // Limit 100 bytes.
    QTest::newRow("empty file, short line") << qint64(0) << qint64(10) << false;
    QTest::newRow("empty file, line beyond the limit") << qint64(0) << qint64(500) << false;
    QTest::newRow("fits") << qint64(50) << qint64(49) << false;
    // The limit itself is still allowed: 50 + 50 = 100 stays in the file, while 50 + 51 = 101
    // rotates. An empty file never rotates, since a line of 500 bytes would fit no better into a
    // new one.
    QTest::newRow("fills exactly") << qint64(50) << qint64(50) << false;
    QTest::newRow("one byte over") << qint64(50) << qint64(51) << true;
    QTest::newRow("file at the limit") << qint64(100) << qint64(1) << true;
    QTest::newRow("file beyond the limit") << qint64(150) << qint64(1) << true;
}

void TestConsoleLog::rotationRule()
{
    QFETCH(qint64, fileBytes);
    QFETCH(qint64, lineBytes);
    QFETCH(bool, rotates);
    QCOMPARE(ConsoleLog::rotatesBefore(fileBytes, lineBytes, 100), rotates);
}

void TestConsoleLog::rotationRenames_data()
{
    using Renames = QList<std::pair<QString, QString>>;
    QTest::addColumn<int>("kept");
    QTest::addColumn<Renames>("renames");
    // The oldest file moves first. Renaming console.log.1 before console.log.2 has moved away
    // would hit a name still in use. The count leaves out the live file, so three kept means up to
    // four files.
    QTest::newRow("three kept") << 3
                                << Renames{{"/l/console.log.2", "/l/console.log.3"},
                                       {"/l/console.log.1", "/l/console.log.2"},
                                       {"/l/console.log", "/l/console.log.1"}};
    QTest::newRow("one kept") << 1 << Renames{{"/l/console.log", "/l/console.log.1"}};
    QTest::newRow("none kept") << 0 << Renames{};
}

void TestConsoleLog::rotationRenames()
{
    using Renames = QList<std::pair<QString, QString>>;
    // The alias is needed because the comma in the pair type would otherwise split the macro
    // argument.
    QFETCH(int, kept);
    QFETCH(Renames, renames);
    QCOMPARE(ConsoleLog::rotationRenames(QStringLiteral("/l/console.log"), kept), renames);
}

void TestConsoleLog::keepsExactlyTheConsoleLines()
{
    QTemporaryDir temp;
    // Two levels that do not exist yet, so enable() has to create the whole path.
    const QString folder = temp.filePath(QStringLiteral("VORNEX Dashboard/logs"));
    QVERIFY(ConsoleLog::enable(folder));
    testsupport::ConsoleCapture console;
    consoleLine(QStringLiteral("🔐 Login attempt"));
    // Line feed and carriage return are written as visible escapes, so one call stays one line in
    // the file.
    consoleLine(QStringLiteral("SERVER RESPONSE: {message: two\nlines}\r"));
    consoleLine(QStringLiteral("✅ Done"));
    ConsoleLog::disable();

    QCOMPARE(console.lines().size(), 3);
    // The file matches the captured console byte for byte in UTF-8, plus the line feed that ends
    // the last line.
    QCOMPARE(contents(folder + QStringLiteral("/console.log")), (console.all() + QLatin1Char('\n')).toUtf8());
    QCOMPARE(console.lines().at(1), QStringLiteral("SERVER RESPONSE: {message: two\\nlines}\\r"));

    // A second start appends.
    QVERIFY(ConsoleLog::enable(folder));
    consoleLine(QStringLiteral("again"));
    ConsoleLog::disable();
    QVERIFY(contents(folder + QStringLiteral("/console.log")).endsWith("✅ Done\nagain\n"));
}

void TestConsoleLog::rotatesAndKeepsAFewFiles()
{
    QTemporaryDir temp;
    const qint64 limit = 100;
    QVERIFY(ConsoleLog::enable(temp.path(), limit));
    QStringList lines;
    for (int i = 0; i < 40; ++i) {
        lines.append(QStringLiteral("line %1 ").arg(i, 2, 10, QLatin1Char('0')) + QString(20, QLatin1Char('x')));
        // Three lines take 87 bytes and a fourth would make 116, over the limit of 100. Forty
        // lines therefore fill thirteen files and leave one line for the live file.
        consoleLine(lines.last()); // 29 bytes with the line feed: three to a file
    }
    ConsoleLog::disable();

    const QString log = temp.filePath(QStringLiteral("console.log"));
    QCOMPARE(QDir(temp.path()).entryList(QDir::Files, QDir::Name),
        (QStringList{"console.log", "console.log.1", "console.log.2", "console.log.3"}));
    QByteArray kept;
    // Read from the oldest to the live file, so the joined parts are in the order of writing.
    for (const QString &path : {log + ".3", log + ".2", log + ".1", log}) {
        const QByteArray part = contents(path);
        QVERIFY2(part.size() <= limit && !part.isEmpty(), qPrintable(path));
        kept += part;
    }
    // The newest lines survive, in order; older ones went with the oldest file.
    const QByteArray newest = (lines.mid(lines.size() - 10).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    QCOMPARE(kept, newest);
}

void TestConsoleLog::offUntilEnabled()
{
    QTemporaryDir temp;
    QVERIFY(ConsoleLog::enable(temp.path()));
    ConsoleLog::disable();
    consoleLine(QStringLiteral("not kept"));
    // Empty rather than "<missing>": enable() has already created the file, and the line written
    // after disable() did not reach it.
    QCOMPARE(contents(temp.filePath(QStringLiteral("console.log"))), QByteArray());
}

void TestConsoleLog::folderThatCannotBeMade()
{
    QTemporaryDir temp;
    // Tests run as root: a file standing where the folder should be stops it.
    QFile blocker(temp.filePath(QStringLiteral("logs")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path given as folder is an existing file, so no folder can be made there and enable()
    // has to report failure.
    QVERIFY(!ConsoleLog::enable(blocker.fileName()));
    consoleLine(QStringLiteral("still on the console"));
    // The failed attempt must not have replaced the file with a folder, and the console call
    // before it has to work without a log.
    QVERIFY(QFileInfo(blocker.fileName()).isFile());
}

QTEST_GUILESS_MAIN(TestConsoleLog)
#include "tst_console_log.moc"
