/*
 * Works out page, line and axis measures from plain numbers. The functions share no state and do
 * not call one another, so they can be used in any order.
 */
#include "core/report_layout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ReportLayout {

QString analyticsReportFileName(const QDate &day)
{
    return QStringLiteral("analytics_") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".pdf");
}

int rowsThatFit(double height, double rowHeight)
{
    // The tests are negated so that a NaN size also ends here with 0.
    if (!(rowHeight > 0) || !(height >= rowHeight))
        return 0;
    // A rounding hair below a whole row still counts as that row.
    const double rows = std::floor(height / rowHeight + 1e-9);
    return rows > 1e6 ? 1000000 : static_cast<int>(rows);
}

std::vector<int> pageRowCounts(int count, int firstRows, int fullRows)
{
    if (fullRows < 1)
        throw std::invalid_argument("a page must hold at least one row");
    std::vector<int> pages;
    if (count <= 0)
        return pages;
    // A list of 25 rows with firstRows 10 and fullRows 12 gives 10, 12, 3; a negative firstRows
    // counts as 0.
    const int first = std::max(0, std::min(firstRows, count));
    pages.push_back(first);
    for (int left = count - first; left > 0; left -= std::min(left, fullRows))
        pages.push_back(std::min(left, fullRows));
    return pages;
}

std::vector<int> wrapLines(const std::vector<double> &widths, double lineWidth, double gap)
{
    std::vector<int> starts;
    double used = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // With lineWidth 100 and gap 10, widths 40, 50, 30 give starts 0 and 2: the first two fill
        // exactly 100, which still fits.
        if (starts.empty() || used + gap + widths[i] > lineWidth) {
            starts.push_back(static_cast<int>(i));
            used = widths[i];
        } else {
            used += gap + widths[i];
        }
    }
    return starts;
}

double axisStep(double largest, int maxTicks)
{
    if (!(largest > 0) || !std::isfinite(largest) || maxTicks < 1)
        return 1;
    // For largest 70 and maxTicks 4, raw is 17.5 and power 10, so factor 2 gives step 20.
    const double raw = largest / maxTicks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        // A hair of slack keeps 5 / 5 at step 1 despite rounding in the division.
        if (factor * power >= raw * (1 - 1e-9))
            return factor * power;
    }
    return 10 * power;
}

int labelStride(int count, double labelWidth, double axisWidth)
{
    if (count <= 1 || !(labelWidth > 0) || !(axisWidth > 0))
        return 1;
    const double slot = axisWidth / count;
    // Labels 25 wide in slots of 10 need 2.5 slots, so every third is written.
    return std::max(1, static_cast<int>(std::ceil(labelWidth / slot - 1e-9)));
}

} // namespace ReportLayout
