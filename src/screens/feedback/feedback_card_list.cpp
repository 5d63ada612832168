/*
 * Keeps a long list scrollable by building widgets just for the rows near the viewport and placing
 * them by hand from the scroll value. layoutItems is the centre: new entries, a new selection,
 * resizes and scrolling lead to it, and it acquires widgets, measures them, corrects the offsets
 * and releases those out of range for reuse. An entry index counts in m_entries, a row counts the
 * shown entries; m_measured goes by entry, m_offsets and m_built by row. Code that changes heights
 * or the selection must mark m_offsetsDirty or recompute before offsets are read again.
 */
#include "screens/feedback/feedback_card_list.h"

#include "core/feedback_format.h"
#include "core/worker_thread.h"
#include "screens/feedback/feedback_card.h"
#include "screens/feedback/unshown_entry_row.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <numeric>

using FeedbackFormat::CardData;

namespace {

// Applies to cards and to unshown rows separately, so at most eight hidden widgets wait for reuse.
constexpr std::size_t spareLimit = 4;

int entryIndexOf(const QWidget *item)
{
    if (const auto *card = qobject_cast<const FeedbackCard *>(item))
        return card->index();
    if (const auto *row = qobject_cast<const UnshownEntryRow *>(item))
        return row->index();
    return -1;
}

} // namespace

