#pragma once

#include "core/json.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStackedWidget;
class OrderDetailsSheet;

// A scrolling column of feedback cards that stays light for any number of entries: real card
// widgets (so that screen readers see their texts and buttons) exist only for the entries in and
// near the viewport; the others are only a height, estimated until their card has been measured.
class FeedbackCardList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int sideMargin = 12;
    static constexpr int gap = 12;

    explicit FeedbackCardList(QWidget *parent = nullptr);

    // Shows entries (a list of feedback entry objects) from the top.
    void setEntries(std::shared_ptr<const Json> entries);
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

Q_SIGNALS:
    void orderDetailsRequested(int index);
    void winBackRequested(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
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

// The guests' feedback as cards, with each order's details in a sheet and the win-back dialog.
class FeedbackListScreen : public QWidget
{
    Q_OBJECT
public:
    explicit FeedbackListScreen(QWidget *parent = nullptr);

    // The order details shown in the sheet, if any.
    const std::optional<Json> &heldOrder() const { return m_order; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> _loadFeedback();
    QCoro::Task<> _showOrderDetails(QString tableNumber, QString feedbackTime);
    void _closeOrderDetails();
    void _openWinBackDialog(const Json &entry);

    void setHeldOrder(std::optional<Json> order);
    void onOrderDetailsPressed(int index);
    void placeSheet();
    void setUnderlyingEnabled(bool enabled);

    std::optional<Json> m_order;
    quint64 m_listGeneration = 0;
    bool m_started = false;

    QWidget *m_appBar;
    QWidget *m_body;
    QStackedWidget *m_listArea;
    QWidget *m_busyPage;
    QWidget *m_errorPage;
    QLabel *m_errorText;
    QWidget *m_emptyPage;
    FeedbackCardList *m_list;
    OrderDetailsSheet *m_sheet;
    QPointer<QWidget> m_dialog;
};
