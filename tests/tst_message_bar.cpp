#include "support/test_host.h"
#include "ui/theme.h"

#include <QImage>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using testsupport::TestHost;

namespace {

// WCAG relative luminance and contrast ratio.
double luminance(QColor c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestMessageBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Theme::apply(ThemeMode::Light); }
    void standsOutInEitherTheme_data();
    void standsOutInEitherTheme();
    void actionGoesWithItsMessage();
    void staysAtTheFootAndOnTop();
};

void TestMessageBar::standsOutInEitherTheme_data()
{
    QTest::addColumn<bool>("darkBefore");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false << false;
    QTest::newRow("dark") << true << true;
    QTest::newRow("switched to dark while shown") << false << true;
    QTest::newRow("switched to light while shown") << true << false;
}

// The bar as drawn: its surface must stand apart from the window and its text must be readable
// on that surface.
void TestMessageBar::standsOutInEitherTheme()
{
    QFETCH(bool, darkBefore);
    QFETCH(bool, dark);
    const ThemeMode mode = dark ? ThemeMode::Dark : ThemeMode::Light;
    Theme::apply(darkBefore ? ThemeMode::Dark : ThemeMode::Light);
    TestHost host;
    host.messageBar->showMessage(QStringLiteral("Invalid credentials"));
    Theme::apply(mode);
    TestHost::settle();
    QCOMPARE(host.message(), QStringLiteral("Invalid credentials"));

    const QImage window = host.window->grab().toImage();
    const QColor windowColor = window.pixelColor(window.width() / 2, 4);
    QCOMPARE(windowColor, Theme::palette(mode).color(QPalette::Window));

    MessageBar *bar = host.messageBar;
    const QImage image = bar->grab().toImage();
    // Beside the text, inside the padding.
    const QColor surface = image.pixelColor(6, image.height() / 2);
    QVERIFY2(
        contrast(surface, windowColor) >= 3.0, qPrintable(surface.name() + QLatin1String(" on ") + windowColor.name()));

    double best = 1.0;
    // The text's strokes, away from the rounded corners where the window shows through.
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
        for (int x = 12; x < image.width() / 2; ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), surface));
    }
    QVERIFY2(best >= 7.0, qPrintable(QString::number(best)));
}

// A message's one action: pressed through the bar, run once, gone with its message, and dropped
// when what it would act on is gone.
void TestMessageBar::actionGoesWithItsMessage()
{
    TestHost host;
    MessageBar *bar = host.messageBar;
    const auto widgetAt
        = [&](QWidget *w) { return host.window->childAt(w->mapTo(host.window.get(), w->rect().center())); };
    int runs = 0;
    QObject owner;
    bar->showMessage(QStringLiteral("Update ready"), QStringLiteral("Install now"), &owner, [&runs] { ++runs; });
    TestHost::settle();
    QPushButton *action = bar->action();
    QVERIFY(action && action->isVisible());
    QCOMPARE(action->text(), QStringLiteral("Install now"));
    QCOMPARE(action->accessibleName(), action->text());
    QCOMPARE(host.message(), QStringLiteral("Update ready"));
    QVERIFY(bar->geometry().contains(action->geometry().translated(bar->pos())));
    QCOMPARE(widgetAt(action), action);
    QTest::mouseClick(action, Qt::LeftButton);
    QCOMPARE(runs, 1);
    QVERIFY(host.message().isEmpty());
    QVERIFY(!bar->action());

    // A plain message takes its place: no action, and clicks go through the bar again.
    bar->showMessage(QStringLiteral("Update ready"), QStringLiteral("Install now"), &owner, [&runs] { ++runs; });
    bar->showMessage(QStringLiteral("Saved"));
    TestHost::settle();
    QVERIFY(!bar->action());
    QVERIFY(widgetAt(bar) != bar);

    auto gone = std::make_unique<QObject>();
    bar->showMessage(QStringLiteral("Update ready"), QStringLiteral("Install now"), gone.get(), [&runs] { ++runs; });
    TestHost::settle();
    action = bar->action();
    QVERIFY(action);
    gone.reset();
    QTest::mouseClick(action, Qt::LeftButton);
    QCOMPARE(runs, 1);
    QVERIFY(!bar->action());
}

// A shown bar follows its window's size and stays above pages opened after it; a hidden one is
// placed when it shows.
void TestMessageBar::staysAtTheFootAndOnTop()
{
    TestHost host;
    MessageBar *bar = host.messageBar;
    QWidget *area = bar->parentWidget();
    const auto atFoot = [&] {
        return bar->x() == 12 && bar->width() == area->width() - 24 && bar->geometry().bottom() == area->height() - 13;
    };
    bar->showMessage(QStringLiteral("Saved"));
    TestHost::settle();
    QVERIFY(atFoot());

    host.window->resize(700, 560);
    TestHost::settle();
    QVERIFY(atFoot());
    auto *page = new QWidget(area);
    page->setGeometry(area->rect());
    page->show();
    TestHost::settle();
    // Stacking order is the order of the children (the bar lets clicks through, so childAt skips it).
    const auto onTop = [&] { return area->children().indexOf(bar) > area->children().indexOf(page); };
    QVERIFY(onTop());

    bar->hide();
    host.window->resize(820, 640);
    TestHost::settle();
    bar->showMessage(QStringLiteral("Saved again"));
    TestHost::settle();
    QVERIFY(atFoot());
    QVERIFY(onTop());
}

QTEST_MAIN(TestMessageBar)
#include "tst_message_bar.moc"
