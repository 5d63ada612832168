#include "widgets/profile_side_panel.h"

#include "core/errors.h"
#include "services/auth_service.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "ui/toggle_switch.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb logoutRed = 0xFFE53935;

// A full-width row: icon, then text; the whole row is the button.
QPushButton *panelRow(const QString &iconName, const QString &text, const QColor &color, const QString &cssColor,
                      QWidget *parent)
{
    auto *row = new QPushButton(Icons::icon(iconName, color), text, parent);
    row->setIconSize(QSize(24, 24));
    row->setCursor(Qt::PointingHandCursor);
    row->setFlat(true);
    row->setMinimumHeight(48);
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 16px; border: none;"
                                      " color: %1; font-size: 15px; background: transparent; }"
                                      "QPushButton:hover { background: rgba(127,127,127,0.12); }")
                           .arg(cssColor));
    return row;
}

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
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(40);
    shadow->setOffset(4, 0);
    shadow->setColor(QColor(0, 0, 0, 110));
    setGraphicsEffect(shadow);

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
    m_darkMode->setChecked(themeNotifier().value() == ThemeMode::Dark);
    darkLabel->setBuddy(m_darkMode);
    darkLayout->addWidget(darkIcon);
    darkLayout->addWidget(darkLabel, 1);
    darkLayout->addWidget(m_darkMode);
    layout->addWidget(darkRow);

    auto restyleIcon = [darkIcon] {
        darkIcon->setPixmap(Icons::pixmap(QStringLiteral("dark_mode"),
                                          Theme::palette(themeNotifier().value()).color(QPalette::WindowText), 24));
    };
    restyleIcon();
    connect(m_darkMode, &ToggleSwitch::toggled, this, [](bool on) {
        themeNotifier().setValue(on ? ThemeMode::Dark : ThemeMode::Light);
    });
    connect(&themeNotifier(), &ThemeNotifier::changed, this, [this, restyleIcon](ThemeMode mode) {
        const QSignalBlocker block(m_darkMode);
        m_darkMode->setChecked(mode == ThemeMode::Dark);
        m_darkMode->setKnob(mode == ThemeMode::Dark ? 1.0 : 0.0);
        restyleIcon();
    });

    auto *help = panelRow(QStringLiteral("help_outline"), tr("Help & Support"), palette().color(QPalette::WindowText),
                          QStringLiteral("palette(window-text)"), this);
    help->setObjectName(QStringLiteral("helpButton"));
    connect(help, &QPushButton::clicked, this, [this] { m_onClose(); });
    connect(&themeNotifier(), &ThemeNotifier::changed, help, [help](ThemeMode mode) {
        help->setIcon(Icons::icon(QStringLiteral("help_outline"), Theme::palette(mode).color(QPalette::WindowText)));
    });
    layout->addWidget(help);
    layout->addStretch(1);

    auto *logout = panelRow(QStringLiteral("logout"), tr("Logout"), QColor(logoutRed), QColor(logoutRed).name(), this);
    logout->setObjectName(QStringLiteral("logoutButton"));
    connect(logout, &QPushButton::clicked, this, [this] {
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
    relayout();
    if (isOpen) {
        show();
        raise();
    }
    m_slide.stop();
    m_slide.setStartValue(pos());
    m_slide.setEndValue(targetPos());
    m_slide.start();
}

void ProfileSidePanel::relayout()
{
    const QWidget *host = parentWidget();
    resize(host->width() * 3 / 4, host->height());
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

QCoro::Task<> ProfileSidePanel::_handleLogout()
{
    QPointer<QWidget> self(this);
    try {
        co_await AuthService::logout();
    } catch (const Failure &) {
        // Memory is already cleared; a store that refuses the delete cannot keep the user signed in here.
    }
    if (!isMounted(self))
        co_return;
    Navigator::of(this)->openNamedRemovingAll(QStringLiteral("/login"));
}
