// Start-up: toolkit, environment file, session restore, then the application root.
#include "app.h"
#include "core/console.h"
#include "core/console_log.h"
#include "core/env_file.h"
#include "core/platform.h"

#include <QApplication>
#include <QLocale>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORNEX Dashboard"));
    QApplication::setApplicationVersion(QStringLiteral(VORNEX_PRODUCT_VERSION));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Where there is no console (Windows), the lines go to a log file as well.
    if (const QString logFolder = Platform::logFolder(); !logFolder.isEmpty())
        ConsoleLog::enable(logFolder);

    try {
        Env::load(Env::defaultPath());
    } catch (const Env::LoadError &e) {
        const QString line = QStringLiteral("❌ Could not load environment file: ") + e.message();
        consoleLine(line);
        Platform::showStartupError(line);
        return 1;
    }

    std::unique_ptr<ManagerDashboardApp> root;
    startConsole(root);
    const int code = QApplication::exec();
    root.reset();
    return code;
}
