#pragma once

#include "core/json.h"

#include <QAbstractScrollArea>

#include <map>
#include <memory>
#include <vector>

// A scrolling column of feedback cards that stays light for any number of entries: real card
// widgets (so that screen readers see their texts and buttons) exist only for the entries in and
// near the viewport; the others are only a height, estimated until their card has been measured.
class FeedbackCardList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int sideMargin = 12;
    static constexpr int gap = 12;

    // A place in the list: an entry and where its top stands in the viewport.
    struct ScrollPlace
    {
        int index = 0;
        qint64 top = 0;
    };

    explicit FeedbackCardList(QWidget *parent = nullptr);

    // Shows entries (a list of feedback entry objects) from the top, or scrolled so that the entry
    // of place stands where the place says.
    void setEntries(std::shared_ptr<const Json> entries);
    void setEntries(std::shared_ptr<const Json> entries, ScrollPlace place);
    void clear();
    const Json &entry(int index) const;
    int entryCount() const;

    // Room kept free under the last card (for a sheet drawn over the list).
    void setBottomInset(int pixels);
    // The widget that shows entry index, or nullptr while it is not built.
    QWidget *itemWidget(int index) const;
    // Entry indices that have a widget, in order.
    std::vector<int> builtIndices() const;
    // Scrolls so that entry index is fully in view.
    void ensureIndexVisible(int index);
    // The entry at the top of the viewport, or entry index, with where it stands now.
    ScrollPlace topPlace();
    ScrollPlace placeOf(int index);

Q_SIGNALS:
    void orderDetailsRequested(int index);
    void winBackRequested(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    void scrollTo(ScrollPlace place);
    int heightOf(int index) const;
    void recomputeOffsets();
    int indexAtY(qint64 y) const;
    void updateScrollRange();
    void layoutItems();
    QWidget *acquire(int index);
    void release(int index, QWidget *widget);
    void followFocus(QWidget *focused);

    std::shared_ptr<const Json> m_entries;
    std::vector<int> m_measured; // 0 while the entry's widget has not been measured
    std::vector<qint64> m_offsets; // top of each entry; one more for the end
    bool m_offsetsDirty = true;
    qint64 m_measuredSum = 0;
    qint64 m_measuredCount = 0;
    int m_estimate = 230;
    int m_itemWidth = 0;
    int m_bottomInset = 0;
    bool m_inLayout = false;
    std::map<int, QWidget *> m_built;
    std::vector<QWidget *> m_spareCards;
    std::vector<QWidget *> m_spareRows;
};
