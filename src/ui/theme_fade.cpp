/*
 * Covers a widget with a picture of its present look and fades that picture away, so over() must
 * run before the look changes. Each animation step stores an opacity and asks for a repaint; the
 * end of the animation deletes the overlay.
 */
#include "ui/theme_fade.h"

#include <QPaintEvent>
#include <QPainter>

ThemeFade *ThemeFade::over(QWidget *area, int durationMs)
{
    return new ThemeFade(area, area->grab(), durationMs);
}

ThemeFade::ThemeFade(QWidget *area, QPixmap snapshot, int durationMs)
    : QWidget(area)
    , m_snapshot(std::move(snapshot))
{
    setObjectName(QStringLiteral("themeFade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(area->rect());
    m_fade.setDuration(durationMs);
    m_fade.setStartValue(1.0);
    m_fade.setEndValue(0.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
    connect(&m_fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
    show();
    raise();
    m_fade.start();
}

void ThemeFade::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    // Only the part that needs painting: a snapshot pixel per widget pixel.
    const QRect area = event->rect();
    // The source rectangle is in device pixels: at ratio 2, a 30 by 40 area at (10, 20) reads 60
    // by 80 from (20, 40).
    painter.drawPixmap(area, m_snapshot, QRectF(QPointF(area.topLeft()) * m_snapshot.devicePixelRatio(),
                                             QSizeF(area.size()) * m_snapshot.devicePixelRatio()));
}
