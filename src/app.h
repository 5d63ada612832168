#pragma once

#include "core/json.h"
#include "ui/theme.h"

#include <QMainWindow>
#include <QPointer>
#include <QStackedLayout>

#include <QCoro/QCoroTask>

#include <memory>

class LoginScreen;
class MessageBar;
class Navigator;

// The home page: runs the optional update check and the session restore behind a busy
// indicator, then shows the login screen or the dashboard as its own content.
class InitialScreenSelector : public QWidget
{
    Q_OBJECT
public:
    explicit InitialScreenSelector(QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    QWidget *content() const { return m_content; }
    // Builds the login screen ahead, hidden and laid out, for start-up to call while it waits for
    // the credential store: the likely first screen is then ready when the session is known. It
    // is used if the session turns out empty, and dropped otherwise.
    void prepareLoginScreen();
    // Starts the home page's work (update check, session restore) once; a selector not started
    // by then starts when first shown. Start-up starts it just before showing the window, so that
    // its reads of the credential store overlap the window's first paint.
    void start();

Q_SIGNALS:
    // The busy indicator gave way to the login screen or the dashboard.
    void ready();

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class TestUpdatePrompt;
    QCoro::Task<> _initializeApp();
    // Opens the update prompt for a found update; a second call while one runs is ignored.
    void _handleUpdate(const Json &updateData);
    void _build();

    bool m_loading = true;
    bool m_started = false;
    bool m_updateChecked = false;
    bool m_updateInProgress = false;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_content;
    QPointer<LoginScreen> m_preparedLogin;
};

// The application root: window title, themes, routes, the navigation stack and the message bar.
class ManagerDashboardApp : public QMainWindow
{
    Q_OBJECT
public:
    explicit ManagerDashboardApp(QWidget *parent = nullptr);

    Navigator *navigator() const { return m_navigator; }
    MessageBar *messageBar() const { return m_messageBar; }
    // The home page while it is the page shown; null once another page replaced it.
    InitialScreenSelector *initialScreenSelector() const;

    static constexpr int themeAnimationMs = 200;

private:
    void applyTheme(ThemeMode mode);
    Navigator *m_navigator;
    MessageBar *m_messageBar;
};

// Start-up after the environment file: restores the session, then creates and shows the
// application root in root. Returns at once; the rest runs from the event loop.
void startConsole(std::unique_ptr<ManagerDashboardApp> &root);
