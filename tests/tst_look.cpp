// What the console looks like, read back from rendered pixels: in each theme, text on the cards that
// keep their fixed light colours, the current analytics tab, drop-down arrows and the sentiment legend's
// faces; the ratings axis of the trends chart; what the profile panel leaves on screen once closed.

#include "core/env_file.h"
#include "core/json.h"
#include "core/platform.h"
#include "screens/analytics/analytics_frame.h"
#include "screens/analytics/sentiment_page.h"
#include "screens/analytics/trends_page.h"
#include "screens/dashboard_screen.h"
#include "screens/feedback/feedback_card_list.h"
#include "screens/feedback/feedback_list_screen.h"
#include "screens/loyalty/stat_card.h"
#include "services/auth_service.h"
#include "support/colour_sampling.h"
#include "support/loopback_backend.h"
#include "support/test_host.h"
#include "support/widget_finders.h"
#include "ui/outlet_picker.h"
#include "ui/theme.h"
#include "widgets/profile_side_panel.h"

#include <QChartView>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QValueAxis>
#include <QtTest>

#include <memory>

using testsupport::contrastRatio;
using testsupport::dominantColour;
using testsupport::mostDistinctColour;
using testsupport::pixelsStandingOut;
using testsupport::relativeLuminance;
using testsupport::renderAt;
using testsupport::TestHost;

Q_DECLARE_METATYPE(ThemeMode)

namespace {

constexpr double textContrast = 4.5; // WCAG AA, normal text
constexpr double markContrast = 3.0; // WCAG AA, graphical objects

Json feedbackEntry(const std::string &name, int food, int service)
{
    return Json{{"customer_name", name}, {"customer_phone", "98765"}, {"restaurant_name", "Spice Hub"},
        {"table_number", "T1"}, {"comment", "Cold naan"}, {"created_at", "2024-03-05T14:30:00Z"}, {"food_rating", food},
        {"service_rating", service}};
}

// Where a label's words are drawn: for a verdict, the words after its emoji (the emoji is a
// picture in its own colours, not text), which stand at the right of the right-aligned label.
QRect wordsRect(const QLabel *label)
{
    const QString text = label->textFormat() == Qt::RichText
        ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
        : label->text();
    const QRect inside = label->contentsRect();
    if (label->textFormat() != Qt::RichText)
        return inside;
    const QString words = text.mid(text.indexOf(QLatin1Char(' ')) + 1);
    const int width = QFontMetrics(label->font()).horizontalAdvance(words);
    return QRect(inside.right() - width + 1, inside.top(), width, inside.height());
}

// Every text drawn on card: labels and the buttons' captions, each against what it is drawn on.
void checkTextContrast(QWidget *card)
{
    const QImage image = renderAt(card);
    int checked = 0;
    for (QLabel *label : card->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(card) || label->text().isEmpty())
            continue;
        const QRect area = wordsRect(label).translated(label->mapTo(card, QPoint(0, 0)));
        const QColor background = dominantColour(image, area);
        const QColor text = mostDistinctColour(image, area, background);
        const double ratio = contrastRatio(text, background);
        QVERIFY2(ratio >= textContrast,
            qPrintable(QStringLiteral("%1 \"%2\": %3 on %4 is %5:1")
                           .arg(label->objectName(), label->accessibleName(), text.name(), background.name())
                           .arg(ratio, 0, 'f', 2)));
        ++checked;
    }
    for (QPushButton *button : card->findChildren<QPushButton *>()) {
        if (!button->isVisibleTo(card))
            continue;
        // Inside the border: the button's own fill and its caption.
        const QRect area = button->rect().adjusted(3, 3, -3, -3).translated(button->mapTo(card, QPoint(0, 0)));
        const QColor background = dominantColour(image, area);
        const QColor text = mostDistinctColour(image, area, background);
        const double ratio = contrastRatio(text, background);
        QVERIFY2(ratio >= textContrast,
            qPrintable(QStringLiteral("button \"%1\": %2 on %3 is %4:1")
                           .arg(button->text(), text.name(), background.name())
                           .arg(ratio, 0, 'f', 2)));
        // Light-styled, as on a light card in the light theme.
        QVERIFY2(relativeLuminance(background) > 0.35,
            qPrintable(QStringLiteral("button \"%1\" is dark: %2").arg(button->text(), background.name())));
        ++checked;
    }
    QVERIFY(checked >= 2);
}

void themeRows()
{
    QTest::addColumn<ThemeMode>("mode");
    QTest::newRow("light") << ThemeMode::Light;
    QTest::newRow("dark") << ThemeMode::Dark;
}

} // namespace

