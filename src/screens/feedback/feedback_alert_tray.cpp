/*
 * Turns signals of the feedback watch into tray notifications or message bar entries, and clicks
 * on those into a feedback list opened at the entry. Page changes and the window's show event lead
 * to followSession, which passes the sign-in state to the watch; the watch's watchingChanged
 * signal creates or removes the tray icon. Alerts arrive through showAlert, and a click on either
 * kind ends in openAlert. The watch, window and navigator are held as QPointer, so they read as
 * null once destroyed.
 */
#include "screens/feedback/feedback_alert_tray.h"

#include "screens/feedback/feedback_list_screen.h"
#include "services/auth_service.h"
#include "services/feedback_watch.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"

#include <QApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

// Long enough to read a table number and a comment.
constexpr int notificationMs = 10000;

QIcon consoleIcon(const QWidget *window)
{
    if (!window->windowIcon().isNull())
        return window->windowIcon();
    if (!QApplication::windowIcon().isNull())
        return QApplication::windowIcon();
    // The feedback tile's icon in its colour, as the dashboard shows it.
    return Icons::icon(QStringLiteral("feedback"), QColor(0x21, 0x96, 0xF3), 64);
}

} // namespace

FeedbackAlertTray::FeedbackAlertTray(FeedbackWatch *watch, QWidget *window, Navigator *navigator)
    : QObject(window)
    , m_watch(watch)
    , m_window(window)
    , m_navigator(navigator)
{
    connect(watch, &FeedbackWatch::watchingChanged, this, &FeedbackAlertTray::onWatchingChanged);
    connect(watch, &FeedbackWatch::unhappyGuests, this, &FeedbackAlertTray::showAlert);
    connect(navigator, &Navigator::pagesChanged, this, &FeedbackAlertTray::followSession);
    // The window may be put together before the session is read; it is shown after.
    window->installEventFilter(this);
    followSession();
    // A watch that was running before the connections above sent its signal unheard, so its
    // present state is applied by hand. If followSession has just triggered the signal, the repeat
    // changes nothing, since m_tray decides whether there is work.
    onWatchingChanged(watch->isWatching());
}

FeedbackAlertTray::~FeedbackAlertTray() = default;

bool FeedbackAlertTray::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show)
        followSession();
    return QObject::eventFilter(watched, event);
}

void FeedbackAlertTray::followSession()
{
    // Sign-in and logout both change the pages after the session changed in memory.
    if (m_watch)
        m_watch->setSignedIn(AuthService::token.has_value() && AuthService::role.has_value());
}

void FeedbackAlertTray::onWatchingChanged(bool watching)
{
    if (watching && !m_tray && QSystemTrayIcon::isSystemTrayAvailable() && m_window) {
        m_tray = new QSystemTrayIcon(consoleIcon(m_window), this);
        m_tray->setToolTip(m_window->windowTitle());
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] { openAlert(m_lastAlert); });
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger && m_window) {
                m_window->showNormal();
                m_window->raise();
                m_window->activateWindow();
            }
        });
        m_tray->show();
    } else if (!watching && m_tray) {
        m_tray->hide();
        // deleteLater keeps the object until control is back in the event loop, in case the call
        // came from one of its own signals; the cleared pointer lets the next start build a new
        // icon.
        m_tray->deleteLater();
        m_tray = nullptr;
    }
}

void FeedbackAlertTray::showAlert(const FeedbackAlerts::Alert &alert)
{
    m_lastAlert = alert.reveal;
    if (m_tray && QSystemTrayIcon::supportsMessages()) {
        m_tray->showMessage(alert.title, alert.body, consoleIcon(m_window), notificationMs);
        return;
    }
    if (auto *bar = m_window ? MessageBar::of(m_window) : nullptr) {
        // The bar's button keeps its own copy of the identity, so a later alert does not redirect
        // it, whereas a tray click opens whatever m_lastAlert holds by then.
        const FeedbackAlerts::Identity reveal = alert.reveal;
        bar->showMessage(alert.title, tr("Show"), this, [this, reveal] { openAlert(reveal); }, notificationMs);
    }
}

void FeedbackAlertTray::openAlert(FeedbackAlerts::Identity identity)
{
    // A notification can outlive the session: a click after watching has stopped opens nothing.
    if (!m_window || !m_navigator || !m_watch || !m_watch->isWatching())
        return;
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // A list already open was loaded before the guest's entry came: a fresh one takes its place.
    auto *list = new FeedbackListScreen;
    list->revealEntry(identity);
    if (qobject_cast<FeedbackListScreen *>(m_navigator->top()))
        m_navigator->replaceTop(list);
    else
        m_navigator->push(list);
}
