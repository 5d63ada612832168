// The source tree's layers: core and services build into one library, so nothing but this test
// stops a file in a lower layer from including one above it.
#include <QtTest>

#include <QDirIterator>
#include <QRegularExpression>

// Each data row pairs a folder under src with the include prefixes barred to it. The test walks
// that folder recursively, pulls the include targets out of its .h and .cpp files as plain text,
// and gathers the offences so that one failure lists them together.
class TestLayering : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lowerLayersIncludeNothingFromAbove_data();
    void lowerLayersIncludeNothingFromAbove();
};

void TestLayering::lowerLayersIncludeNothingFromAbove_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("forbidden");
    const QStringList gui{u"ui/"_qs, u"widgets/"_qs, u"screens/"_qs, u"app.h"_qs, u"QWidget"_qs, u"QtWidgets"_qs};
    // Core is also barred from services, while services may include core.
    QTest::newRow("core") << u"core"_qs << (QStringList{u"services/"_qs} + gui);
    QTest::newRow("services") << u"services"_qs << gui;
}

void TestLayering::lowerLayersIncludeNothingFromAbove()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, forbidden);
    const QString root = qEnvironmentVariable("VORNEX_SOURCE_DIR") + u"/src/"_qs + folder;
    QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));

    // MultilineOption lets ^ match at each line start; without it only an include opening the file
    // would be found. Capture 1 is the bare target, so in core "services/auth_service.h" matches
    // the prefix "services/".
    static const QRegularExpression include(uR"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"_qs,
        QRegularExpression::MultilineOption);
    int files = 0;
    QStringList offences;
    QDirIterator it(root, {u"*.h"_qs, u"*.cpp"_qs}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        ++files;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QString target = match.next().captured(1);
            for (const QString &prefix : forbidden) {
                if (target.startsWith(prefix))
                    offences << QFileInfo(file.fileName()).fileName() + u" -> "_qs + target;
            }
        }
    }
    // With no files scanned the offence list would be empty and the next check would pass
    // vacuously.
    QVERIFY2(files > 0, qPrintable(root));
    QVERIFY2(offences.isEmpty(), qPrintable(offences.join(u"; "_qs)));
}

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