class TestLook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void contrastRatioFollowsWcag_data();
    void contrastRatioFollowsWcag();
    void feedbackCardsInFixedColoursStayReadable_data();
    void feedbackCardsInFixedColoursStayReadable();
    void statCardsStayReadable_data();
    void statCardsStayReadable();
    void currentTabStandsOut_data();
    void currentTabStandsOut();
    void dropDownsShowTheirArrow_data();
    void dropDownsShowTheirArrow();
    void sentimentLegendFacesAreInColour_data();
    void sentimentLegendFacesAreInColour();
    void ratingsAxisCountsInWholeNumbers();
    void closedProfilePanelLeavesNothing_data();
    void closedProfilePanelLeavesNothing();
    void dashboardTilesMarkOnlyKeyboardFocus();
};

void TestLook::initTestCase()
{
    Theme::apply(ThemeMode::Light);
}

void TestLook::cleanup()
{
    Theme::apply(ThemeMode::Light);
}

void TestLook::contrastRatioFollowsWcag_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("same colour") << QColor(0x21, 0x96, 0xF3) << QColor(0x21, 0x96, 0xF3) << 1.0;
    // Published reference values.
    QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("white on orange") << QColor(Qt::white) << QColor(0xFF, 0x98, 0x00) << 2.16;
}

void TestLook::contrastRatioFollowsWcag()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(std::abs(contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(contrastRatio(a, b))));
}

void TestLook::feedbackCardsInFixedColoursStayReadable_data()
{
    QTest::addColumn<ThemeMode>("mode");
    QTest::addColumn<int>("food");
    QTest::addColumn<int>("service");
    QTest::addColumn<QColor>("cardColour");
    for (const auto &[mode, name] : {std::pair(ThemeMode::Light, "light"), std::pair(ThemeMode::Dark, "dark")}) {
        QTest::addRow("%s, light red", name) << mode << 2 << 5 << QColor(0xEF, 0x9A, 0x9A);
        QTest::addRow("%s, light green", name) << mode << 4 << 5 << QColor(0xC8, 0xE6, 0xC9);
        QTest::addRow("%s, light red, okay", name) << mode << 3 << 1 << QColor(0xEF, 0x9A, 0x9A);
    }
}

void TestLook::feedbackCardsInFixedColoursStayReadable()
{
    QFETCH(ThemeMode, mode);
    QFETCH(int, food);
    QFETCH(int, service);
    QFETCH(QColor, cardColour);

    testsupport::LoopbackBackend backend;
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), backend.baseUrlQ()}});
    AuthService::token = QStringLiteral("t0k");
    backend.script("GET", "/api/feedback",
        {.body = JsonText::encode(Json::array({feedbackEntry("Asha", food, service)})).toStdString()});
    TestHost host;
    auto *screen = host.push(new FeedbackListScreen);
    auto *list = screen->findChild<FeedbackCardList *>();
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() && list->itemWidget(0), 20000);
    // Switched while shown, as the profile panel's switch does.
    Theme::apply(mode);
    TestHost::settle();
    QWidget *card = list->itemWidget(0);
    QCOMPARE(dominantColour(renderAt(card), card->rect().adjusted(4, 4, -4, -4)), cardColour);
    checkTextContrast(card);

    Env::setForTesting(std::nullopt);
    AuthService::token.reset();
}

void TestLook::statCardsStayReadable_data()
{
    themeRows();
}

void TestLook::statCardsStayReadable()
{
    QFETCH(ThemeMode, mode);
    Theme::apply(mode);
    TestHost host;
    auto *page = new QWidget;
    auto *card = new StatCard(QStringLiteral("Total Members"), QStringLiteral("1204"), page);
    card->move(20, 20);
    card->resize(card->sizeHint().expandedTo(QSize(120, 80)));
    host.push(page);
    QCOMPARE(dominantColour(renderAt(card), card->rect().adjusted(4, 4, -4, -4)), QColor(0xE3, 0xF2, 0xFD));
    checkTextContrast(card);
}

void TestLook::currentTabStandsOut_data()
{
    themeRows();
}

// The current tab is told from the others by a mark of its own, not only by a shade of text.
void TestLook::currentTabStandsOut()
{
    QFETCH(ThemeMode, mode);
    Theme::apply(mode);
    TestHost host;
    auto *frame = host.push(new AnalyticsFrame);
    QTabBar *tabs = frame->tabBar();
    tabs->setCurrentIndex(1);
    TestHost::settle();
    const QImage image = renderAt(frame);
    const QPoint origin = tabs->mapTo(frame, QPoint(0, 0));
    const QColor bar = dominantColour(image, QRect(origin, tabs->size()));

    for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab = tabs->tabRect(i).translated(origin);
        const QRect strip(tab.left() + 4, tab.bottom() - 3, tab.width() - 8, 4);
        const QRect caption = tab.adjusted(4, 2, -4, -5);
        const QColor text = mostDistinctColour(image, caption, dominantColour(image, caption));
        QVERIFY2(contrastRatio(text, bar) >= textContrast,
            qPrintable(QStringLiteral("tab %1: %2 on %3").arg(tabs->tabText(i), text.name(), bar.name())));
        const int marked = pixelsStandingOut(image, strip, bar, markContrast);
        if (i == tabs->currentIndex()) {
            // A line under most of the tab's width.
            QVERIFY2(marked >= tab.width(), qPrintable(QString::number(marked)));
        } else {
            QCOMPARE(marked, 0);
        }
    }
}

