// The library of deferred parts: its file name per platform, what the console does when it is
// missing, and that the executable does not load its Qt libraries at start.
#include "app.h"
#include "core/deferred_library.h"
#include "core/env_file.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/platform.h"
#include "screens/analytics/chart_factory.h"
#include "support/await.h"
#include "support/memory_store.h"
#include "ui/page_output.h"

#include <QtTest>

#include <QLabel>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

class TestDeferredLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fileNameByPlatform_data();
    void fileNameByPlatform();
    void loadsOnceTheFirstScreenShows();
    void missingLibrary();
    void executableLeavesDeferredLibrariesUnloaded();

private:
    QTemporaryDir m_empty;
};

void TestDeferredLibrary::initTestCase()
{
    QVERIFY(m_empty.isValid());
    // No load has run in this process yet: the library is looked for in an empty folder.
    DeferredLibrary::setFolder(m_empty.path());
}

void TestDeferredLibrary::fileNameByPlatform_data()
{
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("expected");
    QTest::newRow("windows") << true << u"vornex_deferred.dll"_qs;
    QTest::newRow("elsewhere") << false << u"libvornex_deferred.so"_qs;
}

void TestDeferredLibrary::fileNameByPlatform()
{
    QFETCH(bool, windows);
    QFETCH(QString, expected);
    QCOMPARE(Platform::runtimeLibraryFileNameFor(u"vornex_deferred"_qs, windows), expected);
}

void TestDeferredLibrary::loadsOnceTheFirstScreenShows()
{
    // Nothing asks for the library before the first screen; it is loaded shortly after, without a
    // request (the load fails here, which is how it shows that it ran).
    Env::setForTesting(Env::Entries{});
    testsupport::installMemoryStore();
    std::unique_ptr<ManagerDashboardApp> root;
    startConsole(root);
    QTRY_VERIFY(root && root->isVisible());
    QVERIFY(DeferredLibrary::loadError().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!DeferredLibrary::loadError().isEmpty(), 5000);
    QVERIFY2(DeferredLibrary::loadError().contains(DeferredLibrary::fileName()), qPrintable(DeferredLibrary::loadError()));
}

void TestDeferredLibrary::missingLibrary()
{
    // A preload that fails ends, and says why.
    QFuture<void> loading = DeferredLibrary::preload();
    QTRY_VERIFY(loading.isFinished());
    QVERIFY(!DeferredLibrary::entry(Http::transportEntry));
    QVERIFY(!DeferredLibrary::loadError().isEmpty());

    // A request fails as a network failure, not a crash.
    Http::Request request;
    request.url = QUrl(u"http://127.0.0.1:9/"_qs);
    QString failure;
    try {
        (void)testsupport::await(Http::send(request));
    } catch (const NetworkException &e) {
        failure = e.displayText();
    }
    QVERIFY2(failure.contains(u"network component could not be loaded"_qs), qPrintable(failure));

    // A chart says it is missing, in the place the chart would take.
    QWidget host;
    QWidget *chart = Charts::lineChart(u"Weekly ratings"_qs, {u"01/06"_qs}, {}, 5.0, &host);
    auto *label = qobject_cast<QLabel *>(chart);
    QVERIFY(label);
    QCOMPARE(label->text(), u"Charts could not be loaded"_qs);
    QCOMPARE(chart->parentWidget(), &host);

    // Printing reports it, and leaves nothing started.
    QPdfWriter pdf(m_empty.filePath(u"unused.pdf"_qs));
    auto output = PageOutput::printer(&pdf, QPageLayout());
    QVERIFY(!output->isActive());
    QCOMPARE(output->errorText(), u"Printing could not be loaded"_qs);
    QVERIFY(!output->finish());
}

void TestDeferredLibrary::executableLeavesDeferredLibrariesUnloaded()
{
#ifdef Q_OS_LINUX
    QProcess readelf;
    readelf.start(u"readelf"_qs, {u"-d"_qs, QStringLiteral(VORNEX_DASHBOARD_PATH)});
    QVERIFY(readelf.waitForFinished(30000));
    QCOMPARE(readelf.exitCode(), 0);
    const QString needed = QString::fromUtf8(readelf.readAllStandardOutput());
    QVERIFY2(needed.contains(u"libQt6Widgets"_qs), qPrintable(needed));
    for (const QString &library : {u"libQt6Network"_qs, u"libQt6Charts"_qs, u"libQt6PrintSupport"_qs})
        QVERIFY2(!needed.contains(library), qPrintable(library));
#else
    QSKIP("Reads the executable's ELF dependencies");
#endif
}

QTEST_MAIN(TestDeferredLibrary)
#include "tst_deferred_library.moc"
