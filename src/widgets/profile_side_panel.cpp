/*
 * Builds and runs a panel that covers the left three quarters of its host when open. setOpen()
 * flips m_open and starts the slide; targetPos() turns that flag and the current width into a
 * position, so the size must be set first. Host resizes arrive through an event filter. The dark
 * mode switch and the theme notifier keep each other up to date, and the logout row calls the
 * close callback before it starts the logout coroutine.
 */
#include "widgets/profile_side_panel.h"

#include "core/errors.h"
#include "services/auth_service.h"
#include "ui/edge_shadow.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/focus_chain.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "ui/toggle_switch.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <QVBoxLayout>
#include <optional>

namespace {

constexpr QRgb logoutRed = 0xFFE53935;

// A full-width row: icon, then text; the whole row is the button. Painted, so that "&" in a
// label stays a plain character instead of becoming a keyboard mnemonic.
class PanelRow : public QAbstractButton
{
public:
    // Without a fixed colour the row takes the palette's text colour at each paint and so follows
    // a theme change; a fixed one, like the logout red, is the same in both themes.
    PanelRow(const QString &iconName, const QString &text, std::optional<QColor> fixedColor, QWidget *parent)
        : QAbstractButton(parent)
        , m_iconName(iconName)
        , m_fixedColor(fixedColor)
    {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(48);
        // Makes the row repaint when the pointer enters or leaves, which the highlight needs
        // because paintEvent() reads underMouse().
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override { return {200, 48}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool focusMark = FocusChain::showsFocusMark(this);
        if (underMouse() || focusMark)
            p.fillRect(rect(), QColor(127, 127, 127, focusMark ? 40 : 28));
        const QColor fg = m_fixedColor.value_or(palette().color(QPalette::WindowText));
        // The icon spans x 16 to 40 and the text starts at 56, 16 pixels further on; at the
        // minimum height of 48 the icon's top is (48 - 24) / 2 = 12.
        p.drawPixmap(16, (height() - 24) / 2, Icons::pixmap(m_iconName, fg, 24));
        QFont f = font();
        f.setPixelSize(15);
        p.setFont(f);
        p.setPen(fg);
        p.drawText(rect().adjusted(56, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QString m_iconName;
    std::optional<QColor> m_fixedColor;
};

} // namespace

ProfileSidePanel::ProfileSidePanel(QWidget *host, std::function<void()> onClose)
    : QFrame(host)
    , m_onClose(std::move(onClose))
    , m_slide(this, "pos")
{
    setObjectName(QStringLiteral("profileSidePanel"));
    setAccessibleName(tr("Profile"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *shadow = new EdgeShadow(this, Qt::RightEdge, 24);
    shadow->setObjectName(QStringLiteral("profilePanelShadow"));

    m_slide.setDuration(slideMs);
    m_slide.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_slide, &QPropertyAnimation::finished, this, [this] {
        // Off-screen, the closed panel also leaves the focus chain.
        if (!m_open)
            hide();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 16);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 8, 16, 16);
    headerLayout->setSpacing(14);
    auto *avatar = new QLabel(header);
    avatar->setFixedSize(56, 56);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(Icons::pixmap(QStringLiteral("person"), Qt::white, 32));
    avatar->setStyleSheet(QStringLiteral("background: #2196F3; border-radius: 28px;"));
    auto *user = new QLabel(tr("User"), header);
    QFont userFont = user->font();
    userFont.setBold(true);
    userFont.setPointSize(16);
    user->setFont(userFont);
    auto *status = new QLabel(tr("Logged in"), header);
    QFont statusFont = status->font();
    statusFont.setPointSize(13);
    status->setFont(statusFont);
    status->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(user);
    names->addWidget(status);
    headerLayout->addWidget(avatar);
    headerLayout->addLayout(names, 1);
    layout->addWidget(header);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(127,127,127,0.35);"));
    layout->addWidget(divider);

    auto *darkRow = new QWidget(this);
    darkRow->setMinimumHeight(52);
    auto *darkLayout = new QHBoxLayout(darkRow);
    darkLayout->setContentsMargins(16, 0, 16, 0);
    darkLayout->setSpacing(16);
    auto *darkIcon = new QLabel(darkRow);
    darkIcon->setObjectName(QStringLiteral("darkModeIcon"));
    auto *darkLabel = new QLabel(tr("Dark Mode"), darkRow);
    darkLabel->setStyleSheet(QStringLiteral("font-size: 15px;"));
    m_darkMode = new ToggleSwitch(tr("Dark Mode"), darkRow);
    m_darkMode->setObjectName(QStringLiteral("darkModeSwitch"));
    // Set before toggled is connected to the notifier below, so that taking over the current mode
    // does not write it back.
    m_darkMode->setChecked(themeNotifier().value() == ThemeMode::Dark);
    darkLabel->setBuddy(m_darkMode);
    darkLayout->addWidget(darkIcon);
    darkLayout->addWidget(darkLabel, 1);
    darkLayout->addWidget(m_darkMode);
    layout->addWidget(darkRow);

    // The pixmap has its colour baked in, so it must be made again for each mode. The colour comes
    // from the mode's own palette and does not depend on when this widget's palette is updated.
    auto restyleIcon = [darkIcon] {
        darkIcon->setPixmap(Icons::pixmap(
            QStringLiteral("dark_mode"), Theme::palette(themeNotifier().value()).color(QPalette::WindowText), 24));
    };
    restyleIcon();
    connect(m_darkMode, &ToggleSwitch::toggled, this,
        [](bool on) { themeNotifier().setValue(on ? ThemeMode::Dark : ThemeMode::Light); });
    connect(&themeNotifier(), &ThemeNotifier::changed, this, [this, restyleIcon](ThemeMode mode) {
        // Blocking keeps the new state from going back to the notifier, but it also silences the
        // switch's own handler that slides the knob, so the knob has to be set by hand.
        const QSignalBlocker block(m_darkMode);
        m_darkMode->setChecked(mode == ThemeMode::Dark);
        m_darkMode->setKnob(mode == ThemeMode::Dark ? 1.0 : 0.0);
        restyleIcon();
    });

    auto *help = new PanelRow(QStringLiteral("help_outline"), tr("Help & Support"), std::nullopt, this);
    help->setObjectName(QStringLiteral("helpButton"));
    connect(help, &QAbstractButton::clicked, this, [this] { m_onClose(); });
    layout->addWidget(help);
    layout->addStretch(1);

    auto *logout = new PanelRow(QStringLiteral("logout"), tr("Logout"), QColor(logoutRed), this);
    logout->setObjectName(QStringLiteral("logoutButton"));
    connect(logout, &QAbstractButton::clicked, this, [this] {
        m_onClose();
        (void)_handleLogout();
    });
    layout->addWidget(logout);

    host->installEventFilter(this);
    relayout();
    move(targetPos());
    hide();
}

void ProfileSidePanel::setOpen(bool isOpen)
{
    if (isOpen == m_open)
        return;
    m_open = isOpen;
    // The closed position is minus the width, so the resize comes before targetPos(): a host 400
    // wide gives a panel 300 wide and a closed x of -300.
    resize(parentWidget()->width() * 3 / 4, parentWidget()->height());
    if (isOpen) {
        show();
        raise();
    }
    m_slide.stop();
    // A reversal in mid-slide turns back from where the panel stands instead of jumping to one end
    // first.
    m_slide.setStartValue(pos());
    m_slide.setEndValue(targetPos());
    m_slide.start();
}

void ProfileSidePanel::relayout()
{
    const QWidget *host = parentWidget();
    resize(host->width() * 3 / 4, host->height());
    // While a slide runs, the animation owns the position, so just the size changes here.
    if (m_slide.state() != QAbstractAnimation::Running)
        move(targetPos());
}

QPoint ProfileSidePanel::targetPos() const
{
    return m_open ? QPoint(0, 0) : QPoint(-width(), 0);
}

bool ProfileSidePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        relayout();
    return QFrame::eventFilter(watched, event);
}

// Opens the login route even when the logout failed; the failure is kept as text and shown after
// the navigation. The click handler drops the returned task and the coroutine carries on by
// itself, so the panel may be gone when the wait ends, which is why it is checked before further
// use.
QCoro::Task<> ProfileSidePanel::_handleLogout()
{
    QPointer<QWidget> self(this);
    QString failure;
    try {
        co_await AuthService::logout();
    } catch (const Failure &e) {
        // Memory is cleared, but the next start would restore what the store kept: say so.
        failure = e.displayText();
    } catch (const std::exception &) {
        failure = QStringLiteral("StorageException: unexpected failure");
    }
    if (!isMounted(self))
        co_return;
    Navigator *nav = Navigator::of(this);
    nav->openNamedRemovingAll(QStringLiteral("/login"));
    if (!failure.isEmpty())
        MessageBar::show(nav, tr("Could not remove the saved session: ") + failure);
}
