/*
 * Turns the weekly averages into two line series, food and service, and shows them in one chart
 * under a centred legend. Everything is built in the constructor from the weeks passed in.
 */
#include "screens/analytics/trends_page.h"

#include "core/analytics_rules.h"
#include "screens/analytics/chart_factory.h"
#include "screens/analytics/legend_item.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TrendsPage::TrendsPage(const std::vector<Analytics::WeekPoint> &weeks, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("trendsPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto *legend = new QHBoxLayout;
    legend->setSpacing(16);
    // This stretch and the one after the last item share the spare width, which centres the
    // legend.
    legend->addStretch(1);
    legend->addWidget(
        new LegendItem(QColor::fromRgba(Analytics::green), QStringLiteral("Food"), LegendItem::Mark::Square, this));
    legend->addWidget(
        new LegendItem(QColor::fromRgba(Analytics::blue), QStringLiteral("Service"), LegendItem::Mark::Square, this));
    legend->addStretch(1);
    column->addLayout(legend);
    column->addSpacing(8);

    QStringList labels;
    Charts::Line food{QStringLiteral("Food"), QColor::fromRgba(Analytics::green), {}};
    Charts::Line service{QStringLiteral("Service"), QColor::fromRgba(Analytics::blue), {}};
    // The week's position is its x value, so labels and points must stay in step: food averages
    // 4.2 and 3.8 become (0, 4.2) and (1, 3.8), under labels 0 and 1.
    for (std::size_t i = 0; i < weeks.size(); ++i) {
        labels << weeks[i].label;
        food.points << QPointF(static_cast<double>(i), weeks[i].food);
        service.points << QPointF(static_cast<double>(i), weeks[i].service);
    }
    column->addWidget(Charts::lineChart(tr("Weekly ratings"), labels, {food, service}, 5.0, this));
    column->addStretch(1);
}