FeedbackCardList::FeedbackCardList(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("feedbackCardList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Window);
    verticalScrollBar()->setSingleStep(48);
    // Tabbing onto a card half out of view brings it in, which builds the cards beyond it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
}

FeedbackCardList::~FeedbackCardList()
{
    WorkerThread::releaseAside(std::move(m_entries));
    WorkerThread::releaseAside(std::move(m_shown));
}

void FeedbackCardList::setEntries(std::shared_ptr<const Json> entries)
{
    setEntries(std::move(entries), ScrollPlace{});
}

void FeedbackCardList::setEntries(std::shared_ptr<const Json> entries, ScrollPlace place)
{
    setEntries(std::move(entries), place, nullptr);
}

void FeedbackCardList::setEntries(
    std::shared_ptr<const Json> entries, ScrollPlace place, std::shared_ptr<const std::vector<int>> shown)
{
    // clear comes first because it puts away the widgets bound to the old entries and resets the
    // heights; m_measured then gets a zero per entry, including those that shown leaves out, since
    // setShown may bring them in later.
    clear();
    m_entries = std::move(entries);
    m_shown = std::move(shown);
    const int n = entryCount();
    m_measured.assign(std::size_t(n), 0);
    m_offsetsDirty = true;
    verticalScrollBar()->setValue(0);
    layoutItems();
    // The default place means the very top and needs no scrolling; passing it on would put the
    // first card's top edge at the viewport's and hide the 12 px gap.
    if (place.index > 0 || place.top != 0)
        scrollTo(place);
}

void FeedbackCardList::setShown(std::shared_ptr<const std::vector<int>> shown)
{
    // m_built goes by row, and the same row may stand for another entry under the new selection,
    // so the widgets are put away and bound afresh.
    for (auto &[row, widget] : m_built)
        release(row, widget);
    m_built.clear();
    m_shown = std::move(shown);
    m_offsetsDirty = true;
    verticalScrollBar()->setValue(0);
    layoutItems();
}

int FeedbackCardList::shownCount() const
{
    return m_shown ? int(m_shown->size()) : entryCount();
}

std::vector<int> FeedbackCardList::shownIndices() const
{
    if (m_shown)
        return *m_shown;
    std::vector<int> all(static_cast<std::size_t>(entryCount()));
    std::iota(all.begin(), all.end(), 0);
    return all;
}

int FeedbackCardList::entryAt(int row) const
{
    return m_shown ? (*m_shown)[std::size_t(row)] : row;
}

int FeedbackCardList::rowOf(int index) const
{
    if (!m_shown)
        return index >= 0 && index < entryCount() ? index : -1;
    // The binary search relies on m_shown being ascending. With {2, 5, 9}, entry 5 gives row 1,
    // while 6 lands on 9, differs and gives -1.
    const auto it = std::lower_bound(m_shown->begin(), m_shown->end(), index);
    return it != m_shown->end() && *it == index ? int(it - m_shown->begin()) : -1;
}

FeedbackCardList::ScrollPlace FeedbackCardList::topPlace()
{
    if (shownCount() == 0)
        return {};
    if (m_offsetsDirty)
        recomputeOffsets();
    return placeOf(entryAt(rowAtY(verticalScrollBar()->value())));
}

FeedbackCardList::ScrollPlace FeedbackCardList::placeOf(int index)
{
    const int row = rowOf(index);
    if (row < 0)
        return {};
    if (m_offsetsDirty)
        recomputeOffsets();
    // For row tops 12 and 254 and a scroll value of 300, row 1 is at the top and its place is 254
    // - 300 = -46; scrollTo turns that back into 254 + 46 = 300.
    return {index, m_offsets[std::size_t(row)] - verticalScrollBar()->value()};
}

void FeedbackCardList::scrollTo(ScrollPlace place)
{
    const int rows = shownCount();
    if (place.index < 0 || place.index >= entryCount() || rows == 0)
        return;
    int row = place.index;
    // An entry left out gives way to the next one shown: with {2, 5, 9}, entry 6 leads to row 2,
    // and an entry past 9 is held at the last row, 2.
    if (m_shown)
        row = std::min(int(std::lower_bound(m_shown->begin(), m_shown->end(), place.index) - m_shown->begin()), rows - 1);
    // Cards measured on the way replace estimates above the entry and move it: aim again.
    for (int pass = 0; pass < 6; ++pass) {
        if (m_offsetsDirty)
            recomputeOffsets();
        updateScrollRange();
        QScrollBar *bar = verticalScrollBar();
        const qint64 wanted
            = std::clamp<qint64>(m_offsets[std::size_t(row)] - place.top, bar->minimum(), bar->maximum());
        if (bar->value() == wanted)
            return;
        // A changed value runs layoutItems through scrollContentsBy, which may measure cards and
        // shift the offsets; the next pass compares against those.
        bar->setValue(int(wanted));
    }
}

void FeedbackCardList::clear()
{
    for (auto &[index, widget] : m_built)
        release(index, widget);
    m_built.clear();
    WorkerThread::releaseAside(std::move(m_entries));
    WorkerThread::releaseAside(std::move(m_shown));
    m_measured.clear();
    m_offsets.clear();
    m_offsetsDirty = true;
    m_measuredSum = 0;
    m_measuredCount = 0;
    m_estimate = 230;
    updateScrollRange();
}

const Json &FeedbackCardList::entry(int index) const
{
    return (*m_entries)[std::size_t(index)];
}

int FeedbackCardList::entryCount() const
{
    return m_entries && m_entries->is_array() ? int(m_entries->size()) : 0;
}

void FeedbackCardList::setBottomInset(int pixels)
{
    if (pixels == m_bottomInset)
        return;
    m_bottomInset = pixels;
    layoutItems();
}

QWidget *FeedbackCardList::itemWidget(int index) const
{
    const auto it = m_built.find(rowOf(index));
    return it == m_built.end() ? nullptr : it->second;
}

std::vector<int> FeedbackCardList::builtIndices() const
{
    std::vector<int> indices;
    for (const auto &[row, widget] : m_built)
        indices.push_back(entryAt(row));
    return indices;
}

void FeedbackCardList::ensureIndexVisible(int index)
{
    const int row = rowOf(index);
    if (row < 0)
        return;
    // Twice: the first pass may replace the estimate by the measured height.
    for (int pass = 0; pass < 2; ++pass) {
        if (m_offsetsDirty)
            recomputeOffsets();
        const qint64 top = verticalScrollBar()->value();
        const qint64 itemTop = m_offsets[std::size_t(row)];
        const qint64 itemBottom = itemTop + heightOf(row);
        const int viewHeight = viewport()->height();
        // A card below the view moves up just enough: top 496, height 230 and a view of 600 at 0
        // give min(484, 138) = 138. At a height of 800 it is min(484, 708) = 484, so a card taller
        // than the view shows its start.
        if (itemTop < top)
            verticalScrollBar()->setValue(int(itemTop - gap));
        else if (itemBottom > top + viewHeight)
            verticalScrollBar()->setValue(int(std::min(itemTop - gap, itemBottom + gap - viewHeight)));
        else
            return;
    }
}

void FeedbackCardList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutItems();
}

void FeedbackCardList::scrollContentsBy(int, int)
{
    // Cards are placed from the scroll value; nothing is blitted.
    layoutItems();
}

