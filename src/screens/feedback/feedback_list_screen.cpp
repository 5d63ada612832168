/*
 * Loads the feedback list when first shown, displays it as cards and reloads it whenever the held
 * order changes. _loadFeedback fetches the list into m_entries and starts _prepareSearch, which
 * builds the search index on a worker thread; filter changes then run through a timer to
 * _refilter, and both paths end in showFiltered. Opening or closing an order goes through
 * setHeldOrder, with keepPlace and placeIn carrying the scroll position across the reload. The
 * coroutines can resume after the screen is gone or a newer request has begun, so they check for
 * that before they touch members.
 */
#include "screens/feedback/feedback_list_screen.h"

#include "core/failure_text.h"
#include "core/feedback_format.h"
#include "core/feedback_search.h"
#include "core/worker_thread.h"
#include "screens/feedback/card_highlight.h"
#include "screens/feedback/feedback_card_list.h"
#include "screens/feedback/feedback_csv_export.h"
#include "screens/feedback/feedback_filter_bar.h"
#include "screens/feedback/feedback_labels.h"
#include "screens/feedback/order_details_sheet.h"
#include "screens/feedback/win_back_dialog.h"
#include "services/api_service.h"
#include "services/feedback_watch.h"
#include "ui/app_bar.h"
#include "ui/busy_indicator.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using FeedbackFormat::CardData;
using FeedbackLabels::plainLabel;
using FeedbackLabels::setPlainText;

namespace {

// Adds only the stretch above the content. The caller appends its widgets and then a second
// stretch; without that one the content would sit at the bottom.
QWidget *centredPage(QWidget *parent, const QString &objectName)
{
    auto *page = new QWidget(parent);
    page->setObjectName(objectName);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    layout->addStretch(1);
    return page;
}

} // namespace

