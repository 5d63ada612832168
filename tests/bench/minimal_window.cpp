// Baseline for the start-up probe: a minimal Qt Widgets window that quits after its first paint.
#include <QApplication>
#include <QLabel>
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
        if (event->type() == QEvent::Paint && watched->inherits("QLabel"))
            reportAndQuit();
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstPaintQuit quitter;
    app.installEventFilter(&quitter);
    QLabel label(QStringLiteral("Hello"));
    label.resize(1040, 760);
    label.show();
    return QApplication::exec();
}