void TestLook::dropDownsShowTheirArrow_data()
{
    QTest::addColumn<ThemeMode>("mode");
    QTest::addColumn<QString>("kind");
    for (const auto &[mode, name] : {std::pair(ThemeMode::Light, "light"), std::pair(ThemeMode::Dark, "dark")}) {
        for (const char *kind : {"outlet picker", "plain box", "box with its own drop-down rule"})
            QTest::addRow("%s, %s", name, kind) << mode << QString::fromLatin1(kind);
    }
}

void TestLook::dropDownsShowTheirArrow()
{
    QFETCH(ThemeMode, mode);
    QFETCH(QString, kind);
    Theme::apply(mode);
    TestHost host;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    QComboBox *box = nullptr;
    if (kind == QLatin1String("outlet picker")) {
        auto *picker = new OutletPicker(QStringLiteral("Select Outlet"), page);
        picker->setOutlets({{1, QStringLiteral("Spice Hub")}, {2, QStringLiteral("Cafe Blue")}});
        layout->addWidget(picker);
        box = picker->comboBox();
    } else {
        box = new QComboBox(page);
        box->addItems({QStringLiteral("Spice Hub"), QStringLiteral("Cafe Blue")});
        // As the QR generator narrows its drop-down part.
        if (kind != QLatin1String("plain box"))
            box->setStyleSheet(QStringLiteral("QComboBox::drop-down { border: none; width: 28px; }"));
        layout->addWidget(box);
    }
    layout->addStretch(1);
    host.push(page);
    box->setFixedWidth(260);
    TestHost::settle();

    const QImage image = renderAt(box);
    const QColor fill = dominantColour(image, box->rect().adjusted(3, 3, -3, -3));
    QCOMPARE(fill, box->palette().color(QPalette::Base));
    // The right end, inside the border, holds the arrow; the text stays left of it.
    const QRect arrowArea(box->width() - 30, 4, 26, box->height() - 8);
    const int arrow = pixelsStandingOut(image, arrowArea, fill, markContrast);
    QVERIFY2(arrow >= 40, qPrintable(QStringLiteral("%1 arrow pixels").arg(arrow)));
}

void TestLook::sentimentLegendFacesAreInColour_data()
{
    themeRows();
}

void TestLook::sentimentLegendFacesAreInColour()
{
    QFETCH(ThemeMode, mode);
    QVERIFY2(QFontDatabase::families().contains(Platform::colourEmojiFamily()), "colour emoji font installed");
    Theme::apply(mode);
    TestHost host;
    auto *page = host.push(new SentimentPage({}, {}));
    const QList<QLabel *> labels = page->findChildren<QLabel *>(QStringLiteral("legendLabel"));
    QCOMPARE(labels.size(), 3);
    for (QLabel *label : labels) {
        const QImage image = renderAt(label);
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = QColor::fromRgba(image.pixel(x, y));
                coloured += c.alpha() == 255 && c.hsvSaturation() > 120 && c.value() > 120;
            }
        }
        // A monochrome glyph is drawn in the text colour alone: grey, black or white.
        QVERIFY2(coloured >= 30, qPrintable(QStringLiteral("%1: %2").arg(label->accessibleName()).arg(coloured)));
    }
}

