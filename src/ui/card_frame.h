#pragma once

#include <QFrame>

class QPainter;

// Paints a raised card over the whole of widget: a soft shadow under a rounded fill.
void paintCardFrame(QPainter &painter, const QWidget *widget, const QColor &fill, qreal radius);

// A list card: a frame painted as a raised card in the base colour of the palette.
class CardFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CardFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
