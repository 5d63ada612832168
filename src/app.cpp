#include "app.h"

#include "core/console.h"
#include "core/deferred_library.h"
#include "core/errors.h"
#include "core/env_file.h"
#include "core/secure_store.h"
#include "screens/analytics/analytics_screen.h"
#include "screens/dashboard_screen.h"
#include "screens/feedback/feedback_alert_tray.h"
#include "screens/feedback/feedback_list_screen.h"
#include "screens/login_screen.h"
#include "screens/qr/qr_generator_screen.h"
#include "screens/update/update_prompt.h"
#include "services/auth_service.h"
#include "services/feedback_watch.h"
#include "services/update_service.h"
#include "ui/busy_indicator.h"
#include "ui/first_frame.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/theme_fade.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

InitialScreenSelector::InitialScreenSelector(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("initialScreenSelector"));
    auto *busyPage = new QWidget(this);
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(new BusyIndicator(busyPage), 0, Qt::AlignCenter);
    m_stack->addWidget(busyPage);
}

void InitialScreenSelector::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Started when first shown (a window may be put together before it is shown), from the event
    // loop once the selector is in place, and not waited for.
    if (!m_started)
        QTimer::singleShot(0, this, &InitialScreenSelector::start);
}

void InitialScreenSelector::start()
{
    if (m_started)
        return;
    m_started = true;
    (void)_initializeApp();
}

QCoro::Task<> InitialScreenSelector::_initializeApp()
{
    if (m_updateChecked) {
        consoleLine(QStringLiteral("Update check already executed. Skipping."));
        co_return;
    }
    m_updateChecked = true;
    consoleLine(QStringLiteral("Checking for update..."));

    QPointer<QWidget> self(this);
    std::optional<Json> updateData;
    // Nothing may end this task early: whatever fails, start-up goes on to the session restore.
    try {
        if (Env::value(QStringLiteral("ENABLE_UPDATER")) == QLatin1String("true"))
            updateData = co_await UpdateService::checkForUpdate();
        else
            consoleLine(QStringLiteral("Updater disabled via .env"));
    } catch (...) {
        consoleLine(QStringLiteral("Update check failed: unexpected error"));
        updateData.reset();
    }
    consoleLine(QStringLiteral("Update data received: ")
        + (updateData ? JsonText::textForm(*updateData) : QStringLiteral("null")));
    if (updateData && isMounted(self)) {
        // Handed over without waiting: the prompt runs beside the session restore.
        QTimer::singleShot(0, this, [this, data = std::move(*updateData)] { _handleUpdate(data); });
    }

    try {
        co_await AuthService::loadToken();
    } catch (...) {
        // loadToken recovers by itself; without a session the login screen shows.
    }
    if (!isMounted(self))
        co_return;
    m_loading = false;
    _build();
}

void InitialScreenSelector::_handleUpdate(const Json &updateData)
{
    if (m_updateInProgress) {
        consoleLine(QStringLiteral("Update already in progress. Ignoring duplicate call."));
        return;
    }
    m_updateInProgress = true;
    try {
        // An unusable document (no installer address or digest, bad flags) downloads nothing.
        const UpdateRules::UpdatePlan plan = UpdateRules::readPlan(updateData);
        consoleLine(QStringLiteral("Update available. APK URL: ") + plan.installerUrl);
        auto *prompt = new UpdatePrompt(plan, this);
        connect(prompt, &UpdatePrompt::gaveUp, this, [this] { m_updateInProgress = false; });
    } catch (const Failure &e) {
        m_updateInProgress = false;
        MessageBar::show(this, QStringLiteral("Update failed: ") + e.displayText());
    } catch (const std::exception &e) {
        m_updateInProgress = false;
        MessageBar::show(this, QStringLiteral("Update failed: ") + QString::fromUtf8(e.what()));
    }
}

void InitialScreenSelector::prepareLoginScreen()
{
    if (!m_loading || m_content || m_preparedLogin)
        return;
    auto *login = new LoginScreen(this, LoginScreen::Start::Prepared);
    m_stack->addWidget(login);
    // A stacked layout sizes only its current page: the prepared one is given the same place.
    login->setGeometry(m_stack->geometry());
    login->ensurePolished();
    if (QLayout *layout = login->layout())
        layout->activate();
    m_preparedLogin = login;
}

void InitialScreenSelector::_build()
{
    if (m_loading || m_content)
        return;
    if (!AuthService::token || !AuthService::role) {
        if (m_preparedLogin) {
            m_content = m_preparedLogin.data();
            m_preparedLogin->start();
        } else {
            m_content = new LoginScreen(this);
        }
    } else {
        delete m_preparedLogin.data();
        m_content = new DashboardScreen(*AuthService::role, this);
    }
    QWidget *own = m_content->focusWidget();
    // A prepared login screen is in the stack already.
    if (m_stack->indexOf(m_content) < 0)
        m_stack->addWidget(m_content);
    m_stack->setCurrentWidget(m_content);
    // The first screen takes the keyboard as a screen opened by navigation does.
    if (Navigator::of(this) && Navigator::of(this)->top() == this)
        Navigator::focusPage(m_content, own);
    Q_EMIT ready();
}