FeedbackListScreen::FeedbackListScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("feedbackListScreen"));
    // A button on a card with lightCard set matches both sets of rules; the ones naming
    // #feedbackCard are more specific and win, giving fixed colours instead of palette ones.
    setStyleSheet(QStringLiteral(R"(
QPushButton[role="cardAction"] {
    background: palette(base); color: palette(link); border: 1px solid palette(mid);
    border-radius: 6px; padding: 6px 14px;
}
QPushButton[role="cardAction"]:hover { background: palette(alternate-base); }
#feedbackCard[lightCard="true"] QPushButton[role="cardAction"] {
    background: #FFFFFF; color: #1565C0; border: 1px solid #9E9E9E;
}
#feedbackCard[lightCard="true"] QPushButton[role="cardAction"]:hover { background: #F1F4F8; }
QPushButton[role="winBack"] {
    background: #FF9800; color: #212121; border: none; border-radius: 6px; padding: 7px 14px; font-weight: 600;
}
QPushButton[role="winBack"]:hover { background: #FB8C00; }
QPushButton[role="winBack"]:disabled { background: #FFCC80; }
)"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(tr("Feedback List"), this);
    layout->addWidget(m_appBar);
    m_exportButton = static_cast<AppBar *>(m_appBar)->addTextAction(tr("Export CSV"), QStringLiteral("exportCsvButton"));
    // Set before the tooltip, which reads the shortcut back to show it in the platform's own
    // notation.
    m_exportButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_exportButton->setToolTip(tr("Export the feedback shown to a CSV file in Downloads (%1)")
                                   .arg(m_exportButton->shortcut().toString(QKeySequence::NativeText)));
    // Stays off until updateExportButton finds a loaded list.
    m_exportButton->setEnabled(false);
    connect(m_exportButton, &QToolButton::clicked, this, &FeedbackListScreen::_exportCsv);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("feedbackBody"));
    layout->addWidget(m_body, 1);

    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    // Shown once a list with entries has come; kept through reloads.
    m_filterBar = new FeedbackFilterBar(this, m_body);
    m_filterBar->hide();
    bodyLayout->addWidget(m_filterBar);
    m_listArea = new QStackedWidget(m_body);
    m_listArea->setObjectName(QStringLiteral("feedbackListArea"));
    bodyLayout->addWidget(m_listArea);

    m_busyPage = centredPage(m_listArea, QStringLiteral("feedbackBusyPage"));
    static_cast<QVBoxLayout *>(m_busyPage->layout())->addWidget(new BusyIndicator(m_busyPage), 0, Qt::AlignHCenter);
    static_cast<QVBoxLayout *>(m_busyPage->layout())->addStretch(1);

    m_errorPage = centredPage(m_listArea, QStringLiteral("feedbackErrorPage"));
    auto *errorIcon = new QLabel(m_errorPage);
    errorIcon->setObjectName(QStringLiteral("errorIcon"));
    errorIcon->setAccessibleName(tr("Error"));
    errorIcon->setPixmap(Icons::pixmap(QStringLiteral("error"), QColor(0xE5, 0x39, 0x35), 60));
    errorIcon->setAlignment(Qt::AlignCenter);
    m_errorText = plainLabel(m_errorPage, QStringLiteral("errorText"), 16);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    auto *backToLogin = new QPushButton(tr("Back to Login"), m_errorPage);
    backToLogin->setObjectName(QStringLiteral("backToLoginButton"));
    backToLogin->setAccessibleName(backToLogin->text());
    backToLogin->setProperty("role", QStringLiteral("primary"));
    connect(backToLogin, &QPushButton::clicked, this, [this] {
        if (auto *nav = Navigator::of(this))
            nav->pop();
    });
    auto *errorLayout = static_cast<QVBoxLayout *>(m_errorPage->layout());
    errorLayout->addWidget(errorIcon, 0, Qt::AlignHCenter);
    errorLayout->addWidget(m_errorText);
    errorLayout->addWidget(backToLogin, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);

    m_emptyPage = centredPage(m_listArea, QStringLiteral("feedbackEmptyPage"));
    auto *empty = plainLabel(m_emptyPage, QStringLiteral("emptyLabel"), 16);
    setPlainText(empty, tr("No feedback found."));
    empty->setAlignment(Qt::AlignCenter);
    static_cast<QVBoxLayout *>(m_emptyPage->layout())->addWidget(empty);
    static_cast<QVBoxLayout *>(m_emptyPage->layout())->addStretch(1);

    m_noMatchPage = centredPage(m_listArea, QStringLiteral("feedbackNoMatchPage"));
    auto *noMatch = plainLabel(m_noMatchPage, QStringLiteral("noMatchLabel"), 16);
    setPlainText(noMatch, tr("No feedback matches"));
    noMatch->setAlignment(Qt::AlignCenter);
    auto *clearFilters = new QPushButton(tr("Clear filters"), m_noMatchPage);
    clearFilters->setObjectName(QStringLiteral("clearFiltersButton"));
    clearFilters->setAccessibleName(clearFilters->text());
    // Clearing goes the usual way: the bar emits filterChanged, the timer fires and _refilter
    // brings the full list back.
    connect(clearFilters, &QPushButton::clicked, m_filterBar, &FeedbackFilterBar::clear);
    static_cast<QVBoxLayout *>(m_noMatchPage->layout())->addWidget(noMatch);
    static_cast<QVBoxLayout *>(m_noMatchPage->layout())->addWidget(clearFilters, 0, Qt::AlignHCenter);
    static_cast<QVBoxLayout *>(m_noMatchPage->layout())->addStretch(1);

    m_list = new FeedbackCardList(m_listArea);
    // Pages are switched by pointer, not by number, so their order here does not matter.
    for (QWidget *page : {m_busyPage, m_errorPage, m_emptyPage, m_noMatchPage, static_cast<QWidget *>(m_list)})
        m_listArea->addWidget(page);
    m_listArea->setCurrentWidget(m_busyPage);
    connect(m_list, &FeedbackCardList::orderDetailsRequested, this, &FeedbackListScreen::onOrderDetailsPressed);
    connect(m_list, &FeedbackCardList::winBackRequested, this,
        [this](int index) { _openWinBackDialog(m_list->entry(index)); });

    // A child of the body but not in its layout, so that it can lie over the list. Its size
    // therefore has to be updated by hand, which the event filter below does.
    m_sheet = new OrderDetailsSheet(m_body);
    connect(m_sheet, &OrderDetailsSheet::closeRequested, this, &FeedbackListScreen::_closeOrderDetails);
    connect(m_sheet, &OrderDetailsSheet::heightChanged, m_list, &FeedbackCardList::setBottomInset);
    m_body->installEventFilter(this);

    // Typing waits for a short pause; a chip applies at once.
    m_refilterTimer = new QTimer(this);
    // Starting a running timer begins its wait anew: keys 40 ms apart give one filtering, 60 ms
    // after the last. A chip restarts it with 0, which also takes in text still waiting, since the
    // whole filter is read when the timer fires.
    m_refilterTimer->setSingleShot(true);
    connect(m_refilterTimer, &QTimer::timeout, this, [this] { (void)_refilter(); });
    connect(m_filterBar, &FeedbackFilterBar::filterChanged, this, [this](bool typed) {
        m_refilterTimer->start(typed ? 60 : 0);
    });
    auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, &FeedbackListScreen::refresh);
    connect(m_list, &FeedbackCardList::refreshRequested, this, &FeedbackListScreen::refresh);
}

void FeedbackListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again when the screen is hidden and shown later; only the first one loads.
    if (!m_started) {
        m_started = true;
        if (auto *watch = FeedbackWatch::current())
            watch->listOpened();
        (void)_loadFeedback();
    }
}

bool FeedbackListScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden sheet needs no new layout here, as setHeldOrder sizes it on opening.
    if (watched == m_body && event->type() == QEvent::Resize && !m_sheet->isHidden())
        m_sheet->relayout();
    return QWidget::eventFilter(watched, event);
}

FeedbackListScreen::~FeedbackListScreen()
{
    // Passed on rather than simply dropped with the members, because freeing the parsed form of a
    // long list can take noticeable time.
    WorkerThread::releaseAside(std::move(m_entries));
    WorkerThread::releaseAside(std::move(m_searchIndex));
}

QCoro::Task<> FeedbackListScreen::_loadFeedback()
{
    // Only the latest request's answer is shown.
    const quint64 generation = ++m_listGeneration;
    // Must come before the list is cleared below, since it reads the cards' positions and entries.
    keepPlace();
    m_listArea->setCurrentWidget(m_busyPage);
    // showFiltered takes an empty card list as the sign that a new list has to be set, so the old
    // cards must go now.
    m_list->clear();
    // From here until the answer comes there is no list: export is off and _refilter returns
    // early. Work already running on the old list holds its own reference.
    WorkerThread::releaseAside(std::move(m_entries));
    updateExportButton();
    WorkerThread::releaseAside(std::move(m_searchIndex));
    // The screen may be deleted while the request is under way. The frame of the coroutine
    // outlives it, so this guard is tested after the wait and before any member is read.
    QPointer<QWidget> self(this);
    try {
        Json list = co_await ApiService::getFeedbackList();
        // If a second reload starts while the first waits, the counter moves from 4 to 5; the
        // first answer still carries 4 and is dropped. The guard comes first because the counter
        // is itself a member.
        if (!isMounted(self) || generation != m_listGeneration)
            co_return;
        // An answer that is not an array is treated like an empty list. m_entries stays null, so
        // there is nothing to filter or export.
        if (!list.is_array() || list.empty()) {
            m_filterBar->hide();
            m_listArea->setCurrentWidget(m_emptyPage);
            co_return;
        }
        // Looked up before the list is moved into shared ownership on the next line; showFiltered
        // uses the place when it fills the cards.
        m_pendingPlace = placeIn(list);
        m_entries = std::make_shared<const Json>(std::move(list));
        updateExportButton();
        m_filterBar->show();
        (void)_prepareSearch(m_entries);
        // With a search or filter on, the list waits for the search texts.
        if (!m_filterBar->filter().isActive())
            showFiltered(nullptr);
    } catch (const std::exception &error) {
        // A late failure of an older request must not replace the page of a newer one.
        if (!isMounted(self) || generation != m_listGeneration)
            co_return;
        m_errorText->setText(tr("Error: ") + displayTextOf(error));
        m_errorText->setAccessibleName(m_errorText->text());
        m_filterBar->hide();
        m_listArea->setCurrentWidget(m_errorPage);
    }
}

