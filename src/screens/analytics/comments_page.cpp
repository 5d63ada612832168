/*
 * Builds the Comments tab as one scrolling list of repeat customers, with the keyword chips and
 * the monthly chart in a header above the rows. The header is filled from top to bottom in a
 * column and given to the list as the last step.
 */
#include "screens/analytics/comments_page.h"

#include "core/analytics_rules.h"
#include "screens/analytics/chart_factory.h"
#include "screens/analytics/bold_label.h"
#include "screens/analytics/flow_layout.h"
#include "screens/analytics/keyword_chip.h"
#include "screens/analytics/repeat_customer_list.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = boldLabel(text, 18, parent);
    label->setObjectName(QStringLiteral("headingLabel"));
    return label;
}

} // namespace

CommentsPage::CommentsPage(const std::vector<Analytics::Keyword> &keywords,
    const std::vector<Analytics::RepeatCustomer> &repeats, const std::vector<Analytics::MonthPoint> &repeatMonthly,
    QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("commentsPage"));
    // Rows are built as they scroll into view: any number of customers stays cheap.
    auto *list = new RepeatCustomerList(repeats, this);
    list->setContentMargins(QMargins(16, 16, 16, 16));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(list);

    // Made without a parent, since it belongs in the list's scrolled area and not in the page's
    // own layout.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    double largest = 1;
    // On an empty vector max_element returns end(), which must not be dereferenced.
    if (!keywords.empty()) {
        largest = std::max_element(keywords.begin(), keywords.end(), [](const auto &a, const auto &b) {
            return a.count < b.count;
        })->count;
    }
    auto *chips = new QWidget(body);
    chips->setObjectName(QStringLiteral("keywordChips"));
    auto *flow = new FlowLayout(8, 8, chips);
    // Each shade is relative to the most frequent keyword of this result, so the same count can
    // look different after another load.
    for (const auto &keyword : keywords) {
        // The swatch has shades only at the hundreds: the index takes the nearest one (180 → 200).
        const int shade = Analytics::nearestShade(Analytics::keywordShadeIndex(keyword.count, largest));
        flow->addWidget(new KeywordChip(keyword.word, QColor::fromRgba(Analytics::blueShade(shade)), chips));
    }
    column->addWidget(chips);

    column->addSpacing(24);
    column->addWidget(heading(QStringLiteral("🔁 Repeat Customers Trend"), body));
    column->addSpacing(8);
    QStringList periods;
    Charts::Line line{QStringLiteral("Repeat customers"), QColor::fromRgba(Analytics::purple), {}};
    // The index serves as x, which ties each point to its label: the third month is drawn at x = 2
    // under periods[2].
    for (std::size_t i = 0; i < repeatMonthly.size(); ++i) {
        periods << repeatMonthly[i].period;
        line.points << QPointF(static_cast<double>(i), repeatMonthly[i].count);
    }
    // With no fixed maximum, the y axis runs from 0 to the largest monthly count.
    column->addWidget(
        Charts::lineChart(tr("Repeat customers per month"), periods, {line}, std::nullopt, body));

    column->addSpacing(24);
    column->addWidget(heading(QStringLiteral("🔁 Repeat Customers List"), body));
    column->addSpacing(8);
    list->setHeader(body);
}
