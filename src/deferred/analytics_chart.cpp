/*
 * Builds the line and ring charts of the analytics pages with Qt Charts and offers them through a
 * factory behind a C entry point. Both builders create a chart, wrap it in a view whose
 * constructor applies the shared settings, fill it with series, connect hover tips and compose an
 * accessible description from the same data. They finish with restyle(), which has to come last
 * because it colours only the axes and series already in the chart. A palette change runs
 * restyle() again, so colours taken from the palette belong there and not in the builders.
 */
#include "deferred/analytics_chart.h"

#include <QCategoryAxis>
#include <QEvent>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QPieSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

QString pointText(double value)
{
    // Four significant digits, not four decimals: 3.14159 gives "3.142", 4.5 stays "4.5" and 12346
    // becomes "1.235e+04".
    return QString::number(value, 'g', 4);
}

// The view is the context object of the connection, so the tip code cannot run after the view is
// gone. The name is read at hover time from the series, which is also the sender and therefore
// alive then.
void addHoverTips(QLineSeries *series, QWidget *view)
{
    QObject::connect(series, &QLineSeries::hovered, view, [series, view](const QPointF &point, bool state) {
        if (state)
            QToolTip::showText(QCursor::pos(), series->name() + QStringLiteral(": ") + pointText(point.y()), view);
        else
            QToolTip::hideText();
    });
}

} // namespace

// The legend is hidden, so names reach the user only through the hover tips, the ring's slice
// titles and the accessible description.
AnalyticsChartView::AnalyticsChartView(QChart *chart, QWidget *parent)
    : QChartView(chart, parent)
{
    setObjectName(QStringLiteral("chartView"));
    setFixedHeight(200);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(4, 8, 8, 4));
}

AnalyticsChartView *AnalyticsChartView::lineChart(const QString &accessibleName, const QStringList &xLabels,
    const QList<Charts::Line> &lines, std::optional<double> yMax, QWidget *parent)
{
    auto *chart = new QChart;
    auto *view = new AnalyticsChartView(chart, parent);

    // Label i sits exactly at x = i, the position of that week's points. With 12 labels the range
    // is -0.5 to 11.5; without labels it is still -0.5 to 0.5, never zero wide. Label texts must
    // be unique, because QCategoryAxis does not take a repeated one.
    auto *xAxis = new QCategoryAxis;
    xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Half a unit beyond the first and last week keeps their points off the border.
    xAxis->setRange(-0.5, std::max<double>(xLabels.size(), 1) - 0.5);
    for (int i = 0; i < xLabels.size(); ++i)
        xAxis->append(xLabels.at(i), i);
    QFont labelFont = xAxis->labelsFont();
    labelFont.setPointSize(10);
    xAxis->setLabelsFont(labelFont);
    if (xLabels.size() > 10)
        xAxis->setLabelsAngle(-60);
    // The chart takes ownership of the axis. Both axes have to be in the chart before a series can
    // be attached to them further down.
    chart->addAxis(xAxis, Qt::AlignBottom);

    auto *yAxis = new QValueAxis;
    double top = 0;
    for (const Charts::Line &line : lines) {
        for (const QPointF &point : line.points)
            top = std::max(top, point.y());
    }
    // A given maximum of 5 yields the range 0 to 5 with six ticks; 4.5 or 100 keeps the default
    // tick count. The largest data value plays no part in this branch.
    if (yMax) {
        yAxis->setRange(0, *yMax);
        // Ratings are whole numbers: one mark per rating, each labelled without decimals.
        if (*yMax >= 1 && *yMax <= 10 && *yMax == std::floor(*yMax))
            yAxis->setTickCount(int(*yMax) + 1);
    } else {
        // Without points, or with nothing above zero, the axis runs from 0 to 1 instead of
        // collapsing to an empty range. applyNiceNumbers() rounds the range set here, so it must
        // follow.
        yAxis->setRange(0, top > 0 ? top : 1);
        yAxis->applyNiceNumbers();
    }
    yAxis->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(yAxis, Qt::AlignLeft);

    QStringList description;
    for (const Charts::Line &line : lines) {
        auto *series = new QLineSeries;
        series->setName(line.name);
        series->append(line.points);
        series->setPen(QPen(line.colour, 2));
        series->setPointsVisible(true);
        series->setMarkerSize(5);
        // The series must belong to the chart before attachAxis(); the chart also becomes its
        // owner.
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
        addHoverTips(series, view);

        QStringList points;
        for (const QPointF &point : line.points) {
            // The x of a point is used as an index into xLabels. An index outside the list gives
            // an empty label rather than a failure.
            const int i = static_cast<int>(point.x());
            points << xLabels.value(i) + QLatin1Char(' ') + pointText(point.y());
        }
        // Gives for example "Food: W1 4.5, W2 4.2", and the lines are later joined by semicolons.
        // A line without points is still listed, as having no data.
        description << line.name + QStringLiteral(": ")
                + (points.isEmpty() ? tr("no data") : points.join(QStringLiteral(", ")));
    }
    view->setAccessibleName(accessibleName);
    view->setAccessibleDescription(description.join(QStringLiteral("; ")));
    view->restyle();
    return view;
}

