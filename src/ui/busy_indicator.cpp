/*
 * Draws a turning arc whose angle is advanced by a timer. The timer runs only between the show and
 * hide events, so a hidden indicator costs no repaints. Showing ties that visibility to a scope:
 * its constructor shows the indicator, its destructor hides it.
 */
#include "ui/busy_indicator.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

BusyIndicator::BusyIndicator(QWidget *parent, int diameter, qreal strokeWidth)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_stroke(strokeWidth)
{
    setObjectName(QStringLiteral("busyIndicator"));
    setAccessibleName(tr("Loading"));
    setFixedSize(diameter, diameter);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Steps of 8 degrees make 45 ticks a turn, about 0.72 s at 16 ms each.
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Half the pen lies outside the arc's path, and one more pixel leaves room for the smoothed
    // edge: a stroke of 4 gives 3.
    const qreal inset = m_stroke / 2 + 1;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // The arc breathes between a quarter and three quarters of the circle while it turns.
    const int phase = (m_angle * 2) % 360;
    // Angle 0 gives 90 degrees, 45 gives 180, 90 gives the full 270, and 135 is back at 180, so
    // there are two breaths a turn.
    const int span = 90 + (phase < 180 ? phase : 360 - phase);
    // drawArc counts in sixteenths of a degree and anticlockwise, so the minus makes the arc turn
    // clockwise.
    p.drawArc(r, -m_angle * 16, span * 16);
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

BusyIndicator *BusyIndicator::besideCaption(QLabel *caption, QBoxLayout *into, const QString &accessibleName)
{
    auto *indicator = new BusyIndicator(caption->parentWidget(), 14, 2);
    indicator->setAccessibleName(accessibleName);
    indicator->hide();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(caption);
    row->addWidget(indicator, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the indicator stays right beside the caption.
    row->addStretch(1);
    into->addLayout(row);
    return indicator;
}

BusyIndicator::Showing::Showing(BusyIndicator *indicator)
    : m_indicator(indicator)
{
    if (m_indicator)
        m_indicator->show();
}

BusyIndicator::Showing::~Showing()
{
    // The QPointer is null by now if the indicator was deleted during the wait.
    if (m_indicator)
        m_indicator->hide();
}
