#pragma once

#include "core/analytics_reports.h"

#include <QChartView>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QStringList>

#include <optional>

// A chart of the analytics pages, 200 high, whose axes, grid and background follow the palette
// (light or dark). It carries an accessible name and a description listing its points.
class AnalyticsChartView : public QChartView
{
    Q_OBJECT
public:
    struct Line
    {
        QString name;
        QColor colour;
        QList<QPointF> points;
    };

    // One point per x label (x = 0, 1, ...); fixed y range from 0 to yMax, or 0 to the largest
    // value when yMax is empty.
    static AnalyticsChartView *lineChart(const QString &accessibleName, const QStringList &xLabels,
        const QList<Line> &lines, std::optional<double> yMax, QWidget *parent = nullptr);
    // Ring of sections, each coloured by its label and titled with its count's integer part.
    static AnalyticsChartView *ringChart(const QString &accessibleName,
        const std::vector<Analytics::SentimentSection> &sections, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    explicit AnalyticsChartView(QChart *chart, QWidget *parent);
    void restyle();
};