bool FeedbackCardList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // Setting the scroll range can show or hide the scroll bar and so resize the viewport
        // inside layoutItems, where a nested call would return at once; queuing it lets the new
        // width be applied afterwards.
        if (m_inLayout)
            QMetaObject::invokeMethod(this, &FeedbackCardList::layoutItems, Qt::QueuedConnection);
        else
            layoutItems();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void FeedbackCardList::wheelEvent(QWheelEvent *event)
{
    // Pixel deltas are used as they are; a usual wheel notch of 120 becomes 40, so two notches at
    // the top reach the refreshDistance of 80.
    const int dy = event->pixelDelta().y() != 0 ? event->pixelDelta().y() : event->angleDelta().y() / 3;
    QScrollBar *bar = verticalScrollBar();
    if (dy > 0 && bar->value() == bar->minimum() && shownCount() > 0) {
        // Turns that pause for a moment start a new pull.
        if (!m_sincePull.isValid() || m_sincePull.elapsed() > 400)
            m_pull = 0;
        m_sincePull.start();
        m_pull += dy;
        event->accept();
        if (m_pull >= refreshDistance) {
            m_pull = 0;
            Q_EMIT refreshRequested();
        }
        return;
    }
    m_pull = 0;
    QAbstractScrollArea::wheelEvent(event);
}

int FeedbackCardList::heightOf(int row) const
{
    const int measured = m_measured[std::size_t(entryAt(row))];
    return measured > 0 ? measured : m_estimate;
}

// Three rows of 230 px give tops 12, 254 and 496 and an end of 738, which already includes the gap
// below the last card.
void FeedbackCardList::recomputeOffsets()
{
    const int n = shownCount();
    m_offsets.resize(std::size_t(n) + 1);
    qint64 y = gap;
    for (int i = 0; i < n; ++i) {
        m_offsets[std::size_t(i)] = y;
        y += heightOf(i) + gap;
    }
    m_offsets[std::size_t(n)] = y;
    m_offsetsDirty = false;
}

// Finds the last row whose top is at or above y; it needs fresh offsets. With tops 12, 254 and
// 496, y = 300 gives row 1, y = 5 is clamped to row 0, and a y in a gap belongs to the row above
// it.
int FeedbackCardList::rowAtY(qint64 y) const
{
    const int n = shownCount();
    const auto end = m_offsets.begin() + n;
    const auto it = std::upper_bound(m_offsets.begin(), end, y);
    return std::clamp(int(it - m_offsets.begin()) - 1, 0, std::max(0, n - 1));
}

void FeedbackCardList::updateScrollRange()
{
    const int n = shownCount();
    if (n > 0 && m_offsetsDirty)
        recomputeOffsets();
    const qint64 content = n > 0 ? m_offsets[std::size_t(n)] + m_bottomInset : 0;
    const int viewHeight = viewport()->height();
    const qint64 maximum = std::max<qint64>(0, content - viewHeight);
    // Offsets are 64-bit while the scroll bar takes int, so the range of a very long list is
    // capped here instead of overflowing.
    verticalScrollBar()->setRange(0, int(std::min<qint64>(maximum, std::numeric_limits<int>::max())));
    verticalScrollBar()->setPageStep(std::max(1, viewHeight));
}

