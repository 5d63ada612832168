#pragma once

#include "screens/analytics/chart_factory.h"

#include <QChartView>

// A chart of the analytics pages, 200 high, whose axes, grid and background follow the palette
// (light or dark). It carries an accessible name and a description listing its points.
class AnalyticsChartView : public QChartView
{
    Q_OBJECT
public:
    static AnalyticsChartView *lineChart(const QString &accessibleName, const QStringList &xLabels,
        const QList<Charts::Line> &lines, std::optional<double> yMax, QWidget *parent = nullptr);
    static AnalyticsChartView *ringChart(
        const QString &accessibleName, const QList<Charts::Slice> &slices, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    explicit AnalyticsChartView(QChart *chart, QWidget *parent);
    void restyle();
};
