/*
 * Paints two line charts, the weekly food and service ratings and the monthly repeat customers.
 * Each public function copies its points into labels and Series values of equal length, then hands
 * them to the shared chart painter. The chart either takes a fixed top for its value axis or works
 * one out from the data. Painting goes from c.y downwards, and the legend and chart each move c.y
 * past themselves.
 */
#include "screens/analytics/report_trend_section.h"

#include "core/analytics_rules.h"
#include "core/report_layout.h"
#include "screens/analytics/report_canvas.h"

#include <QFontMetricsF>
#include <QList>
#include <QLocale>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ReportSections {

namespace {

constexpr double chartHeight = 190;

enum class Marker { Circle, Square, Triangle };

// One line of a chart. Pen style and marker differ between lines as well as colour, so that they
// can be told apart in grey.
struct Series
{
    QString name;
    QColor colour;
    Qt::PenStyle style;
    Marker marker;
    // Matched to the labels by index; values beyond the last label are not drawn.
    QList<double> values;
};

void drawMarker(QPainter &p, const QPointF &at, Marker marker, const QColor &colour)
{
    p.save();
    p.setPen(QPen(colour, 1.2));
    constexpr double r = 3;
    switch (marker) {
    case Marker::Circle:
        p.setBrush(colour);
        p.drawEllipse(at, r, r);
        break;
    case Marker::Square:
        // Hollow, so that it differs from the filled circle in grey as well.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
        break;
    case Marker::Triangle: {
        p.setBrush(colour);
        // The three corners are 3.5 above and 2.5 below the point, so the triangle is 6 high and 6
        // wide like the other markers.
        const QPointF points[]
            = {{at.x(), at.y() - r - 0.5}, {at.x() - r, at.y() + r - 0.5}, {at.x() + r, at.y() + r - 0.5}};
        p.drawPolygon(points, 3);
        break;
    }
    }
    p.restore();
}

// Sets the entries side by side, each taking 32 for its line sample, the width of its name and 20
// of space. It does not wrap, so the names have to fit one row.
void paintLegend(Canvas &c, const QList<Series> &series)
{
    QPainter &p = c.p;
    p.setFont(printFont(10));
    double x = 0;
    for (const Series &s : series) {
        p.setPen(QPen(s.colour, 1.6, s.style));
        p.drawLine(QPointF(x, c.y + 8), QPointF(x + 26, c.y + 8));
        drawMarker(p, QPointF(x + 13, c.y + 8), s.marker, s.colour);
        p.setPen(ink);
        const double textWidth = p.fontMetrics().horizontalAdvance(s.name) + 2;
        p.drawText(QRectF(x + 32, c.y, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, s.name);
        x += 32 + textWidth + 20;
    }
    // paintTrends adds the same 22 to the height it gives to section(), so change both together.
    c.y += 22;
}

// A line chart over the full width: one band per label, the value axis from 0 to yMax (or to a
// round value above the largest), grid both ways and a border round the plot.
void paintLineChart(Canvas &c, const QStringList &labels, const QList<Series> &series, std::optional<double> yMax)
{
    QPainter &p = c.p;
    const QRectF box(0, c.y, c.width(), chartHeight);
    // The margins hold the axis texts: value labels 26 wide on the left, point labels 12 high
    // below.
    const QRectF plot = box.adjusted(30, 6, -8, -20);
    double top = yMax.value_or(0);
    double step = 1;
    if (!yMax) {
        double largest = 0;
        for (const Series &s : series) {
            for (double v : s.values)
                largest = std::max(largest, v);
        }
        step = ReportLayout::axisStep(largest, 5);
        // Rounds up to a whole step: with a step of 2, a largest value of 7 gives 8. The 1e-9
        // stops a value that is already a multiple from gaining a step through rounding error.
        // Taking at least one step keeps top above zero when the values are all zero, as yAt
        // divides by it.
        top = std::max(step, std::ceil(largest / step - 1e-9) * step);
    }
    // Values outside the axis are held at its edge: 6 on a scale to 5 is drawn at the top line.
    const auto yAt = [&](double v) { return plot.bottom() - std::clamp(v / top, 0.0, 1.0) * plot.height(); };

    p.setFont(printFont(8));
    const QFontMetricsF metrics(p.font(), p.device());
    // Multiplying instead of adding up keeps rounding errors from growing, and the tolerance keeps
    // the grid line at top itself.
    for (int i = 0; i * step <= top + 1e-9; ++i) {
        const double v = i * step;
        const double yy = yAt(v);
        p.setPen(QPen(grid, 0.5));
        p.drawLine(QPointF(plot.left(), yy), QPointF(plot.right(), yy));
        p.setPen(softInk);
        p.drawText(QRectF(box.left(), yy - 6, 26, 12), Qt::AlignRight | Qt::AlignVCenter,
            QLocale(QLocale::English).toString(v, 'g', 6));
    }
    const int count = static_cast<int>(labels.size());
    const double slot = count > 0 ? plot.width() / count : plot.width();
    // Points sit in the middle of their band: four labels over 400 give 50, 150, 250 and 350 from
    // the left edge.
    const auto xAt = [&](int i) { return plot.left() + (i + 0.5) * slot; };
    double widest = 0;
    for (const QString &label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // Only the text is thinned out: a stride of 2 prints labels 0, 2 and 4, while each point keeps
    // its grid line.
    const int stride = ReportLayout::labelStride(count, widest + 6, plot.width());
    for (int i = 0; i < count; ++i) {
        p.setPen(QPen(grid, 0.5));
        p.drawLine(QPointF(xAt(i), plot.top()), QPointF(xAt(i), plot.bottom()));
        if (i % stride == 0) {
            p.setPen(softInk);
            p.drawText(QRectF(xAt(i) - widest / 2 - 3, plot.bottom() + 3, widest + 6, 12), Qt::AlignCenter, labels[i]);
        }
    }
    if (count == 0) {
        p.setFont(printFont(10, false, true));
        p.setPen(softInk);
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("No data"));
    }
    p.setPen(QPen(rule, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);

    // Drawn last, so that the lines lie over the grid and border.
    for (const Series &s : series) {
        QPolygonF line;
        for (int i = 0; i < std::min(count, static_cast<int>(s.values.size())); ++i)
            line << QPointF(xAt(i), yAt(s.values[i]));
        p.setPen(QPen(s.colour, 1.6, s.style, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(line);
        // Markers go over the finished line. With a single point there is no line to draw, and the
        // marker alone shows the value.
        for (const QPointF &point : std::as_const(line))
            drawMarker(p, point, s.marker, s.colour);
    }
    c.y += chartHeight;
}

} // namespace

void paintTrends(Canvas &c, const std::optional<std::vector<Analytics::WeekPoint>> &weeks)
{
    c.section(QStringLiteral("Weekly Trend"), weeks ? 22 + chartHeight : 20);
    if (!weeks) {
        c.note(notAvailable);
        return;
    }
    QStringList labels;
    Series food{QStringLiteral("Food"), QColor::fromRgba(Analytics::green), Qt::SolidLine, Marker::Circle, {}};
    Series service{QStringLiteral("Service"), QColor::fromRgba(Analytics::blue), Qt::DashLine, Marker::Square, {}};
    for (const auto &week : *weeks) {
        labels << week.label;
        food.values << week.food;
        service.values << week.service;
    }
    paintLegend(c, {food, service});
    paintLineChart(c, labels, {food, service}, 5.0);
}

void paintRepeatTrend(Canvas &c, const std::optional<std::vector<Analytics::MonthPoint>> &months)
{
    c.section(QStringLiteral("Repeat Customers Trend"), months ? chartHeight : 20);
    if (!months) {
        c.note(notAvailable);
        return;
    }
    QStringList labels;
    // The name is not painted, since a single line goes without a legend; hence section() is given
    // the chart's height alone.
    Series line{
        QStringLiteral("Repeat customers"), QColor::fromRgba(Analytics::purple), Qt::SolidLine, Marker::Triangle, {}};
    for (const auto &month : *months) {
        labels << month.period;
        line.values << month.count;
    }
    // Counts have no natural upper limit, so the axis is fitted to the largest.
    paintLineChart(c, labels, {line}, std::nullopt);
}

} // namespace ReportSections
