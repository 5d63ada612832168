#pragma once

#include "core/json.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>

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
    // How far a pull past the top goes before the list asks to be fetched again.
    static constexpr int refreshDistance = 80;

    // A place in the list: an entry and where its top stands in the viewport.
    struct ScrollPlace
    {
        int index = 0;
        qint64 top = 0;
    };

    explicit FeedbackCardList(QWidget *parent = nullptr);
    ~FeedbackCardList() override;

    // Shows entries (a list of feedback entry objects) from the top, or scrolled so that the entry
    // of place stands where the place says.
    void setEntries(std::shared_ptr<const Json> entries);
    void setEntries(std::shared_ptr<const Json> entries, ScrollPlace place);
    // The same, showing only the entries of shown (indices in list order; null: every entry). A
    // place on an entry left out stands on the next one shown.
    void setEntries(
        std::shared_ptr<const Json> entries, ScrollPlace place, std::shared_ptr<const std::vector<int>> shown);
    // Shows only these entries (null: every entry), from the top. Cards already measured keep
    // their heights; cards are still built only as they scroll in.
    void setShown(std::shared_ptr<const std::vector<int>> shown);
    void clear();
    const Json &entry(int index) const;
    int entryCount() const;
    // How many entries are shown, and which, in list order.
    int shownCount() const;
    std::vector<int> shownIndices() const;

    // Room kept free under the last card (for a sheet drawn over the list).
    void setBottomInset(int pixels);
    // Every index below is an entry's index in the list, shown or not.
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
    // The list was pulled down past its top (wheel or touchpad) far enough to be fetched again.
    void refreshRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Rows are the entries shown, counted from 0 at the top.
    int entryAt(int row) const;
    // The row of entry index, or -1 when it is not shown.
    int rowOf(int index) const;
    void scrollTo(ScrollPlace place);
    int heightOf(int row) const;
    void recomputeOffsets();
    int rowAtY(qint64 y) const;
    void updateScrollRange();
    void layoutItems();
    QWidget *acquire(int position);
    void release(int row, QWidget *widget);
    void followFocus(QWidget *focused);

    std::shared_ptr<const Json> m_entries;
    std::shared_ptr<const std::vector<int>> m_shown; // null: every entry
    std::vector<int> m_measured; // by entry; 0 while the entry's widget has not been measured
    std::vector<qint64> m_offsets; // top of each row; one more for the end
    bool m_offsetsDirty = true;
    qint64 m_measuredSum = 0;
    qint64 m_measuredCount = 0;
    int m_estimate = 230;
    int m_itemWidth = 0;
    int m_bottomInset = 0;
    bool m_inLayout = false;
    int m_pull = 0;
    QElapsedTimer m_sincePull;
    std::map<int, QWidget *> m_built; // by row
    std::vector<QWidget *> m_spareCards;
    std::vector<QWidget *> m_spareRows;
};
