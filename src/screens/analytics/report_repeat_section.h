#pragma once

#include "core/analytics_reports.h"

#include <optional>
#include <vector>

namespace ReportSections {

class Canvas;

// The repeat customers as a banded table of name, phone and feedbacks, continued over pages.
void paintRepeatList(Canvas &c, const std::optional<std::vector<Analytics::RepeatCustomer>> &repeats);

} // namespace ReportSections
