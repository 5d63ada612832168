/*
 * Draws one-colour SVG resources in a requested colour and keeps the results in Qt's global pixmap
 * cache. An icon holds an engine that remembers name and colour and renders nothing until QIcon
 * asks; the engine then goes through the same pixmap() function that callers can use directly.
 * Plain tinted pixmaps are therefore shared between both routes, while the disabled and selected
 * looks are derived from them afterwards.
 */
#include "ui/icons.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace Icons {

namespace {

QString resourcePath(const QString &name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

// Renders at the pixel size asked for, so that icons are crisp at any device pixel ratio.
class TintedIconEngine final : public QIconEngine
{
public:
    TintedIconEngine(const QString &name, const QColor &color, int pixelSize)
        : m_name(name)
        , m_color(color)
        , m_pixelSize(pixelSize)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The ratio comes from the device being painted on, so one icon can serve screens of
        // different ratios; a painter without a device counts as ratio 1.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, render(qMin(rect.width(), rect.height()), dpr, mode));
    }

    // QIcon asks for device pixels (the logical size times the screen's ratio) and sets the ratio itself.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        return render(qMin(size.width(), size.height()), 1.0, mode);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Icons are square, so the shorter side decides: a request for 32 by 20 gives 20 by 20.
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    // The nominal size is merely reported here; rendering goes by the size asked for.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_pixelSize, m_pixelSize)}; }
    QString key() const override { return QStringLiteral("VornexTintedIcon"); }
    QIconEngine *clone() const override { return new TintedIconEngine(m_name, m_color, m_pixelSize); }

private:
    QPixmap render(int side, qreal dpr, QIcon::Mode mode) const
    {
        QPixmap pm = Icons::pixmap(m_name, m_color, side, dpr);
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            // The style greys or highlights it, as it does for any other icon.
            QStyleOption option;
            // This variant is not put in the cache by this code, so it is generated again on each
            // call and follows the application's current palette.
            option.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        return pm;
    }

    QString m_name;
    QColor m_color;
    int m_pixelSize;
};

} // namespace

// The lookup in pixmap() goes by the resource file and does not consult this list, so a new icon
// needs both its file and an entry here.
QStringList names()
{
    return {
        QStringLiteral("account_balance_wallet"),
        QStringLiteral("analytics"),
        QStringLiteral("arrow_back"),
        QStringLiteral("close"),
        QStringLiteral("dark_mode"),
        QStringLiteral("download"),
        QStringLiteral("error"),
        QStringLiteral("feedback"),
        QStringLiteral("help_outline"),
        QStringLiteral("logout"),
        QStringLiteral("loyalty"),
        QStringLiteral("menu"),
        QStringLiteral("person"),
        QStringLiteral("person_add"),
        QStringLiteral("photo_camera"),
        QStringLiteral("photo_library"),
        QStringLiteral("qr_code"),
        QStringLiteral("restaurant"),
        QStringLiteral("save"),
        QStringLiteral("share"),
        QStringLiteral("sms"),
        QStringLiteral("timer"),
    };
}

QPixmap pixmap(const QString &name, const QColor &color, int pixelSize, qreal devicePixelRatio)
{
    if (pixelSize <= 0 || devicePixelRatio <= 0)
        return {};
    // Everything that changes the pixels is part of the key; the colour goes in with its alpha.
    const QString key = QStringLiteral("vornex-icon/%1/%2/%3/%4")
                            .arg(name, QString::number(color.rgba(), 16), QString::number(pixelSize),
                                QString::number(devicePixelRatio));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    // Sized in device pixels: 24 at a ratio of 1.5 makes an image of 36 by 36.
    QImage image(QSize(pixelSize, pixelSize) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QString path = resourcePath(name);
    if (QFile::exists(path)) {
        QSvgRenderer renderer(path);
        QPainter p(&image);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(image.size())));
        // Keeps the shape's coverage and replaces its colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // A half-covered edge pixel stays half covered, now in the new colour.
        p.fillRect(image.rect(), color);
    } else {
#ifndef QT_NO_DEBUG
        qWarning("Icons: no icon named %s", qPrintable(name));
#endif
    }
    QPixmap pm = QPixmap::fromImage(image);
    // Set after painting, so that the drawing above works in image pixels; from here on the
    // 36-pixel image measures 24 again.
    pm.setDevicePixelRatio(devicePixelRatio);
    // The empty pixmap of an unknown name is cached too, so its warning is not repeated while the
    // entry lasts.
    QPixmapCache::insert(key, pm);
    return pm;
}

QIcon icon(const QString &name, const QColor &color, int pixelSize)
{
    // QIcon takes ownership of the engine.
    return QIcon(new TintedIconEngine(name, color, pixelSize));
}

} // namespace Icons
