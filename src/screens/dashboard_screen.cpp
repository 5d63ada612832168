/*
 * Builds the start screen: an app bar, a scrolled grid of feature tiles chosen by role, and a
 * profile panel with a dimmed layer behind it. A tap on a tile creates the feature's screen and
 * pushes it on the navigator found at that moment. The menu button, the dimmed layer and the panel
 * share one toggle, so m_panelOpen is the single record of whether the panel is open. The layer
 * lies outside the layout and is sized by hand.
 */
#include "screens/dashboard_screen.h"

#include "screens/analytics/analytics_screen.h"
#include "screens/feedback/feedback_list_screen.h"
#include "screens/qr/qr_generator_screen.h"
#include "screens/loyalty/loyalty_manager_screen.h"
#include "screens/redeem/redeem_points_screen.h"
#include "screens/sms/send_sms_card.h"
#include "screens/waiter/create_waiter_screen.h"
#include "services/feedback_watch.h"
#include "ui/app_bar.h"
#include "ui/focus_chain.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "widgets/profile_side_panel.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

// A feature tile: a rounded square in its colour with a white icon above the white title.
class DashboardTile : public QAbstractButton
{
public:
    // An empty onTap gives a disabled tile, which paintEvent shows paler, at an opacity of 0.4.
    DashboardTile(
        const QString &icon, const QString &title, const QColor &color, std::function<void()> onTap, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_color(color)
    {
        setText(title);
        setAccessibleName(title);
        setObjectName(QStringLiteral("dashboardTile"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        if (onTap)
            connect(this, &QAbstractButton::clicked, this, std::move(onTap));
        else
            setEnabled(false);
    }

    // A count in a pill at the top right corner ("3 new"); empty text shows none. Screen readers
    // get it as the tile's description, so that the tile's name stays its title.
    void setBadge(const QString &badge)
    {
        // An unchanged text causes no repaint and no new description for screen readers.
        if (badge == m_badge)
            return;
        m_badge = badge;
        setAccessibleDescription(badge);
        update();
    }
    QString badge() const { return m_badge; }

protected:
    // Paints the tile from the back to the front: fill, hover tint, focus outline, icon and title,
    // then the badge, which has to come last to lie on top. Icon and title are centred as one
    // block.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color;
        fill.setAlphaF(isEnabled() ? (isDown() ? 1.0 : 0.85) : 0.4);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(path, fill);
        if (underMouse() && isEnabled())
            p.fillPath(path, QColor(255, 255, 255, 28));
        if (FocusChain::showsFocusMark(this)) {
            p.setPen(QPen(QColor(255, 255, 255, 200), 2));
            p.drawPath(path);
        }

        const int iconSize = 50;
        QFont titleFont = font();
        titleFont.setBold(true);
        titleFont.setPointSize(16);
        const QFontMetrics fm(titleFont);
        // Measures the title wrapped to the same width, 10 in from either side, that drawText uses
        // below. If the two widths differed, the lines could break elsewhere and the height would
        // be wrong.
        const QRect textBounds
            = fm.boundingRect(rect().adjusted(10, 0, -10, 0), Qt::AlignHCenter | Qt::TextWordWrap, text());
        const int blockHeight = iconSize + 12 + textBounds.height();
        // In a tile 200 high, a title of 25 makes a block of 50 + 12 + 25 = 87, which starts at
        // 56.
        const int top = (height() - blockHeight) / 2;
        p.drawPixmap((width() - iconSize) / 2, top, Icons::pixmap(m_icon, Qt::white, iconSize));
        p.setFont(titleFont);
        p.setPen(Qt::white);
        p.drawText(QRect(10, top + iconSize + 12, width() - 20, textBounds.height()),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
        if (!m_badge.isEmpty())
            paintBadge(p);
    }

    void paintBadge(QPainter &p)
    {
        QFont badgeFont = font();
        badgeFont.setBold(true);
        badgeFont.setPixelSize(13);
        const QFontMetrics fm(badgeFont);
        const int h = fm.height() + 8;
        // Never narrower than it is high, so a very short text gets a circle. At a font height of
        // 16 the pill is 24 high, and a text 40 wide makes it 58 wide.
        const int w = std::max(h, fm.horizontalAdvance(m_badge) + 18);
        const QRectF pill(width() - w - 10, 10, w, h);
        QPainterPath path;
        path.addRoundedRect(pill, h / 2.0, h / 2.0);
        // Dark red with white text reads at more than 4.5:1; the white ring parts it from any tile.
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(0xC6, 0x28, 0x28));
        p.drawPath(path);
        p.setFont(badgeFont);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, m_badge);
    }

    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        // The hover tint depends on underMouse(), so the tile is repainted on entering and on
        // leaving.
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    QString m_icon;
    QColor m_color;
    QString m_badge;
};

// Two columns of square tiles with gaps of 16; the grid is as tall as its width demands.
class TileGrid : public QWidget
{
public:
    using QWidget::QWidget;
    static constexpr int gap = 16;
    static constexpr int maxTile = 200;

