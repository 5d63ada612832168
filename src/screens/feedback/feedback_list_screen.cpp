#include "screens/feedback/feedback_list_screen.h"

#include "core/failure_text.h"
#include "core/feedback_format.h"
#include "screens/feedback/card_highlight.h"
#include "screens/feedback/feedback_card_list.h"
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
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

using FeedbackFormat::CardData;
using FeedbackLabels::plainLabel;
using FeedbackLabels::setPlainText;

namespace {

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
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("feedbackBody"));
    layout->addWidget(m_body, 1);

    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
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

    m_list = new FeedbackCardList(m_listArea);
    for (QWidget *page : {m_busyPage, m_errorPage, m_emptyPage, static_cast<QWidget *>(m_list)})
        m_listArea->addWidget(page);
    m_listArea->setCurrentWidget(m_busyPage);
    connect(m_list, &FeedbackCardList::orderDetailsRequested, this, &FeedbackListScreen::onOrderDetailsPressed);
    connect(m_list, &FeedbackCardList::winBackRequested, this,
        [this](int index) { _openWinBackDialog(m_list->entry(index)); });

    m_sheet = new OrderDetailsSheet(m_body);
    connect(m_sheet, &OrderDetailsSheet::closeRequested, this, &FeedbackListScreen::_closeOrderDetails);
    connect(m_sheet, &OrderDetailsSheet::heightChanged, m_list, &FeedbackCardList::setBottomInset);
    m_body->installEventFilter(this);
}

void FeedbackListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        if (auto *watch = FeedbackWatch::current())
            watch->listOpened();
        (void)_loadFeedback();
    }
}

bool FeedbackListScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize && !m_sheet->isHidden())
        m_sheet->relayout();
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> FeedbackListScreen::_loadFeedback()
{
    // Only the latest request's answer is shown.
    const quint64 generation = ++m_listGeneration;
    keepPlace();
    m_listArea->setCurrentWidget(m_busyPage);
    m_list->clear();
    QPointer<QWidget> self(this);
    try {
        Json list = co_await ApiService::getFeedbackList();
        if (!isMounted(self) || generation != m_listGeneration)
            co_return;
        if (!list.is_array() || list.empty()) {
            m_listArea->setCurrentWidget(m_emptyPage);
            co_return;
        }
        m_listArea->setCurrentWidget(m_list);
        const FeedbackCardList::ScrollPlace place = placeIn(list);
        m_list->setEntries(std::make_shared<const Json>(std::move(list)), place);
        revealPending();
    } catch (const std::exception &error) {
        if (!isMounted(self) || generation != m_listGeneration)
            co_return;
        m_errorText->setText(tr("Error: ") + displayTextOf(error));
        m_errorText->setAccessibleName(m_errorText->text());
        m_listArea->setCurrentWidget(m_errorPage);
    }
}

void FeedbackListScreen::revealEntry(FeedbackAlerts::Identity identity)
{
    m_reveal = identity;
    if (m_listArea->currentWidget() == m_list)
        revealPending();
}

void FeedbackListScreen::revealPending()
{
    if (!m_reveal)
        return;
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

QCoro::Task<> FeedbackListScreen::_showOrderDetails(QString tableNumber, QString feedbackTime, Json openedEntry)
{
    QPointer<QWidget> self(this);
    try {
        Json order = co_await ApiService::getOrderDetails(tableNumber, feedbackTime);
        if (!isMounted(self))
            co_return;
        // Overlapping requests: whichever answer comes last stays.
        m_openedEntry = std::move(openedEntry);
        setHeldOrder(std::move(order));
    } catch (const std::exception &error) {
        if (!isMounted(self))
            co_return;
        MessageBar::show(this, tr("Failed to load order details: ") + displayTextOf(error));
    }
}

void FeedbackListScreen::_closeOrderDetails()
{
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
    if (m_order && m_openedEntry) {
        for (int index : m_list->builtIndices()) {
            if (m_list->entry(index) == *m_openedEntry) {
                place = m_list->placeOf(index);
                break;
            }
        }
    }
    m_keptPlace = KeptPlace{m_list->entry(place.index), place};
}

FeedbackCardList::ScrollPlace FeedbackListScreen::placeIn(const Json &list) const
{
    if (!m_keptPlace)
        return {};
    const FeedbackCardList::ScrollPlace kept = m_keptPlace->place;
    const auto n = qsizetype(list.size());
    // The same entry, looked for outward from where it was: newer feedback may have come in above.
    for (qsizetype distance = 0; distance < n; ++distance) {
        for (const qsizetype index : {kept.index + distance, kept.index - distance}) {
            if (index >= 0 && index < n && list[std::size_t(index)] == m_keptPlace->entry)
                return {int(index), kept.top};
            if (distance == 0)
                break;
        }
    }
    // Gone: the same position in the list.
    return {int(std::min<qsizetype>(kept.index, n - 1)), kept.top};
}

void FeedbackListScreen::setHeldOrder(std::optional<Json> order)
{
    const bool wasOpen = m_order.has_value();
    m_order = std::move(order);
    if (m_order) {
        m_sheet->showOrder(*m_order);
        m_sheet->show();
        m_sheet->raise();
        if (wasOpen)
            m_sheet->relayout();
        else
            m_sheet->setFraction(OrderDetailsSheet::openFraction);
    } else {
        m_sheet->hide();
        m_sheet->clearOrder();
        m_list->setBottomInset(0);
    }
    // The list is fetched anew whenever the held order changes.
    (void)_loadFeedback();
}

void FeedbackListScreen::_openWinBackDialog(const Json &entry)
{
    if (m_dialog)
        return;
    auto *dialog = new WinBackDialog(this, entry);
    connect(dialog, &WinBackDialog::closed, this, [this] { m_dialog = nullptr; });
    m_dialog = dialog;
    dialog->open({m_appBar, m_body});
}
