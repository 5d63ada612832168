#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

// Material Icons glyphs by ligature name ("feedback", "qr_code", ...).
namespace Icons {

QFont font(int pixelSize);
QPixmap pixmap(const QString &name, const QColor &color, int pixelSize, qreal devicePixelRatio = 2.0);
QIcon icon(const QString &name, const QColor &color, int pixelSize = 24);

} // namespace Icons