    // Only records the tile; it must already be a child of the grid. It gets its place at the next
    // resize, so tiles should be added before the grid is shown.
    void addTile(QWidget *tile) { m_tiles << tile; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        const int tile = tileSize(w);
        // Rounds up, so an odd last tile has a row to itself: seven tiles make four rows.
        const int rows = (int(m_tiles.size()) + 1) / 2;
        // A gap lies above, between and below the rows: at a width of 448 seven tiles need 4 * 200
        // + 5 * 16 = 880.
        return rows * tile + (rows + 1) * gap;
    }
    QSize sizeHint() const override { return {2 * maxTile + 3 * gap, heightForWidth(2 * maxTile + 3 * gap)}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int tile = tileSize(width());
        // Centres the pair once the tiles have reached their largest size: at 800 wide the pair
        // takes 416 and starts at 192.
        const int left = (width() - (2 * tile + gap)) / 2;
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int row = i / 2;
            const int col = i % 2;
            m_tiles[i]->setGeometry(left + col * (tile + gap), gap + row * (tile + gap), tile, tile);
        }
        // Makes the scroll area, which resizes the grid to its viewport, keep it tall enough for
        // all rows and scroll instead of cutting them off.
        setMinimumHeight(heightForWidth(width()));
    }

private:
    // Leaves room for three gaps, left, middle and right. Tiles stop shrinking at 60, reached at a
    // width of 168, and stop growing at 200, reached at 448.
    static int tileSize(int w) { return std::clamp((w - 3 * gap) / 2, 60, maxTile); }
    QList<QWidget *> m_tiles;
};

// The dimmed layer over the page while the panel is open; a tap on it closes the panel.
class DimLayer : public QWidget
{
public:
    DimLayer(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("dimLayer"));
        setAccessibleName(tr("Close menu"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 77));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepting the press keeps it from passing on to the page behind. The callback is then
        // called without a test, so it must not be empty.
        event->accept();
        m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// One row of the table the tiles are made from. The order of the rows is the order of the tiles.
struct Feature
{
    // Serves as the text given to tr() and also picks out the feedback tile for its badge, so
    // renaming that feature means changing the comparison too.
    const char *title;
    const char *icon;
    QRgb color;
    bool managerOnly;
    std::function<QWidget *()> open; // empty: the feature is not available in this build
};

} // namespace

DashboardScreen::DashboardScreen(const QString &role, QWidget *parent)
    : QWidget(parent)
    , m_role(role)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *appBar = new AppBar(tr("Manager Dashboard"), this);
    QToolButton *menu = appBar->setLeadingAction(QStringLiteral("menu"), tr("Menu"));
    connect(menu, &QToolButton::clicked, this, &DashboardScreen::_toggleProfile);
    layout->addWidget(appBar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("tileScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *grid = new TileGrid(scroll);
    grid->setObjectName(QStringLiteral("tileGrid"));

    const QRgb blue = 0xFF2196F3, green = 0xFF4CAF50, orange = 0xFFFF9800, deepPurple = 0xFF673AB7, teal = 0xFF009688;
    const std::vector<Feature> features = {
        {"Feedback Listing", "feedback", blue, false, [] { return static_cast<QWidget *>(new FeedbackListScreen); }},
        {"QR Code Generator", "qr_code", green, true, [] { return static_cast<QWidget *>(new QRGeneratorScreen); }},
        {"Loyalty Program", "loyalty", orange, true, [] { return static_cast<QWidget *>(new LoyaltyManagerScreen); }},
        {"Analytics", "analytics", deepPurple, true, [] { return static_cast<QWidget *>(new AnalyticsScreen); }},
        {"Create Waiter", "person_add", blue, true, [] { return static_cast<QWidget *>(new CreateWaiterScreen); }},
        {"Redeem Points", "person_add", blue, false, [] { return static_cast<QWidget *>(new RedeemPointsScreen); }},
        {"Send SMS", "sms", teal, false, [] { return static_cast<QWidget *>(new SendSmsScreen); }},
    };
    // Any role other than exactly "manager" gets just the three tiles open to everyone. Tiles left
    // out are never added to the grid, so no holes appear.
    const bool manager = role == QLatin1String("manager");
    for (const Feature &feature : features) {
        if (feature.managerOnly && !manager)
            continue;
        std::function<void()> onTap;
        if (feature.open) {
            // Keeps its own copy of open, because the features table is gone once the constructor
            // returns. The screen is created only after a navigator is found, so none is left
            // without an owner.
            onTap = [this, open = feature.open] {
                if (auto *nav = Navigator::of(this))
                    nav->push(open());
            };
        }
        auto *tile = new DashboardTile(
            QString::fromLatin1(feature.icon), tr(feature.title), QColor(feature.color), std::move(onTap), grid);
        grid->addTile(tile);
        // The feedback tile counts what arrived since the list was last opened.
        if (auto *watch = FeedbackWatch::current(); watch && feature.title == std::string_view("Feedback Listing")) {
            // Sets the present count first, as the signal reports only later changes. With the
            // tile as its context the connection ends when the tile is destroyed, so the captured
            // pointer stays valid.
            tile->setBadge(FeedbackAlerts::badgeText(watch->newSinceListOpened()));
            connect(watch, &FeedbackWatch::newSinceListOpenedChanged, tile,
                [tile](int count) { tile->setBadge(FeedbackAlerts::badgeText(count)); });
        }
    }
    scroll->setWidget(grid);
    layout->addWidget(scroll, 1);

    // Not added to the layout, so that it can cover the app bar and the tiles.
    m_dimLayer = new DimLayer([this] { _toggleProfile(); }, this);
    m_dimLayer->hide();
    m_panel = new ProfileSidePanel(this, [this] { _toggleProfile(); });
}

// Flips the state, whoever calls it, so it must run once per tap; two calls in a row cancel out.
void DashboardScreen::_toggleProfile()
{
    m_panelOpen = !m_panelOpen;
    m_dimLayer->setGeometry(rect());
    m_dimLayer->setVisible(m_panelOpen);
    if (m_panelOpen)
        m_dimLayer->raise();
    // Comes after raise(), which lifts the layer above its sibling widgets, so that whatever
    // setOpen does to the stacking has the last word.
    m_panel->setOpen(m_panelOpen);
}

void DashboardScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Done even while the layer is hidden or the panel is open, so that the dimming keeps covering
    // the whole screen as the window changes size.
    m_dimLayer->setGeometry(rect());
}