void FeedbackListScreen::refresh()
{
    // A reload already running is not started again; a failed load is left by going back.
    const QWidget *page = m_listArea->currentWidget();
    // The busy and error pages are left out, so F5 does nothing there.
    if (page == m_list || page == m_noMatchPage || page == m_emptyPage)
        (void)_loadFeedback();
}

QCoro::Task<> FeedbackListScreen::_prepareSearch(std::shared_ptr<const Json> entries)
{
    // The entries parameter is a shared reference of its own, so the worker can go on reading the
    // list even if a reload lets go of m_entries meanwhile.
    QPointer<QWidget> self(this);
    std::shared_ptr<const FeedbackSearch::Index> index;
    try {
        // Named, not a temporary inside co_await: GCC 12 can destroy such a temporary twice.
        auto indexing = WorkerThread::run(
            [entries] { return std::make_shared<const FeedbackSearch::Index>(FeedbackSearch::buildIndex(*entries)); });
        index = co_await indexing;
    } catch (const std::exception &) {
        // Out of memory for the search texts: the list is still shown, unsearched.
    }
    // Compares the pointers, not the contents: after a reload m_entries is null or another object,
    // and an index built from the old list would give wrong positions.
    if (!isMounted(self) || entries != m_entries)
        co_return;
    m_searchIndex = std::move(index);
    if (!m_searchIndex) {
        // The busy page is still up when a filter was on at load time and the list was waiting for
        // this index. With no index to come, the whole list is shown; otherwise it is already on
        // screen.
        if (m_listArea->currentWidget() == m_busyPage)
            showFiltered(nullptr);
        co_return;
    }
    // Covers both a filter that was on before the load and one set while the index was being
    // built, when _refilter had to give up.
    if (m_filterBar->filter().isActive())
        (void)_refilter();
}

QCoro::Task<> FeedbackListScreen::_refilter()
{
    // Only the latest change's result is shown.
    const quint64 generation = ++m_filterGeneration;
    const FeedbackSearch::Filter filter = m_filterBar->filter();
    // Nothing loaded yet: the load applies the filter when its answer comes.
    if (!m_entries)
        co_return;
    // The counter has already moved on, so a match still running for an older filter cannot
    // replace the full list afterwards.
    if (!filter.isActive()) {
        showFiltered(nullptr);
        co_return;
    }
    // The index is still being built or could not be built. In the first case _prepareSearch calls
    // back here when it is done; in the second the list stays as it is.
    if (!m_searchIndex)
        co_return;
    QPointer<QWidget> self(this);
    // Keeps the index alive for the worker, and lets the check below tell whether it is still the
    // current one.
    const std::shared_ptr<const FeedbackSearch::Index> index = m_searchIndex;
    // Read once, so that one pass uses the same day for all entries even across midnight.
    const QDate today = QDate::currentDate();
    std::shared_ptr<const std::vector<int>> shown;
    try {
        auto matching = WorkerThread::run([index, filter, today] {
            return std::make_shared<const std::vector<int>>(FeedbackSearch::matches(*index, filter, today));
        });
        shown = co_await matching;
    } catch (const std::exception &) {
        // The cards shown before stay; a failed match changes nothing on screen.
        co_return;
    }
    // The matches are positions in the list that this index was built from. After a reload they
    // would point at other entries, even if the filter had not changed.
    if (!isMounted(self) || generation != m_filterGeneration || index != m_searchIndex)
        co_return;
    showFiltered(std::move(shown));
}

