// Start-up probe: the console's own start-up path (environment file, session restore, root
// window) that quits as soon as the login screen has painted. Timed from outside.
#include "app.h"
#include "core/env_file.h"
#include "screens/login_screen.h"
#include "services/auth_service.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

// Prints the milliseconds from the launch stamp the caller passed (VORNEX_LAUNCH_NS, wall clock
// in nanoseconds) to the first paint, then quits.
void reportAndQuit()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const qint64 launched = qEnvironmentVariable("VORNEX_LAUNCH_NS").toLongLong();
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    std::printf("%.1f\n", double(now - launched) / 1e6);
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

class FirstPaintQuit : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->inherits("LoginScreen"))
            reportAndQuit();
        return false;
    }
};

QCoro::Task<> show(std::unique_ptr<ManagerDashboardApp> *root)
{
    co_await AuthService::loadToken();
    *root = std::make_unique<ManagerDashboardApp>();
    (*root)->show();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstPaintQuit quitter;
    app.installEventFilter(&quitter);
    Env::load(Env::defaultPath());
    std::unique_ptr<ManagerDashboardApp> root;
    (void)show(&root);
    return QApplication::exec();
}
