#pragma once

#include <QDate>
#include <QString>

#include <vector>

// Pure layout rules of printed reports: file names, how many rows a page holds and how lists and
// chips flow over lines and pages. Sizes are in any one unit (points in practice).
namespace ReportLayout {

// "analytics_" + day as yyyy-MM-dd + ".pdf".
QString analyticsReportFileName(const QDate &day);

// How many whole rows of rowHeight fit into height; 0 when none does (or rowHeight ≤ 0).
int rowsThatFit(double height, double rowHeight);

// The rows of a list of count rows on each page it covers: firstRows on the page where it starts
// (0 when the list has to start on the next page), fullRows on every further one. Empty for an
// empty list. Throws std::invalid_argument when fullRows < 1, as the list would never end.
std::vector<int> pageRowCounts(int count, int firstRows, int fullRows);

// Items of the given widths placed in lines of at most lineWidth, gap between neighbours, in
// order: the index of each line's first item. An item wider than a line gets a line of its own.
std::vector<int> wrapLines(const std::vector<double> &widths, double lineWidth, double gap);

// The step between a chart's value ticks so that at most maxTicks steps reach largest: 1, 2 or 5
// times a power of ten. 1 when largest ≤ 0 or maxTicks < 1 (an empty chart still has an axis).
double axisStep(double largest, int maxTicks);

// Every how many of count axis labels one is written so that labels of labelWidth do not overlap
// on an axis of axisWidth (1 = every label).
int labelStride(int count, double labelWidth, double axisWidth);

} // namespace ReportLayout
