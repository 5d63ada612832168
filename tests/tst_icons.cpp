#include "ui/icons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTest>

namespace {

// How a rendered icon came out: the size in device pixels, its opaque pixels' colours and how much is clear.
struct Ink
{
    QSize deviceSize;
    QList<QRgb> opaqueColours;
    int clearPixels = 0;
};

Ink inkOf(const QPixmap &pm)
{
    const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    Ink ink{image.size(), {}, 0};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            const QRgb rgb = qRgb(qRed(px), qGreen(px), qBlue(px));
            if (qAlpha(px) == 255 && !ink.opaqueColours.contains(rgb))
                ink.opaqueColours << rgb;
            ink.clearPixels += qAlpha(px) == 0;
        }
    }
    return ink;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noIconFontIsAvailable();
    void resourcesHoldExactlyTheNamedIcons();
    void everyNameRendersInTheRequestedColour_data();
    void everyNameRendersInTheRequestedColour();
    void unknownNameGivesTransparentPixmap();
};

// The suite runs with an empty font configuration (see main): the icons below render without any font.
void TestIcons::noIconFontIsAvailable()
{
    QVERIFY(!QFontDatabase::families().contains(QStringLiteral("Material Icons")));
}

// Also proves the resources of the static GUI library are linked in and registered.
void TestIcons::resourcesHoldExactlyTheNamedIcons()
{
    QStringList files = QDir(QStringLiteral(":/icons")).entryList(QDir::Files, QDir::Name);
    files.replaceInStrings(QStringLiteral(".svg"), QString());
    QStringList names = Icons::names();
    names.sort();
    QCOMPARE(files, names);
}

void TestIcons::everyNameRendersInTheRequestedColour_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("dpr");
    for (const QString &name : Icons::names()) {
        for (const qreal dpr : {1.0, 2.0, 3.0})
            QTest::addRow("%s@%gx", qPrintable(name), dpr) << name << dpr;
    }
}

// Both the pixmap and the icon path, in colours of either theme and an accent: a cache that mixed up
// colours, an untinted render or a filled square would show here.
void TestIcons::everyNameRendersInTheRequestedColour()
{
    QFETCH(QString, name);
    QFETCH(qreal, dpr);
    const int size = 24;
    const QSize deviceSize = QSize(size, size) * dpr;
    for (const QColor colour : {QColor(0x21, 0x21, 0x21), QColor(Qt::white), QColor(0xFF, 0x98, 0x00)}) {
        const QPixmap fromPixmap = Icons::pixmap(name, colour, size, dpr);
        QCOMPARE(fromPixmap.devicePixelRatio(), dpr);
        const QPixmap fromIcon = Icons::icon(name, colour, size).pixmap(QSize(size, size), dpr);
        for (const QPixmap &pm : {fromPixmap, fromIcon}) {
            const Ink ink = inkOf(pm);
            QCOMPARE(ink.deviceSize, deviceSize);
            QCOMPARE(ink.opaqueColours, QList<QRgb>{colour.rgb()});
            QVERIFY2(ink.clearPixels > deviceSize.width() * deviceSize.height() / 4, "icon fills its square");
        }
    }
}

void TestIcons::unknownNameGivesTransparentPixmap()
{
#ifndef QT_NO_DEBUG
    QTest::ignoreMessage(QtWarningMsg, "Icons: no icon named no_such_icon");
#endif
    const QPixmap pm = Icons::pixmap(QStringLiteral("no_such_icon"), Qt::red, 24, 2.0);
    QImage clear(48, 48, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    clear.setDevicePixelRatio(2.0);
    QCOMPARE(pm.toImage().convertToFormat(QImage::Format_ARGB32), clear);
}

int main(int argc, char **argv)
{
    // Fontconfig reads a configuration without font folders, so no installed font can take part.
    QTemporaryDir fontless;
    const QByteArray config
        = "<?xml version=\"1.0\"?><fontconfig><cachedir>" + fontless.path().toUtf8() + "</cachedir></fontconfig>";
    QFile conf(fontless.filePath(QStringLiteral("fonts.conf")));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(config) != config.size())
        return 1;
    conf.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(conf.fileName()));
    QApplication app(argc, argv);
    TestIcons test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_icons.moc"
