// The QR card keeps its size whatever texts come from outside: long, multi-line or control-laden
// restaurant names and table texts are laid out within the card, so exporting any card costs the
// same.
#include "screens/qr/qr_card.h"
#include "screens/qr/qr_card_export.h"
#include "ui/icons.h"
#include "ui/text_fit.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QtTest>

// Each card test makes its cards children of a window on the stack, which deletes them, and shows
// that window before measuring or rendering.
class TestQrCard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Theme::apply(ThemeMode::Light); }
    // Qt Test runs a slot ending in _data first and then its partner once for each row it added;
    // QFETCH reads the row's cells by column name and type.
    void fitText_data();
    void fitText();
    void hostileTextsKeepTheCardSize_data();
    void hostileTextsKeepTheCardSize();
    void exportedIconsAreSharp();
    void stepwiseRenderIsTheWholeRender_data();
    void stepwiseRenderIsTheWholeRender();
    void stepwiseRenderStopsWhenTheCardGoes_data();
    void stepwiseRenderStopsWhenTheCardGoes();
};

void TestQrCard::fitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("expected"); // empty: only the bounds are checked

    const QString ellipsis(QChar(0x2026));
    QTest::newRow("fits, spaces kept") << QStringLiteral("table   7 ") << 1 << QStringList{QStringLiteral("table   7 ")};
    // Each break character turns into one space and none are merged or trimmed: \n gives the one
    // between the words, \r and \n give the two at the end.
    QTest::newRow("line breaks are spaces") << QStringLiteral("Spice\nHub\r\n") << 2
                                            << QStringList{QStringLiteral("Spice Hub  ")};
    QTest::newRow("empty") << QString() << 2 << QStringList{};
    QTest::newRow("thousands of line breaks") << QStringLiteral("Bistro\n").repeated(3000) << 2 << QStringList{};
    QTest::newRow("one endless word") << QStringLiteral("W").repeated(100000) << 2 << QStringList{};
    // Each emoji takes two UTF-16 units, so a cut made by counting units could land in the middle
    // of one.
    QTest::newRow("emoji at the cut") << QStringLiteral("🍕").repeated(1000) << 1 << QStringList{};
}

void TestQrCard::fitText()
{
    QFETCH(QString, text);
    QFETCH(int, maxLines);
    QFETCH(QStringList, expected);
    QFont font = QApplication::font();
    font.setPixelSize(22);
    font.setBold(true);
    const int width = 300;
    // The leading :: picks the free function under test; inside this member the plain name would
    // mean the test itself.
    const QString fitted = ::fitText(text, font, width, maxLines);
    // Splitting an empty string yields a list with one empty entry, so an empty result is turned
    // into an empty list by hand.
    const QStringList lines = fitted.isEmpty() ? QStringList{} : fitted.split(QLatin1Char('\n'));
    // An empty expected list has two meanings: for the empty text it is the exact answer, for
    // other rows it leaves only the bounds below.
    if (!expected.isEmpty() || text.isEmpty()) {
        QCOMPARE(lines, expected);
        return;
    }
    QVERIFY(!lines.isEmpty() && lines.size() <= maxLines);
    const QFontMetrics metrics(font);
    for (const QString &line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line.left(40)));
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    // The unit before the ellipsis must not be the first half of a surrogate pair, which is what a
    // split emoji would leave behind.
    QVERIFY(!lines.last().contains(QChar(0xFFFD)) && !lines.last().at(lines.last().size() - 2).isHighSurrogate());
}

void TestQrCard::hostileTextsKeepTheCardSize_data()
{
    QTest::addColumn<QString>("restaurant");
    QTest::addColumn<QString>("table");
    QTest::newRow("3,000 lines of name") << QStringLiteral("Spice Hub\n").repeated(3000) << QStringLiteral("12");
    QTest::newRow("endless name") << QStringLiteral("Spice").repeated(20000) << QStringLiteral("12");
    QTest::newRow("endless table") << QStringLiteral("Spice Hub") << QStringLiteral("Patio ").repeated(5000);
    QTest::newRow("table of line breaks") << QStringLiteral("Spice Hub") << QStringLiteral("1\n").repeated(3000);
}

void TestQrCard::hostileTextsKeepTheCardSize()
{
    QFETCH(QString, restaurant);
    QFETCH(QString, table);
    QWidget window;
    // The yardstick is a second card in the same window, so the height limit follows the font and
    // style of the machine instead of a fixed number.
    auto *reference = new QrCard(&window);
    reference->setRestaurantName(QStringLiteral("Spice Hub Spice Hub Spice Hub Spice Hub Spice Hub Spice Hub"));
    reference->setTableText(QStringLiteral("12"));
    auto *card = new QrCard(&window);
    card->setRestaurantName(restaurant);
    card->setTableText(table);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Two lines of name at most: no taller than a card whose name wraps once.
    QCOMPARE(card->width(), QrCard::cardWidth);
    QVERIFY2(card->height() <= reference->height(), qPrintable(QString::number(card->height())));
    QVERIFY(card->restaurantText().count(QLatin1Char('\n')) <= 1);
    QVERIFY(!card->tableLabelText().contains(QLatin1Char('\n')));
    // Every text stays inside the card, and the table pill inside the disc.
    for (const char *name : {"restaurantLabel", "tableLabel"}) {
        auto *label = card->findChild<QLabel *>(QLatin1String(name));
        QVERIFY(label);
        const QRect box(label->mapTo(card, QPoint(0, 0)), label->size());
        QVERIFY2(card->rect().contains(box), name);
        QVERIFY2(label->sizeHint().width() <= label->width() + 1, name);
    }
    auto *pill = card->findChild<QWidget *>(QStringLiteral("tablePill"));
    auto *disc = card->findChild<QWidget *>(QStringLiteral("codeDisc"));
    // geometry() is relative to the pill's parent, so this holds as a check only while the pill is
    // a direct child of the disc.
    QVERIFY(disc->rect().contains(pill->geometry()));
    const QImage image = QrCardExport::renderCard(card);
    QCOMPARE(image.width(), int(QrCard::cardWidth * QrCardExport::pixelRatio));
    QCOMPARE(image.height(), int(card->height() * QrCardExport::pixelRatio));
}

