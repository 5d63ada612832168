// Rendering and encoding one table QR card as the exported PNG: encoding the payload, drawing the
// card at a pixel ratio of 3 and writing the PNG bytes.
//
// ctest runs each benchmark once (VORNEX_BENCH_ONCE); run the executable directly (Release build)
// for real figures.

#include "core/qr_payload.h"
#include "screens/qr/qr_card.h"
#include "screens/qr/qr_card_export.h"
#include "ui/theme.h"

#include <QApplication>
#include <QtTest>

// Times the way from payload text to PNG bytes as a whole, then drawing and encoding alone, so a
// slower total can be traced to one step. Showing the window stays outside the measured blocks,
// and the checks read the last round's result.
class BenchQrCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Theme::apply(ThemeMode::Light); }
    void encodeAndRenderPng();
    void renderOnly();
    void encodeOnly();
};

void BenchQrCard::encodeAndRenderPng()
{
    QWidget window;
    // The window owns the card, so the card goes with it even when a failed check returns early.
    auto *card = new QrCard(&window);
    card->setRestaurantName(QStringLiteral("Spice Route Bistro"));
    card->setTableText(QStringLiteral("A 12"));
    window.resize(600, 1100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString payload = QrPayload::tablePayload(
        QStringLiteral("https://guests.example.com"), QStringLiteral("spice-route-bistro"), 3, QStringLiteral("A 12"));
    std::optional<QByteArray> png;
    QBENCHMARK
    {
        card->setMatrix(QrMatrix::encode(payload), payload);
        png = QrCardExport::capturePng(card);
    }
    // An empty optional fails here before its size is read, and the return this causes keeps it
    // from the dereferences below.
    QVERIFY(png && png->size() > 1000);
    qInfo("PNG of %lld bytes", qlonglong(png->size()));
    // At a ratio of 3, 1350 device pixels are a card 450 logical pixels wide.
    QCOMPARE(QImage::fromData(*png, "PNG").width(), 1350);
}

void BenchQrCard::renderOnly()
{
    QWidget window;
    auto *card = new QrCard(&window);
    // Set once before measuring, so the rounds time drawing without encoding.
    card->setMatrix(
        QrMatrix::encode(QStringLiteral("https://guests.example.com/landing.html?slug=s?outlet_id=3&table=1")), {});
    window.resize(600, 1100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QImage image;
    QBENCHMARK
    {
        image = QrCardExport::renderCard(card);
    }
    QCOMPARE(image.width(), 1350);
}

void BenchQrCard::encodeOnly()
{
    const QString payload = QStringLiteral("https://guests.example.com/landing.html?slug=s?outlet_id=3&table=1");
    int size = 0;
    QBENCHMARK
    {
        size = QrMatrix::encode(payload).size;
    }
    // The smallest standard QR symbol has 21 modules a side, so this is only a lower bound.
    QVERIFY(size >= 21);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchQrCard bench;
    QStringList args = app.arguments();
    // An -iterations argument given by hand wins over the variable.
    if (qEnvironmentVariableIsSet("VORNEX_BENCH_ONCE") && !args.contains(QLatin1String("-iterations")))
        args << QStringLiteral("-iterations") << QStringLiteral("1");
    return QTest::qExec(&bench, args);
}

#include "bench_qr_card.moc"