// Ratings run from 0 to 5: the axis marks each whole rating and labels it without decimals.
void TestLook::ratingsAxisCountsInWholeNumbers()
{
    TestHost host;
    auto *page = host.push(new TrendsPage({{QStringLiteral("03/04"), 4.5, 3.25}, {QStringLiteral("03/11"), 2, 5}}));
    auto *chart = page->findChild<QChartView *>();
    QVERIFY(chart);
    const QList<QAbstractAxis *> vertical = chart->chart()->axes(Qt::Vertical);
    QCOMPARE(vertical.size(), 1);
    auto *axis = qobject_cast<QValueAxis *>(vertical.first());
    QVERIFY(axis);
    QCOMPARE(axis->min(), 0.0);
    QCOMPARE(axis->max(), 5.0);

    QList<double> ticks;
    if (axis->tickType() == QValueAxis::TicksDynamic) {
        for (double v = axis->tickAnchor(); v <= axis->max() + 1e-9; v += axis->tickInterval()) {
            if (v >= axis->min() - 1e-9)
                ticks << v;
        }
    } else {
        for (int i = 0; i < axis->tickCount(); ++i)
            ticks << axis->min() + i * (axis->max() - axis->min()) / std::max(1, axis->tickCount() - 1);
    }
    QStringList labels;
    const QByteArray format = axis->labelFormat().toLatin1();
    for (double v : ticks) {
        const bool integerFormat = format.contains('d') || format.contains('i');
        labels << (integerFormat ? QString::number(qint64(v)) : QString::asprintf(format.constData(), v));
    }
    QCOMPARE(labels, (QStringList{"0", "1", "2", "3", "4", "5"}));
}

void TestLook::closedProfilePanelLeavesNothing_data()
{
    themeRows();
}

// What the window shows (its back buffer, as the screen gets it) against a fresh rendering of the
// window: a shadow that nobody repainted away is only in the former. Whether the last step of the
// slide is drawn before the panel hides depends on timing, hence a few rounds.
void TestLook::closedProfilePanelLeavesNothing()
{
    QFETCH(ThemeMode, mode);
    Theme::apply(mode);
    TestHost host;
    auto *dashboard = host.push(new DashboardScreen(QStringLiteral("manager")));
    auto *panel = dashboard->findChild<ProfileSidePanel *>();
    auto *menu = testsupport::findByText<QAbstractButton>(dashboard, QStringLiteral("Menu"));
    auto *dim = dashboard->findChild<QWidget *>(QStringLiteral("dimLayer"));
    auto *shadow = dashboard->findChild<QWidget *>(QStringLiteral("profilePanelShadow"));
    QVERIFY(panel && menu && dim && shadow);
    // Never opened, the panel casts no shadow on the window's edge either.
    QVERIFY(!shadow->isVisible());
    QWidget *window = host.window.get();
    // The first pixel where the screen differs from a fresh rendering, or nothing.
    const auto staleOnScreen = [window]() -> QString {
        const QImage shown
            = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (shown.size() != fresh.size())
            return QStringLiteral("size");
        for (int x = 0; x < fresh.width(); ++x) {
            for (int y = 0; y < fresh.height(); ++y) {
                if (shown.pixel(x, y) != fresh.pixel(x, y))
                    return QStringLiteral("(%1, %2): %3 instead of %4")
                        .arg(x)
                        .arg(y)
                        .arg(QColor(shown.pixel(x, y)).name(), QColor(fresh.pixel(x, y)).name());
            }
        }
        return {};
    };
    QTRY_COMPARE(staleOnScreen(), QString());

    for (int round = 0; round < 3; ++round) {
        QTest::mouseClick(menu, Qt::LeftButton);
        QTRY_COMPARE(panel->x(), 0);
        QTest::mouseClick(dim, Qt::LeftButton, {}, QPoint(dim->width() - 5, dim->height() / 2));
        QTRY_VERIFY(panel->isHidden());
        QVERIFY(!shadow->isVisible());
        QTRY_COMPARE(staleOnScreen(), QString());
    }
}

// The dashboard's first tile takes the focus on arrival, as every screen's first control does; like
// the style's focus frames, its ring shows only once the user moves the focus with the keyboard.
void TestLook::dashboardTilesMarkOnlyKeyboardFocus()
{
    TestHost host;
    auto *dashboard = host.push(new DashboardScreen(QStringLiteral("manager")));
    QList<QWidget *> tiles;
    for (auto *button : dashboard->findChildren<QAbstractButton *>()) {
        if (button->objectName() == QLatin1String("dashboardTile"))
            tiles << button;
    }
    QCOMPARE(tiles.size(), 7);
    // A ring is a different colour at the tile's left edge than just inside it.
    const auto ringShown = [](QWidget *tile) {
        const QImage image = testsupport::renderAt(tile, 1.0);
        const int y = tile->height() / 2;
        return image.pixel(1, y) != image.pixel(8, y);
    };
    QTRY_VERIFY(tiles.contains(QApplication::focusWidget()));
    QWidget *arrived = QApplication::focusWidget();
    QVERIFY(!ringShown(arrived));

    QTest::keyClick(arrived, Qt::Key_Tab);
    QWidget *tabbed = QApplication::focusWidget();
    QVERIFY(tabbed != arrived && tiles.contains(tabbed));
    QVERIFY(ringShown(tabbed));
    QVERIFY(!ringShown(arrived));
}

QTEST_MAIN(TestLook)
#include "tst_look.moc"
