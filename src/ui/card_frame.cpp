/*
 * Paints a rounded card over a dark copy of itself shifted slightly down, for CardFrame and for
 * other widgets.
 */
#include "ui/card_frame.h"

#include "ui/theme.h"

#include <QPainter>

void paintCardFrame(QPainter &painter, const QWidget *widget, const QColor &fill, qreal radius)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The margin at the bottom holds the shadow, which is drawn 1.5 px lower and would otherwise
    // be clipped.
    const QRectF r = QRectF(widget->rect()).adjusted(1, 0, -1, -2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, Theme::isDark(widget) ? 90 : 30));
    painter.drawRoundedRect(r.translated(0, 1.5), radius, radius);
    painter.setBrush(fill);
    painter.drawRoundedRect(r, radius, radius);
}

CardFrame::CardFrame(QWidget *parent)
    : QFrame(parent)
{ }

void CardFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCardFrame(p, this, palette().color(QPalette::Base), 10);
}
