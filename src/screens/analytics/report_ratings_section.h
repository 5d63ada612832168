#pragma once

#include "screens/analytics/analytics_report_painter.h"

#include <optional>
#include <vector>

namespace ReportSections {

class Canvas;

// The restaurant's name when known, the report's title and when it was created, then a rule.
void paintTitle(Canvas &c, const AnalyticsReportData &data);
// The daily, weekly and monthly rating cards in a row.
void paintRatings(Canvas &c, const std::optional<std::vector<AnalyticsReportData::Rating>> &ratings);

} // namespace ReportSections