void FeedbackCardList::layoutItems()
{
    // Moving the scroll bar below calls back through scrollContentsBy; the flag makes that nested
    // call return, and the loop reads the new value itself.
    if (m_inLayout)
        return;
    const QScopedValueRollback<bool> guard(m_inLayout, true);
    const int n = shownCount();
    if (n == 0) {
        updateScrollRange();
        return;
    }

    const int width = std::max(1, viewport()->width() - 2 * sideMargin);
    if (width != m_itemWidth) {
        // Heights depend on the width: measure again, keeping the entry at the top in place.
        if (m_offsetsDirty)
            recomputeOffsets();
        const qint64 top = verticalScrollBar()->value();
        const int anchor = rowAtY(top);
        const qint64 fraction = top - m_offsets[std::size_t(anchor)];
        // Built widgets are kept, but a zero makes the loop below measure them again at the new
        // width; m_estimate stays as the best guess until then.
        std::fill(m_measured.begin(), m_measured.end(), 0);
        m_measuredSum = 0;
        m_measuredCount = 0;
        m_itemWidth = width;
        recomputeOffsets();
        updateScrollRange();
        verticalScrollBar()->setValue(int(m_offsets[std::size_t(anchor)] + fraction));
    }

    const int viewHeight = viewport()->height();
    const int overscan = std::max(200, viewHeight / 2);
    // Real heights may differ from the estimate and bring further rows into range, so the pass
    // repeats until it measures nothing new, eight times at most.
    for (int pass = 0; pass < 8; ++pass) {
        if (m_offsetsDirty)
            recomputeOffsets();
        updateScrollRange();
        const qint64 top = verticalScrollBar()->value();
        const int anchor = rowAtY(top);
        const qint64 anchorShift = top - m_offsets[std::size_t(anchor)];
        const qint64 from = std::max<qint64>(0, top - overscan);
        const qint64 to = top + viewHeight + overscan;

        std::map<int, QWidget *> keep;
        bool measuredNew = false;
        qint64 y = m_offsets[std::size_t(rowAtY(from))];
        for (int i = rowAtY(from); i < n && y < to; ++i) {
            QWidget *widget = nullptr;
            if (const auto it = m_built.find(i); it != m_built.end()) {
                widget = it->second;
                m_built.erase(it);
            } else {
                widget = acquire(i);
            }
            keep.emplace(i, widget);
            const auto entryIndex = std::size_t(entryAt(i));
            if (m_measured[entryIndex] == 0) {
                widget->ensurePolished();
                int h = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
                if (h <= 0)
                    h = widget->sizeHint().height();
                // At least 1, because 0 in m_measured means not measured yet and would have the
                // entry counted again in the average.
                h = std::max({h, widget->minimumSizeHint().height(), 1});
                m_measured[entryIndex] = h;
                m_measuredSum += h;
                ++m_measuredCount;
                measuredNew = true;
            }
            y += heightOf(i) + gap;
        }
        // What is left in m_built fell out of the range. It is released after the acquiring, so it
        // can be reused from the next pass on.
        for (auto &[index, widget] : m_built)
            release(index, widget);
        m_built = std::move(keep);
        if (!measuredNew)
            break;
        // Entries not built yet are guessed at the average height seen so far.
        m_estimate = int(m_measuredSum / m_measuredCount);
        recomputeOffsets();
        updateScrollRange();
        // Keeps the top row where it was on screen although heights above it may have changed.
        verticalScrollBar()->setValue(int(m_offsets[std::size_t(anchor)] + anchorShift));
    }

    const qint64 top = verticalScrollBar()->value();
    for (auto &[row, widget] : m_built) {
        widget->setGeometry(sideMargin, int(m_offsets[std::size_t(row)] - top), width, heightOf(row));
        widget->show();
    }
}

QWidget *FeedbackCardList::acquire(int position)
{
    const int index = entryAt(position);
    const CardData data = FeedbackFormat::cardData(entry(index));
    if (!data.drawable) {
        UnshownEntryRow *row;
        if (!m_spareRows.empty()) {
            row = static_cast<UnshownEntryRow *>(m_spareRows.back());
            m_spareRows.pop_back();
        } else {
            row = new UnshownEntryRow(viewport());
        }
        row->bind(index);
        return row;
    }
    FeedbackCard *card;
    if (!m_spareCards.empty()) {
        card = static_cast<FeedbackCard *>(m_spareCards.back());
        m_spareCards.pop_back();
    } else {
        card = new FeedbackCard(viewport());
        // Connected once per card, not per bind: the lambda asks the card for its index at the
        // moment of the click, so a reused card reports its present entry.
        connect(card->orderButton(), &QPushButton::clicked, this,
            [this, card] { Q_EMIT orderDetailsRequested(card->index()); });
        connect(card->winBackButton(), &QPushButton::clicked, this,
            [this, card] { Q_EMIT winBackRequested(card->index()); });
    }
    card->bind(index, data);
    return card;
}

void FeedbackCardList::release(int, QWidget *widget)
{
    widget->hide();
    auto &spares = qobject_cast<FeedbackCard *>(widget) ? m_spareCards : m_spareRows;
    if (spares.size() < spareLimit)
        spares.push_back(widget);
    else
        widget->deleteLater();
}

void FeedbackCardList::followFocus(QWidget *focused)
{
    // Only keyboard focus scrolls: a press that focuses a button must not move it away from the
    // pointer before the release.
    if (!focused || !viewport()->isAncestorOf(focused) || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    QWidget *item = focused;
    while (item->parentWidget() != viewport())
        item = item->parentWidget();
    const int index = entryIndexOf(item);
    // A widget put away as a spare keeps its last index, so the widget now built for that entry
    // must be this very one.
    if (index >= 0 && itemWidget(index) == item)
        ensureIndexVisible(index);
}
