#include "core/console.h"

#include <QDebug>

void consoleLine(const QString &line)
{
    qInfo().noquote() << line;
}
