// Start-up probe: the console's own start-up path (environment file, session restore, root
// window) that quits as soon as the login screen has painted. Timed from outside.
#include "app.h"
#include "core/env_file.h"
#include "first_paint.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstPaintQuit quitter("LoginScreen");
    app.installEventFilter(&quitter);
    Env::load(Env::defaultPath());
    std::unique_ptr<ManagerDashboardApp> root;
    startConsole(root);
    return QApplication::exec();
}
