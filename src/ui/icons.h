#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The console's own one-colour SVG icons (src/ui/icons/*.svg, compiled in as resources), by name
// ("feedback", "qr_code", ...), tinted to the colour asked for. An unknown name gives a transparent pixmap.
namespace Icons {

// Every icon name the console uses.
QStringList names();
QPixmap pixmap(const QString &name, const QColor &color, int pixelSize, qreal devicePixelRatio = 2.0);
// Rendered when drawn, at the device pixel ratio of the screen it is drawn on.
QIcon icon(const QString &name, const QColor &color, int pixelSize = 24);

} // namespace Icons
