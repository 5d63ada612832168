/*
 * Keeps a separate shadow widget beside one edge of another widget and paints it as a gradient. An
 * event filter on the raised widget drives it: moves and resizes go to follow, which computes the
 * geometry, while show, hide and stacking events are mirrored directly. Both widgets share a
 * parent, so the geometries use the same coordinates.
 */
#include "ui/edge_shadow.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

EdgeShadow::EdgeShadow(QWidget *raised, Qt::Edge edge, int reach, int overlap)
    : QWidget(raised->parentWidget())
    , m_raised(raised)
    , m_edge(edge)
    , m_reach(reach)
    , m_overlap(overlap)
{
    // The shadow lies over neighbouring widgets, which must still get their clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    raised->installEventFilter(this);
    // The shadow is a sibling, not a child, so Qt would not delete it along with the raised
    // widget.
    connect(raised, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
    // isHidden rather than isVisible: before the parent is shown nothing is visible, yet the
    // shadow should appear with it.
    setVisible(!raised->isHidden());
    stackUnder(raised);
}

bool EdgeShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_raised) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            follow();
            break;
        case QEvent::Show:
        case QEvent::ShowToParent:
            follow();
            setVisible(!m_raised->isHidden());
            stackUnder(m_raised);
            break;
        // A widget hidden before it was ever shown gets no Hide event, only this one; its shadow
        // would otherwise show up with the parent.
        case QEvent::Hide:
        case QEvent::HideToParent:
            hide();
            break;
        case QEvent::ZOrderChange:
            stackUnder(m_raised);
            break;
        default:
            break;
        }
    }
    // The event is passed on, never consumed, so the raised widget still handles it.
    return QWidget::eventFilter(watched, event);
}

void EdgeShadow::follow()
{
    if (!m_raised)
        return;
    const QRect r = m_raised->geometry();
    const int depth = m_reach + m_overlap;
    switch (m_edge) {
    case Qt::TopEdge:
        setGeometry(r.x(), r.y() - m_reach, r.width(), depth);
        break;
    case Qt::BottomEdge:
        // QRect::bottom() is y + height - 1, hence the 1. With y 10, height 50, reach 12 and
        // overlap 4 the shadow starts at 56 and is 16 deep.
        setGeometry(r.x(), r.bottom() + 1 - m_overlap, r.width(), depth);
        break;
    case Qt::LeftEdge:
        setGeometry(r.x() - m_reach, r.y(), depth, r.height());
        break;
    case Qt::RightEdge:
        setGeometry(r.right() + 1 - m_overlap, r.y(), depth, r.height());
        break;
    }
}

void EdgeShadow::paintEvent(QPaintEvent *)
{
    // From the inner end (under the raised widget) to the outer one.
    QPointF inner, outer;
    switch (m_edge) {
    case Qt::TopEdge:
        inner = QPointF(0, height());
        break;
    case Qt::BottomEdge:
        outer = QPointF(0, height());
        break;
    case Qt::LeftEdge:
        inner = QPointF(width(), 0);
        break;
    case Qt::RightEdge:
        outer = QPointF(width(), 0);
        break;
    }
    const qreal depth = m_reach + m_overlap;
    // The raised widget's edge as a fraction of the depth: overlap 4 and reach 12 give 0.25. A
    // depth of zero would divide by zero.
    const qreal edgeAt = depth > 0 ? m_overlap / depth : 0;
    QLinearGradient fade(inner, outer);
    // With an overlap the shade grows from clear to full at the edge; without one this stop and
    // the next coincide at 0, so both need the full shade.
    fade.setColorAt(0, QColor(0, 0, 0, m_overlap > 0 ? 0 : 90));
    fade.setColorAt(edgeAt, QColor(0, 0, 0, 90));
    fade.setColorAt(edgeAt + (1 - edgeAt) * 0.35, QColor(0, 0, 0, 35));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    QPainter p(this);
    p.fillRect(rect(), fade);
}