// A null pointer means that nothing narrows the list, while an empty vector means that nothing
// matched: of 120 entries the first counts as 120 shown, the second as 0 and leads to the "no
// match" page.
void FeedbackListScreen::showFiltered(std::shared_ptr<const std::vector<int>> shown)
{
    if (!m_entries)
        return;
    // The first call after a load hands over the entries with the place to restore. The exchange
    // empties that place so it is used once; later calls only change which cards are shown.
    if (m_list->entryCount() == 0)
        m_list->setEntries(m_entries, std::exchange(m_pendingPlace, {}), shown);
    else
        m_list->setShown(shown);
    const int total = int(m_entries->size());
    const int count = shown ? int(shown->size()) : total;
    m_filterBar->setCounts(count, total);
    m_listArea->setCurrentWidget(count == 0 ? m_noMatchPage : static_cast<QWidget *>(m_list));
    // An entry asked for during the load can be looked up now that the cards are there.
    revealPending();
}

QCoro::Task<> FeedbackListScreen::_exportCsv()
{
    if (!m_entries || m_exporting)
        co_return;
    // A snapshot: changing the filter during the export does not change what is written.
    const std::vector<int> shown = shownEntryIndices();
    if (shown.empty()) {
        MessageBar::show(this, tr("No feedback to export"));
        co_return;
    }
    // One export at a time: two would pick the same free file name.
    m_exporting = true;
    updateExportButton();
    QPointer<QWidget> self(this);
    // The task holds its own reference to the entries, so a reload may run meanwhile. It reports
    // failure as text too, so the lines below run and free the button in either case.
    const QString message = co_await FeedbackCsvExport::exportEntries(m_entries, shown);
    if (!isMounted(self))
        co_return;
    m_exporting = false;
    updateExportButton();
    MessageBar::show(this, message);
}

void FeedbackListScreen::updateExportButton()
{
    // Derived from two members, so this must be called after a change to either of them.
    m_exportButton->setEnabled(m_entries && !m_exporting);
}

std::vector<int> FeedbackListScreen::shownEntryIndices() const
{
    return m_list->shownIndices();
}

void FeedbackListScreen::revealEntry(FeedbackAlerts::Identity identity)
{
    // A newer request replaces one still waiting. If the list is not on screen, showFiltered picks
    // the request up later.
    m_reveal = identity;
    if (m_listArea->currentWidget() == m_list)
        revealPending();
}

void FeedbackListScreen::revealPending()
{
    if (!m_reveal)
        return;
    // Taken out before the search, so an identity that is not in the list is forgotten instead of
    // making some later reload jump.
    const FeedbackAlerts::Identity identity = *std::exchange(m_reveal, std::nullopt);
    for (int index = 0; index < m_list->entryCount(); ++index) {
        if (FeedbackAlerts::identity(m_list->entry(index)) == identity) {
            m_list->ensureIndexVisible(index);
            CardHighlight::flash(m_list->itemWidget(index));
            return;
        }
    }
}

void FeedbackListScreen::onOrderDetailsPressed(int index)
{
    const CardData data = FeedbackFormat::cardData(m_list->entry(index));
    // An entry without a text table number has no order to look up.
    if (!data.tableNumber || !data.drawable)
        return;
    (void)_showOrderDetails(*data.tableNumber, data.feedbackTime, m_list->entry(index));
}

// The parameters are taken by value because the coroutine goes on after its caller has returned,
// and the cards may have been cleared by then.
QCoro::Task<> FeedbackListScreen::_showOrderDetails(QString tableNumber, QString feedbackTime, Json openedEntry)
{
    QPointer<QWidget> self(this);
    try {
        Json order = co_await ApiService::getOrderDetails(tableNumber, feedbackTime);
        if (!isMounted(self))
            co_return;
        // Overlapping requests: whichever answer comes last stays.
        m_openedEntry = std::move(openedEntry);
        // Starts a reload, whose keepPlace looks for m_openedEntry; that is why the entry is
        // stored first.
        setHeldOrder(std::move(order));
    } catch (const std::exception &error) {
        if (!isMounted(self))
            co_return;
        // The order held before, if any, stays open, and the list is not reloaded.
        MessageBar::show(this, tr("Failed to load order details: ") + displayTextOf(error));
    }
}

