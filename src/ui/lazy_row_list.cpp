#include "ui/lazy_row_list.h"

#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace {

// Rows kept bound beyond each edge of the view, so that a small scroll binds nothing.
constexpr qint64 overscanRows = 2;

} // namespace

LazyRowList::LazyRowList(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("lazyRowList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Home, End and the page keys move the list once it has focus, by click or by Tab.
    setFocusPolicy(Qt::StrongFocus);
    // As a QScrollArea: the page's own background, not the base colour of an item view.
    viewport()->setBackgroundRole(QPalette::NoRole);
}

LazyRowList::~LazyRowList()
{
    // The binder may read data of an owner that is already gone: nothing binds from here on.
    m_factory = nullptr;
    m_binder = nullptr;
}

void LazyRowList::setRowDelegate(int rowHeight, RowFactory factory, RowBinder binder)
{
    dropRows();
    m_rowHeight = std::max(1, rowHeight);
    m_factory = std::move(factory);
    m_binder = std::move(binder);
    updateExtent();
    placeContent();
}

void LazyRowList::resetRows(int count)
{
    m_count = std::max(0, count);
    // Every row is bound again; the widgets themselves are reused.
    for (const BoundRow &bound : m_bound)
        m_spare.push_back(bound.row);
    m_bound.clear();
    updateExtent();
    placeContent();
}

void LazyRowList::setHeader(QWidget *header)
{
    if (m_header == header)
        return;
    if (m_header) {
        m_header->hide();
        m_header->deleteLater();
    }
    m_header = header;
    if (header) {
        header->setParent(viewport());
        header->show();
    }
    updateExtent();
    placeContent();
}

void LazyRowList::setContentMargins(const QMargins &margins)
{
    m_margins = margins;
    updateExtent();
    placeContent();
}

void LazyRowList::setSpacing(int spacing)
{
    m_spacing = std::max(0, spacing);
    updateExtent();
    placeContent();
}

QWidget *LazyRowList::rowWidget(int index) const
{
    const auto found = std::lower_bound(
        m_bound.begin(), m_bound.end(), index, [](const BoundRow &bound, int i) { return bound.index < i; });
    return found != m_bound.end() && found->index == index ? found->row : nullptr;
}

bool LazyRowList::viewportEvent(QEvent *event)
{
    // A new width changes the header's height; a header or row that asks for a new size arrives
    // here as a layout request, since the viewport has no layout of its own.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
        updateExtent();
        placeContent();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void LazyRowList::scrollContentsBy(int, int)
{
    placeContent();
}

void LazyRowList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Home || event == QKeySequence::MoveToStartOfDocument) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_End || event == QKeySequence::MoveToEndOfDocument) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

qint64 LazyRowList::rowTop(int index) const
{
    const qint64 rowsTop = m_margins.top() + (m_header ? m_headerHeight + m_spacing : 0);
    return rowsTop + qint64(index) * (m_rowHeight + m_spacing);
}

qint64 LazyRowList::contentHeight() const
{
    qint64 height = m_margins.top() + m_margins.bottom() + (m_header ? m_headerHeight : 0);
    if (m_count > 0)
        height = rowTop(m_count) - m_spacing + m_margins.bottom();
    return height;
}

qint64 LazyRowList::offset() const
{
    return std::min(qint64(verticalScrollBar()->value()) * m_unit, m_maxOffset);
}

void LazyRowList::updateExtent()
{
    const QWidget *view = viewport();
    const int width = std::max(0, view->width() - m_margins.left() - m_margins.right());
    m_headerHeight = 0;
    if (m_header) {
        m_headerHeight
            = m_header->hasHeightForWidth() ? m_header->heightForWidth(width) : m_header->sizeHint().height();
        m_headerHeight = std::max(m_headerHeight, m_header->minimumHeight());
    }
    m_maxOffset = std::max<qint64>(0, contentHeight() - view->height());
    // A scroll bar counts in int: a column beyond its range scrolls in steps of several pixels.
    m_unit = m_maxOffset / std::numeric_limits<int>::max() + 1;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(int(std::max<qint64>(1, view->height() / m_unit)));
    bar->setSingleStep(int(std::max<qint64>(1, (m_rowHeight + m_spacing) / m_unit)));
    bar->setRange(0, int((m_maxOffset + m_unit - 1) / m_unit));
}

void LazyRowList::placeContent()
{
    QWidget *view = viewport();
    const qint64 top = offset();
    const int x = m_margins.left();
    const int width = std::max(0, view->width() - m_margins.left() - m_margins.right());
    if (m_header) {
        // Far above the view it waits just out of sight: its own coordinates stay small.
        const qint64 y = std::max<qint64>(m_margins.top() - top, -qint64(m_headerHeight) - 1);
        m_header->setGeometry(x, int(y), width, m_headerHeight);
    }

    int first = 0;
    int end = 0;
    if (m_count > 0 && m_factory && m_binder) {
        const qint64 pitch = m_rowHeight + m_spacing;
        const qint64 above = std::max<qint64>(0, top - rowTop(0));
        const qint64 below = top + view->height() - rowTop(0);
        end = int(std::clamp<qint64>(below / pitch + 1 + overscanRows, 0, m_count));
        first = int(std::min<qint64>(std::max<qint64>(0, above / pitch - overscanRows), end));
    }

    for (const BoundRow &bound : m_bound) {
        if (bound.index < first || bound.index >= end)
            m_spare.push_back(bound.row);
    }
    std::vector<BoundRow> next;
    next.reserve(std::size_t(end - first));
    bool added = false;
    auto kept = m_bound.begin();
    for (int i = first; i < end; ++i) {
        while (kept != m_bound.end() && kept->index < i)
            ++kept;
        if (kept != m_bound.end() && kept->index == i) {
            next.push_back(*kept);
            continue;
        }
        QWidget *row = nullptr;
        if (m_spare.empty()) {
            row = m_factory(view);
        } else {
            row = m_spare.back();
            m_spare.pop_back();
        }
        m_binder(row, i);
        next.push_back({i, row});
        added = true;
    }
    m_bound.swap(next);

    for (const BoundRow &bound : m_bound) {
        bound.row->setGeometry(x, int(rowTop(bound.index) - top), width, m_rowHeight);
        if (bound.row->isHidden())
            bound.row->show();
    }
    for (QWidget *row : m_spare) {
        if (!row->isHidden())
            row->hide();
    }
    if (added) {
        // Children in row order: screen readers and focus chains read them top to bottom.
        for (const BoundRow &bound : m_bound)
            bound.row->raise();
        if (m_header)
            m_header->lower();
    }
}

void LazyRowList::dropRows()
{
    for (const BoundRow &bound : m_bound)
        delete bound.row;
    for (QWidget *row : m_spare)
        delete row;
    m_bound.clear();
    m_spare.clear();
}
