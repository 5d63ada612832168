#include "screens/analytics/comments_page.h"

#include "core/analytics_rules.h"
#include "screens/analytics/analytics_chart.h"
#include "screens/analytics/flow_layout.h"
#include "screens/analytics/keyword_chip.h"
#include "ui/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("headingLabel"));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(18);
    font.setBold(true);
    label->setFont(font);
    return label;
}

// One repeat customer: person icon, name over phone, visits at the end.
QWidget *repeatRow(const Analytics::RepeatCustomer &customer, const QPixmap &personIcon, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("repeatRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 6, 16, 6);
    layout->setSpacing(16);
    auto *icon = new QLabel(row);
    icon->setPixmap(personIcon);
    icon->setAccessibleName(QStringLiteral("Customer"));
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(customer.name, row);
    name->setObjectName(QStringLiteral("customerNameLabel"));
    name->setTextFormat(Qt::PlainText);
    texts->addWidget(name);
    auto *phone = new QLabel(customer.phone, row);
    phone->setObjectName(QStringLiteral("customerPhoneLabel"));
    phone->setTextFormat(Qt::PlainText);
    phone->setForegroundRole(QPalette::PlaceholderText);
    // An empty second line keeps every row the same height.
    phone->setMinimumHeight(phone->fontMetrics().height());
    texts->addWidget(phone);
    layout->addLayout(texts, 1);
    auto *visits = new QLabel(customer.visits, row);
    visits->setObjectName(QStringLiteral("visitsLabel"));
    visits->setTextFormat(Qt::PlainText);
    layout->addWidget(visits, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

CommentsPage::CommentsPage(const std::vector<Analytics::Keyword> &keywords,
    const std::vector<Analytics::RepeatCustomer> &repeats, const std::vector<Analytics::MonthPoint> &repeatMonthly,
    QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("commentsPage"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    double largest = 1;
    if (!keywords.empty()) {
        largest = std::max_element(keywords.begin(), keywords.end(), [](const auto &a, const auto &b) {
            return a.count < b.count;
        })->count;
    }
    auto *chips = new QWidget(body);
    chips->setObjectName(QStringLiteral("keywordChips"));
    auto *flow = new FlowLayout(8, 8, chips);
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
    AnalyticsChartView::Line line{QStringLiteral("Repeat customers"), QColor::fromRgba(Analytics::purple), {}};
    for (std::size_t i = 0; i < repeatMonthly.size(); ++i) {
        periods << repeatMonthly[i].period;
        line.points << QPointF(static_cast<double>(i), repeatMonthly[i].count);
    }
    column->addWidget(
        AnalyticsChartView::lineChart(tr("Repeat customers per month"), periods, {line}, std::nullopt, body));

    column->addSpacing(24);
    column->addWidget(heading(QStringLiteral("🔁 Repeat Customers List"), body));
    column->addSpacing(8);
    const QPixmap person
        = Icons::pixmap(QStringLiteral("person"), QColor(0x9E, 0x9E, 0x9E), 24); // grey reads in both themes
    for (const auto &customer : repeats)
        column->addWidget(repeatRow(customer, person, body));
    column->addStretch(1);
    setWidget(body);
}
