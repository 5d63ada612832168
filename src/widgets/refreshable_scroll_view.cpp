#include "widgets/refreshable_scroll_view.h"

#include "ui/busy_indicator.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int margin = 16;
// The indicator's band: the indicator with a little space above and below it.
constexpr int bandGap = 8;
constexpr int fullBand = RefreshableScrollView::indicatorSize + 2 * bandGap;

} // namespace

RefreshableScrollView::RefreshableScrollView(RefreshAction onRefresh, QList<QWidget *> children, QWidget *parent)
    : LazyRowList(parent)
    , m_onRefresh(std::move(onRefresh))
    , m_content(new QWidget)
    , m_layout(new QVBoxLayout(m_content))
    , m_indicator(new BusyIndicator(viewport(), indicatorSize, 2.5))
{
    setObjectName(QStringLiteral("refreshableScrollView"));
    setFocusPolicy(Qt::StrongFocus);
    setContentMargins(QMargins(margin, margin, margin, margin));
    setSpacing(12);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    setHeader(m_content);
    m_indicator->setAccessibleName(tr("Refreshing"));
    m_indicator->hide();
    m_pullReset.setSingleShot(true);
    m_pullReset.setInterval(400);
    connect(&m_pullReset, &QTimer::timeout, this, &RefreshableScrollView::resetPull);
    setChildren(std::move(children));
}

void RefreshableScrollView::setChildren(QList<QWidget *> children)
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (QWidget *child : children)
        m_layout->addWidget(child);
}

bool RefreshableScrollView::atTop() const
{
    return verticalScrollBar()->value() == verticalScrollBar()->minimum();
}

void RefreshableScrollView::wheelEvent(QWheelEvent *event)
{
    // Only this list's own scrolling counts: a wheel turned over a nested scrolling view that has
    // reached its top and handed the event on is not a pull of this list.
    for (QWidget *w = viewport()->childAt(event->position().toPoint()); w && w != viewport(); w = w->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea *>(w)) {
            LazyRowList::wheelEvent(event);
            return;
        }
    }
    const int dy = event->pixelDelta().y() != 0 ? event->pixelDelta().y() : event->angleDelta().y() / 3;
    if (dy > 0 && atTop()) {
        addPull(dy);
        event->accept();
        return;
    }
    resetPull();
    LazyRowList::wheelEvent(event);
}

void RefreshableScrollView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        addPull(refreshDistance);
        return;
    }
    LazyRowList::keyPressEvent(event);
}

bool RefreshableScrollView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton && atTop())
            m_dragStartY = int(e->position().y());
        break;
    }
    case QEvent::MouseMove:
        if (m_dragStartY >= 0) {
            const int pulled = int(static_cast<QMouseEvent *>(event)->position().y()) - m_dragStartY;
            m_pull = std::max(0, pulled);
            placeIndicator();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragStartY >= 0) {
            m_dragStartY = -1;
            const int pulled = m_pull;
            m_pull = 0;
            addPull(pulled);
        }
        break;
    default:
        break;
    }
    const bool handled = LazyRowList::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        placeIndicator();
    return handled;
}

void RefreshableScrollView::scrollContentsBy(int dx, int dy)
{
    LazyRowList::scrollContentsBy(dx, dy);
    placeIndicator();
}

void RefreshableScrollView::addPull(int pixels)
{
    if (m_refreshing)
        return;
    m_pull += pixels;
    m_pullReset.start();
    if (m_pull >= refreshDistance) {
        m_pull = 0;
        (void)_refresh();
    }
    placeIndicator();
}

void RefreshableScrollView::resetPull()
{
    m_pull = 0;
    placeIndicator();
}

QCoro::Task<> RefreshableScrollView::_refresh()
{
    m_refreshing = true;
    // F5 far down the list: bring the indicator's band into view.
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    placeIndicator();
    QPointer<RefreshableScrollView> self(this);
    try {
        if (m_onRefresh)
            co_await m_onRefresh();
    } catch (...) {
        // The caller reports its own failures; the indicator must still go away.
    }
    if (!self)
        co_return;
    m_refreshing = false;
    placeIndicator();
}

int RefreshableScrollView::bandHeight() const
{
    if (m_refreshing)
        return fullBand;
    // The band opens with the pull and is whole at the refresh distance.
    return std::min(m_pull, refreshDistance) * fullBand / refreshDistance;
}

void RefreshableScrollView::placeIndicator()
{
    const int band = bandHeight();
    if (band != m_band) {
        m_band = band;
        setContentMargins(QMargins(margin, margin + band, margin, margin));
    }
    m_indicator->setVisible(band > 0);
    // The indicator's bottom stays a gap above the content's top: it slides in with the band.
    const qint64 bottom = margin + band - bandGap - offset();
    m_indicator->setGeometry((viewport()->width() - indicatorSize) / 2,
        int(std::max<qint64>(bottom, -1) - indicatorSize), indicatorSize, indicatorSize);
}
