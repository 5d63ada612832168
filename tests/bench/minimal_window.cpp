// Baseline for the start-up probe: a minimal Qt Widgets window that quits after its first paint.
#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace {

class FirstPaintQuit : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->inherits("QLabel"))
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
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
