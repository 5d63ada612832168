// Baseline for the start-up probe: a minimal Qt Widgets window that quits after its first paint.
#include "first_paint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstPaintQuit quitter("QLabel");
    app.installEventFilter(&quitter);
    QLabel label(QStringLiteral("Hello"));
    label.resize(1040, 760);
    label.show();
    return QApplication::exec();
}
