#pragma once

#include "core/feedback_alerts.h"

#include <QObject>
#include <QPointer>

class FeedbackWatch;
class Navigator;
class QSystemTrayIcon;
class QWidget;

// Shows the background check's alerts: the console's icon in the system tray while a user is
// signed in and a desktop notification per alert; a click on it brings the window to the front
// with the feedback list open at the guest's card. Without a system tray the message bar shows
// the alert's title. It also tells the watch when a session starts and ends, as the pages
// follow the sign-in and the logout.
class FeedbackAlertTray : public QObject
{
    Q_OBJECT
public:
    FeedbackAlertTray(FeedbackWatch *watch, QWidget *window, Navigator *navigator);
    ~FeedbackAlertTray() override;

    // The tray icon, or nullptr while nobody is signed in or the platform has no tray.
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    // What a click on an alert does.
    void openAlert(FeedbackAlerts::Identity identity);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followSession();
    void onWatchingChanged(bool watching);
    void showAlert(const FeedbackAlerts::Alert &alert);

    QPointer<FeedbackWatch> m_watch;
    QPointer<QWidget> m_window;
    QPointer<Navigator> m_navigator;
    QSystemTrayIcon *m_tray = nullptr;
    // The card that a click on the latest notification opens.
    FeedbackAlerts::Identity m_lastAlert = 0;
};
