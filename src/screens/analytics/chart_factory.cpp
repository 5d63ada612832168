/*
 * Forwards each chart request to the Factory that the deferred library supplies, or returns a text
 * label when there is none. Callers get a widget either way and need no check of their own.
 */
#include "screens/analytics/chart_factory.h"

#include "core/deferred_library.h"

#include <QCoreApplication>
#include <QLabel>

namespace Charts {

namespace {

QWidget *missing(const QString &accessibleName, QWidget *parent)
{
    auto *label = new QLabel(QCoreApplication::translate("Charts", "Charts could not be loaded"), parent);
    label->setObjectName(QStringLiteral("chartView"));
    label->setAlignment(Qt::AlignCenter);
    // As high as a real chart, so the page keeps its layout.
    label->setFixedHeight(200);
    // The label's text serves as its accessible name; the description tells which chart is absent.
    label->setAccessibleDescription(accessibleName);
    return label;
}

} // namespace

QWidget *lineChart(const QString &accessibleName, const QStringList &xLabels, const QList<Line> &lines,
    std::optional<double> yMax, QWidget *parent)
{
    const Factory *f = DeferredLibrary::part<Factory>(factoryEntry);
    return f ? f->lineChart(accessibleName, xLabels, lines, yMax, parent) : missing(accessibleName, parent);
}

QWidget *ringChart(const QString &accessibleName, const QList<Slice> &slices, QWidget *parent)
{
    const Factory *f = DeferredLibrary::part<Factory>(factoryEntry);
    return f ? f->ringChart(accessibleName, slices, parent) : missing(accessibleName, parent);
}

} // namespace Charts
