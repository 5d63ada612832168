#pragma once

#include "core/feedback_alerts.h"
#include "core/json.h"
#include "screens/feedback/feedback_card_list.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class FeedbackFilterBar;
class OrderDetailsSheet;
class QLabel;
class QTimer;
class QToolButton;

namespace FeedbackSearch {
struct Index;
}
class QStackedWidget;

// The guests' feedback as cards, with each order's details in a sheet and the win-back dialog.
class FeedbackListScreen : public QWidget
{
    Q_OBJECT
public:
    explicit FeedbackListScreen(QWidget *parent = nullptr);
    ~FeedbackListScreen() override;

    // The order details shown in the sheet, if any.
    const std::optional<Json> &heldOrder() const { return m_order; }
    // Indices into the loaded list, in list order, of the entries that the search and filters
    // show (every entry when nothing narrows the list); none while no list is shown.
    std::vector<int> shownEntryIndices() const;
    // The list last loaded, or nullptr while none is (during a reload, after a failure).
    const Json *loadedEntries() const { return m_entries.get(); }
    // Scrolls the card of the entry with this identity into view and outlines it for a moment,
    // once the list has loaded.
    void revealEntry(FeedbackAlerts::Identity identity);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> _loadFeedback();
    // openedEntry: the entry whose card asked, kept in place while the list reloads.
    QCoro::Task<> _showOrderDetails(QString tableNumber, QString feedbackTime, Json openedEntry);
    void _closeOrderDetails();
    void _openWinBackDialog(const Json &entry);

    void setHeldOrder(std::optional<Json> order);
    void onOrderDetailsPressed(int index);
    // Where the reader is, taken before the list is fetched again and restored on its answer.
    void keepPlace();
    FeedbackCardList::ScrollPlace placeIn(const Json &list) const;
    void revealPending();
    // Search and filters: the search texts are prepared once per load, off this thread, and the
    // list is narrowed again on each change of the filter bar.
    QCoro::Task<> _prepareSearch(std::shared_ptr<const Json> entries);
    QCoro::Task<> _refilter();
    void showFiltered(std::shared_ptr<const std::vector<int>> shown);
    void refresh();
    // "Export CSV": the shown entries to a file in Downloads, built off this thread.
    QCoro::Task<> _exportCsv();
    void updateExportButton();

    // An entry and where its card stood, to find it again in a newer answer.
    struct KeptPlace
    {
        Json entry;
        FeedbackCardList::ScrollPlace place;
    };

    std::optional<Json> m_order;
    std::optional<Json> m_openedEntry;
    std::optional<KeptPlace> m_keptPlace;
    std::optional<FeedbackAlerts::Identity> m_reveal;
    quint64 m_listGeneration = 0;
    bool m_started = false;
    std::shared_ptr<const Json> m_entries;
    std::shared_ptr<const FeedbackSearch::Index> m_searchIndex;
    FeedbackCardList::ScrollPlace m_pendingPlace;
    quint64 m_filterGeneration = 0;

    QWidget *m_appBar;
    QWidget *m_body;
    QStackedWidget *m_listArea;
    QWidget *m_busyPage;
    QWidget *m_errorPage;
    QLabel *m_errorText;
    QWidget *m_emptyPage;
    FeedbackCardList *m_list;
    FeedbackFilterBar *m_filterBar;
    QWidget *m_noMatchPage;
    QTimer *m_refilterTimer;
    OrderDetailsSheet *m_sheet;
    QPointer<QWidget> m_dialog;
    QToolButton *m_exportButton;
    bool m_exporting = false;
};
