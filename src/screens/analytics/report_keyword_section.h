#pragma once

#include "core/analytics_reports.h"

#include <optional>
#include <vector>

namespace ReportSections {

class Canvas;

// The keywords as chips shaded by how often each was used.
void paintKeywords(Canvas &c, const std::optional<std::vector<Analytics::Keyword>> &keywords);
// The positive and the negative keywords as chips, each list under its own small title.
void paintSentimentWords(Canvas &c, const std::optional<Analytics::SentimentWords> &words);

} // namespace ReportSections
