/*
 * Shows loyalty figures above a virtual list of customer rows. loadLoyaltyData() fetches both
 * parts, stores them in m_figures and calls rebuild(), which makes the header widgets anew and
 * tells the list how many rows there are. The rows themselves read m_figures whenever one is
 * bound, so the figures have to be in place before the rows are reset.
 */
#include "screens/loyalty/loyalty_manager_screen.h"

#include "core/failure_text.h"
#include "screens/loyalty/stat_card.h"
#include "screens/loyalty/top_customer_card.h"
#include "services/api_service.h"
#include "ui/app_bar.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "widgets/refreshable_scroll_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

LoyaltyManagerScreen::LoyaltyManagerScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loyaltyManagerScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(tr("Loyalty Dashboard"), this));
    m_list = new RefreshableScrollView([this] { return loadLoyaltyData(); }, {}, this);
    // Cards are built only for the customers in view and rebound as they scroll: a list of any
    // length shows at once. Each is measured with texts that reach into the emoji font.
    auto *probe = new TopCustomerCard(this);
    // The row height is fixed from this one sample, so its texts should be as tall as those of a
    // real customer.
    probe->setCustomer(Json{{"name", "Ág 😀"}, {"phone", "0"}, {"points", 0}, {"tier", "Platinum"}});
    const int cardHeight = probe->sizeHint().height();
    delete probe;
    // The first function creates a blank card, the second fills it for an index. Since it looks
    // the customer up in m_figures at that moment, a reused card shows current data.
    m_list->setRowDelegate(
        cardHeight, [](QWidget *parent) { return new TopCustomerCard(parent); },
        [this](QWidget *card, int index) {
            static_cast<TopCustomerCard *>(card)->setCustomer(m_figures.topCustomers[std::size_t(index)]);
        });
    layout->addWidget(m_list, 1);
    // Lays the page out with the initial figures, so that it has content before the first load
    // ends.
    rebuild();
}

void LoyaltyManagerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears; only the first one loads, later refreshes
    // come from the pull gesture.
    if (!m_started) {
        m_started = true;
        (void)loadLoyaltyData();
    }
}

QCoro::Task<> LoyaltyManagerScreen::loadLoyaltyData()
{
    // Overlapping loads (the first one and a pull): the one started last decides.
    const quint64 generation = ++m_loadGeneration;
    QPointer<QWidget> self(this);
    try {
        const Json summary = co_await ApiService::getLoyaltySummary();
        if (!isMounted(self))
            co_return;
        const Json customers = co_await ApiService::getTopLoyaltyCustomers();
        // If a pull starts load 2 while load 1 is waiting, load 1 finds 1 != 2 here and drops its
        // result, even when it finishes last.
        if (!isMounted(self) || generation != m_loadGeneration)
            co_return;
        m_figures = LoyaltyRules::loyaltyFigures(summary, customers);
        rebuild();
    } catch (const std::exception &error) {
        // A superseded load also fails silently. When the latest one fails, the previous figures
        // stay on screen under the message.
        if (!isMounted(self) || generation != m_loadGeneration)
            co_return;
        MessageBar::show(this, tr("Failed to load loyalty data: ") + displayTextOf(error));
    }
}

void LoyaltyManagerScreen::rebuild()
{
    QList<QWidget *> children;

    auto *stats = new QWidget;
    stats->setObjectName(QStringLiteral("statRow"));
    auto *statLayout = new QHBoxLayout(stats);
    statLayout->setContentsMargins(0, 0, 0, 0);
    // One stretch before the first card and one after each: three cards get four equal gaps,
    // whatever the width.
    statLayout->addStretch(1);
    const std::pair<QString, QString> cards[] = {
        {tr("Total Members"), LoyaltyRules::figureText(m_figures.totalMembers)},
        {tr("Redemptions"), LoyaltyRules::figureText(m_figures.totalRedemptions)},
        {tr("Engagement"), LoyaltyRules::figureText(m_figures.engagementRate)},
    };
    for (const auto &[label, value] : cards) {
        statLayout->addWidget(new StatCard(label, value, stats));
        statLayout->addStretch(1);
    }
    children << stats;

    auto *heading = new QLabel(tr("Top Loyalty Customers"));
    heading->setObjectName(QStringLiteral("topCustomersHeading"));
    heading->setAccessibleName(heading->text());
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    heading->setContentsMargins(0, 8, 0, 0);
    children << heading;

    m_list->setChildren(children);
    // Comes after m_figures was replaced, as the count must match the vector that the row binder
    // indexes.
    m_list->resetRows(static_cast<int>(m_figures.topCustomers.size()));
}