void FeedbackListScreen::_closeOrderDetails()
{
    // With no order held there is nothing to close, and a needless reload is avoided.
    if (m_order)
        setHeldOrder(std::nullopt);
}

void FeedbackListScreen::keepPlace()
{
    // While a reload runs the list is empty: the place of the last list shown still holds.
    const int n = m_list->entryCount();
    if (n == 0)
        return;
    // With the sheet open, its card stays where it was; otherwise the entry at the top does.
    FeedbackCardList::ScrollPlace place = m_list->topPlace();
    // On opening, setHeldOrder has already set m_order, so the card that asked is kept in place.
    // On closing it is already empty, so the top entry counts, even though m_openedEntry still has
    // its old value.
    if (m_order && m_openedEntry) {
        // Goes through the built cards only and compares whole entries. If the opened one is not
        // among them, the top place found above remains.
        for (int index : m_list->builtIndices()) {
            if (m_list->entry(index) == *m_openedEntry) {
                place = m_list->placeOf(index);
                break;
            }
        }
    }
    // Stores a copy of the entry, because its position alone may mean another entry in the next
    // answer.
    m_keptPlace = KeptPlace{m_list->entry(place.index), place};
}

FeedbackCardList::ScrollPlace FeedbackListScreen::placeIn(const Json &list) const
{
    if (!m_keptPlace)
        return {};
    const FeedbackCardList::ScrollPlace kept = m_keptPlace->place;
    // The list is not empty here, as the caller has checked, so n - 1 is a valid last resort: a
    // place at 12 in a list of 10 becomes 9. The type is signed because the search below can step
    // under zero.
    const auto n = qsizetype(list.size());
    // The same entry, looked for outward from where it was: newer feedback may have come in above.
    for (qsizetype distance = 0; distance < n; ++distance) {
        // From 5 the order is 5, 6, 4, 7, 3 and so on, so of several equal entries the nearest one
        // is taken, the later one on a tie.
        for (const qsizetype index : {kept.index + distance, kept.index - distance}) {
            if (index >= 0 && index < n && list[std::size_t(index)] == m_keptPlace->entry)
                return {int(index), kept.top};
            // At distance 0 both candidates are the same position; one look is enough.
            if (distance == 0)
                break;
        }
    }
    // Gone: the same position in the list.
    return {int(std::min<qsizetype>(kept.index, n - 1)), kept.top};
}

void FeedbackListScreen::setHeldOrder(std::optional<Json> order)
{
    // Read before the new order overwrites the old one.
    const bool wasOpen = m_order.has_value();
    m_order = std::move(order);
    if (m_order) {
        m_sheet->showOrder(*m_order);
        m_sheet->show();
        m_sheet->raise();
        // Replacing one order by another only lays the sheet out again; the opening height is set
        // just when it was closed before.
        if (wasOpen)
            m_sheet->relayout();
        else
            m_sheet->setFraction(OrderDetailsSheet::openFraction);
    } else {
        m_sheet->hide();
        m_sheet->clearOrder();
        // Nothing covers the cards any more, so the list gives back the room kept for the sheet.
        m_list->setBottomInset(0);
    }
    // The list is fetched anew whenever the held order changes.
    (void)_loadFeedback();
}

void FeedbackListScreen::_openWinBackDialog(const Json &entry)
{
    // One dialog at a time: further requests are ignored until it reports closed or is destroyed,
    // which also empties the QPointer.
    if (m_dialog)
        return;
    auto *dialog = new WinBackDialog(this, entry);
    connect(dialog, &WinBackDialog::closed, this, [this] { m_dialog = nullptr; });
    m_dialog = dialog;
    dialog->open({m_appBar, m_body});
}
