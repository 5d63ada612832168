#pragma once

#include "core/analytics_reports.h"

#include <optional>
#include <vector>

namespace ReportSections {

class Canvas;

// The sentiment ring with its legend of labels and shares beside it.
void paintSentiment(Canvas &c, const std::optional<std::vector<Analytics::SentimentSection>> &sections);

} // namespace ReportSections
