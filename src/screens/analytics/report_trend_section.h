#pragma once

#include "core/analytics_reports.h"

#include <optional>
#include <vector>

namespace ReportSections {

class Canvas;

// Weekly food and service averages as a line chart on a fixed scale of 0 to 5, with its legend.
void paintTrends(Canvas &c, const std::optional<std::vector<Analytics::WeekPoint>> &weeks);
// Repeat customers per month as a line chart.
void paintRepeatTrend(Canvas &c, const std::optional<std::vector<Analytics::MonthPoint>> &months);

} // namespace ReportSections