AnalyticsChartView *AnalyticsChartView::ringChart(
    const QString &accessibleName, const QList<Charts::Slice> &slices, QWidget *parent)
{
    auto *chart = new QChart;
    chart->setMargins(QMargins(0, 0, 0, 0));
    auto *view = new AnalyticsChartView(chart, parent);
    auto *series = new QPieSeries;
    // Outer radius 80 and hole radius 30 in a 200-high plot: a ring 50 wide.
    series->setPieSize(0.8);
    series->setHoleSize(0.3);
    QStringList description;
    for (const Charts::Slice &section : slices) {
        const QString &title = section.title;
        // The title sits inside the ring; the badge (the label) shows on hover and in the description,
        // since both at the same radius would overwrite each other in a 50-wide ring.
        auto *slice = series->append(title, section.value);
        const QString badge = section.label + QLatin1Char(' ') + title;
        // The badge is captured by value, since the handler runs long after this loop and its
        // section are gone.
        QObject::connect(slice, &QPieSlice::hovered, view, [badge, view](bool state) {
            if (state)
                QToolTip::showText(QCursor::pos(), badge, view);
            else
                QToolTip::hideText();
        });
        slice->setColor(section.colour);
        slice->setLabelVisible(true);
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        slice->setLabelColor(Qt::white);
        QFont font = slice->labelFont();
        font.setPointSize(12);
        slice->setLabelFont(font);
        description << section.label + QLatin1Char(' ') + title;
    }
    chart->addSeries(series);
    view->setAccessibleName(accessibleName);
    view->setAccessibleDescription(description.isEmpty() ? tr("no data") : description.join(QStringLiteral(", ")));
    view->restyle();
    return view;
}

// restyle() sets brushes and pens but no palette, so it does not cause another palette event.
void AnalyticsChartView::changeEvent(QEvent *event)
{
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        restyle();
}

void AnalyticsChartView::restyle()
{
    QChart *c = chart();
    if (!c)
        return;
    const QPalette pal = palette();
    const QColor base = pal.color(QPalette::Base);
    const QColor text = pal.color(QPalette::Text);
    // Grid and border are the text colour at 18 % and 45 % opacity, so they stand out from the
    // background in light and dark palettes alike.
    QColor grid = text;
    grid.setAlphaF(0.18);
    QColor border = text;
    border.setAlphaF(0.45);

    setBackgroundBrush(base);
    c->setBackgroundBrush(base);
    c->setBackgroundPen(Qt::NoPen);
    c->setPlotAreaBackgroundVisible(true);
    c->setPlotAreaBackgroundBrush(base);
    c->setPlotAreaBackgroundPen(QPen(border, 1));
    const auto axes = c->axes();
    for (QAbstractAxis *axis : axes) {
        axis->setLabelsBrush(text);
        axis->setLabelsColor(text);
        axis->setGridLineColor(grid);
        axis->setLinePenColor(border);
        axis->setGridLineVisible(true);
    }
    const auto allSeries = c->series();
    for (QAbstractSeries *series : allSeries) {
        if (auto *pie = qobject_cast<QPieSeries *>(series)) {
            // The gap between sections is drawn in the background colour.
            const auto slices = pie->slices();
            for (QPieSlice *slice : slices) {
                slice->setBorderColor(base);
                slice->setBorderWidth(2);
            }
            // A ring has no axes to frame, so the rectangular plot area switched on above is
            // turned off again; this has to come after that call.
            c->setPlotAreaBackgroundVisible(false);
        }
    }
}

namespace {

// Forwards to the static builders, so callers need only the Charts::Factory interface and QWidget.
// The parent owns the returned view; with a null parent the caller does.
class ChartFactory final : public Charts::Factory
{
public:
    QWidget *lineChart(const QString &accessibleName, const QStringList &xLabels, const QList<Charts::Line> &lines,
        std::optional<double> yMax, QWidget *parent) const override
    {
        return AnalyticsChartView::lineChart(accessibleName, xLabels, lines, yMax, parent);
    }
    QWidget *ringChart(const QString &accessibleName, const QList<Charts::Slice> &slices, QWidget *parent) const override
    {
        return AnalyticsChartView::ringChart(accessibleName, slices, parent);
    }
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by name. The factory is a
// static without state, built at the first call; callers must not delete it.
extern "C" Q_DECL_EXPORT const Charts::Factory *vornexChartFactory()
{
    static const ChartFactory factory;
    return &factory;
}