ManagerDashboardApp::ManagerDashboardApp(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("managerDashboardApp"));
    setWindowTitle(QStringLiteral("VORNEX Dashboard"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    resize(1040, 760);
    setMinimumSize(420, 560);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("rootArea"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(central);
    layout->addWidget(m_navigator);
    m_messageBar = new MessageBar(central);
    setCentralWidget(central);

    m_navigator->setRoutes({
        {QStringLiteral("/login"), [] { return static_cast<QWidget *>(new LoginScreen); }},
        {QStringLiteral("/dashboard"),
            []() -> QWidget * {
                if (!AuthService::role)
                    return new LoginScreen;
                return new DashboardScreen(*AuthService::role);
            }},
        {QStringLiteral("/feedback"), [] { return static_cast<QWidget *>(new FeedbackListScreen); }},
        {QStringLiteral("/qr"), [] { return static_cast<QWidget *>(new QRGeneratorScreen); }},
        {QStringLiteral("/analytics"), [] { return static_cast<QWidget *>(new AnalyticsScreen); }},
    });
    // Background checks for unhappy guests, while a user is signed in.
    new FeedbackAlertTray(new FeedbackWatch(FeedbackWatch::configuredPeriod(), this), this, m_navigator);
    m_navigator->push(new InitialScreenSelector);

    Theme::apply(themeNotifier().value());
    connect(&themeNotifier(), &ThemeNotifier::changed, this, &ManagerDashboardApp::applyTheme);
}

InitialScreenSelector *ManagerDashboardApp::initialScreenSelector() const
{
    return qobject_cast<InitialScreenSelector *>(m_navigator->top());
}

void ManagerDashboardApp::applyTheme(ThemeMode mode)
{
    // Cross-fade: a snapshot of the old look fades out over the restyled window. Nothing is
    // rebuilt, so the navigation stack and every screen keep their state.
    QWidget *area = centralWidget();
    if (area->isVisible() && area->width() > 0)
        ThemeFade::over(area, themeAnimationMs);
    Theme::apply(mode);
}

namespace {

constexpr std::chrono::milliseconds deferredLoadDelay{300};

QCoro::Task<> restoreSessionAndShow(std::unique_ptr<ManagerDashboardApp> *root)
{
    // The credential store answers from other processes. Meanwhile the window is put together,
    // from the event loop behind the store's first request; it is shown once the session is known
    // (its home page starts its work when shown).
    struct Pending
    {
        std::unique_ptr<ManagerDashboardApp> window;
        // The window's first frame, readied beside it: its buffer outlives the writes.
        QFuture<void> firstFrame;
        bool taken = false;
        ~Pending() { firstFrame.waitForFinished(); }
    };
    auto pending = std::make_shared<Pending>();
    auto restoring = AuthService::loadToken();
    QMetaObject::invokeMethod(
        qApp,
        [pending] {
            if (pending->taken)
                return;
            pending->window = std::make_unique<ManagerDashboardApp>();
            pending->window->ensurePolished();
            if (QLayout *layout = pending->window->layout())
                layout->activate();
        },
        Qt::QueuedConnection);
    // Then its first frame, which would otherwise be readied between showing and painting.
    QMetaObject::invokeMethod(
        qApp,
        [pending] {
            if (!pending->taken && pending->window)
                pending->firstFrame = FirstFrame::prepare(pending->window.get());
        },
        Qt::QueuedConnection);
    // Then, while a slow store (the Secret Service, whose first read sets up a session of its
    // own) still reads, the likely first screen. A store that answered at once (Credential
    // Manager) may have found a session: the login screen would be built for nothing.
    QMetaObject::invokeMethod(
        qApp,
        [pending] {
            if (pending->taken || !pending->window || secureStore().hasAnswered())
                return;
            if (InitialScreenSelector *selector = pending->window->initialScreenSelector())
                selector->prepareLoginScreen();
        },
        Qt::QueuedConnection);
    co_await restoring;
    pending->taken = true;
    co_await pending->firstFrame;
    *root = pending->window ? std::move(pending->window) : std::make_unique<ManagerDashboardApp>();
    if (InitialScreenSelector *selector = (*root)->initialScreenSelector())
        selector->start();
    (*root)->show();
    // The parts the first screen does not need load once it is up, before the user can ask for
    // them; a request made sooner loads them itself.
    QTimer::singleShot(deferredLoadDelay, qApp, [] { (void)DeferredLibrary::preload(); });
}

} // namespace

void startConsole(std::unique_ptr<ManagerDashboardApp> &root)
{
    (void)restoreSessionAndShow(&root);
    // The credential store answers from another process; meanwhile the style is built, which the
    // root would otherwise build after the answer.
    Theme::apply(themeNotifier().value());
}
