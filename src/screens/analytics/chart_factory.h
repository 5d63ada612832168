#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The analytics charts. Qt Charts is loaded with the deferred library (core/deferred_library.h),
// which draws them.
namespace Charts {

struct Line
{
    QString name;
    QColor colour;
    QList<QPointF> points;
};

// One section of a ring: its value, the title drawn on it and the label named with the title.
struct Slice
{
    QString label;
    double value = 0;
    QString title;
    QColor colour;
};

class Factory
{
public:
    virtual QWidget *lineChart(const QString &accessibleName, const QStringList &xLabels, const QList<Line> &lines,
        std::optional<double> yMax, QWidget *parent) const = 0;
    virtual QWidget *ringChart(const QString &accessibleName, const QList<Slice> &slices, QWidget *parent) const = 0;

protected:
    ~Factory() = default;
};

// The deferred library's entry point that gives its Factory.
inline constexpr char factoryEntry[] = "vornexChartFactory";

// A chart 200 high whose axes, grid and background follow the palette, with an accessible name and
// a description listing its points. One point per x label (x = 0, 1, ...); fixed y range from 0 to
// yMax, or 0 to the largest value when yMax is empty. Where the library cannot be loaded, a label
// that says so.
QWidget *lineChart(const QString &accessibleName, const QStringList &xLabels, const QList<Line> &lines,
    std::optional<double> yMax, QWidget *parent);
// A ring of sections, each with its own colour and its title drawn on it.
QWidget *ringChart(const QString &accessibleName, const QList<Slice> &slices, QWidget *parent);

} // namespace Charts