// Compares each exported icon with one drawn afresh at the export ratio. An icon stretched from
// screen resolution would have soft edges and differ along them.
void TestQrCard::exportedIconsAreSharp()
{
    QWidget window;
    auto *card = new QrCard(&window);
    card->setRestaurantName(QStringLiteral("Spice Hub"));
    card->setTableText(QStringLiteral("12"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = QrCardExport::renderCard(card);
    const qreal ratio = QrCardExport::pixelRatio;
    for (const auto &[name, icon] : {std::pair{"pointsRewardIcon", "account_balance_wallet"}, std::pair{"timeRewardIcon", "timer"}}) {
        auto *glyph = card->findChild<QWidget *>(QLatin1String(name));
        QVERIFY(glyph);
        const QRect box(glyph->mapTo(card, QPoint(0, 0)) * ratio, glyph->size() * ratio);
        // The icon as drawn at the export's own resolution, over the card's white.
        QImage expected(box.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            QPixmap pixmap = Icons::pixmap(QLatin1String(icon), QColor(0xFF, 0x98, 0x00), 30, ratio);
            // With its ratio back at 1 the pixmap is drawn pixel for pixel; otherwise the painter
            // would shrink it by the ratio.
            pixmap.setDevicePixelRatio(1);
            p.drawPixmap(0, 0, pixmap);
        }
        const QImage actual = image.copy(box).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        int off = 0;
        for (int y = 0; y < box.height(); ++y) {
            for (int x = 0; x < box.width(); ++x) {
                const QColor a = actual.pixelColor(x, y);
                const QColor e = expected.pixelColor(x, y);
                // A pixel counts once when its worst channel is more than 24 away: differences of
                // 0, 24 and 24 pass, 0, 25 and 3 do not.
                off += std::max({std::abs(a.red() - e.red()), std::abs(a.green() - e.green()), std::abs(a.blue() - e.blue())}) > 24;
            }
        }
        // Less than one pixel in a hundred may differ: a 60 by 60 box has 3600 pixels, so 35 pass
        // and 36 fail.
        QVERIFY2(off < box.width() * box.height() / 100, qPrintable(QStringLiteral("%1: %2 pixels off").arg(QLatin1String(name)).arg(off)));
    }
}

void TestQrCard::stepwiseRenderIsTheWholeRender_data()
{
    QTest::addColumn<int>("strips");
    for (const int strips : {1, 2, 3, 4, 7})
        QTest::addRow("%d strips", strips) << strips;
}

void TestQrCard::stepwiseRenderIsTheWholeRender()
{
    QFETCH(int, strips);
    QWidget window;
    auto *card = new QrCard(&window);
    card->setRestaurantName(QStringLiteral("Spice Hub"));
    card->setTableText(QStringLiteral("12"));
    const QString payload = QStringLiteral("https://example.test/web?outlet=1&table=12");
    card->setMatrix(QrMatrix::encode(payload), payload);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage whole = QrCardExport::renderCard(card);
    QImage stepwise;
    bool done = false;
    // The lambda captures nothing: the closure is a temporary that is gone while the coroutine is
    // still suspended, and captures would go with it. Parameters live in the coroutine frame. The
    // two references point at locals of the test, which therefore has to wait for done before it
    // returns.
    [](QWidget *card, int strips, QImage &out, bool &done) -> QCoro::Task<> {
        QCoro::Task<QImage> rendering = QrCardExport::renderCardInSteps(card, strips);
        out = co_await rendering;
        done = true;
    }(card, strips, stepwise, done);
    // The blank image is prepared on a worker thread and strips after the first wait for the
    // event loop: nothing is rendered at once.
    QVERIFY(!done);
    QTRY_VERIFY(done);
    // Two null images would be equal too, so the whole render must exist before the comparison
    // means anything.
    QVERIFY(!whole.isNull());
    QCOMPARE(stepwise.size(), whole.size());
    QCOMPARE(stepwise.devicePixelRatio(), whole.devicePixelRatio());
    QVERIFY(stepwise == whole);
}

void TestQrCard::stepwiseRenderStopsWhenTheCardGoes_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("deleted") << QStringLiteral("delete");
    QTest::newRow("hidden") << QStringLiteral("hide");
}

void TestQrCard::stepwiseRenderStopsWhenTheCardGoes()
{
    QFETCH(QString, change);
    QWidget window;
    QPointer<QrCard> card = new QrCard(&window);
    card->setRestaurantName(QStringLiteral("Spice Hub"));
    card->setTableText(QStringLiteral("12"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Starts as a real image, so a null one at the end shows that the coroutine delivered it.
    QImage image(1, 1, QImage::Format_ARGB32);
    bool done = false;
    [](QWidget *card, QImage &out, bool &done) -> QCoro::Task<> {
        QCoro::Task<QImage> rendering = QrCardExport::renderCardInSteps(card, 4);
        out = co_await rendering;
        done = true;
    }(card, image, done);
    QVERIFY(!done);
    if (change == QLatin1String("delete"))
        delete card;
    else
        card->hide();
    QTRY_VERIFY(done);
    QVERIFY(image.isNull());
}

// The tests need widgets, so this main creates a QApplication. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestQrCard)
#include "tst_qr_card.moc"
