#pragma once

#include "core/json.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace Analytics {

// Bound of each report request; one that runs out counts as a failed report.
inline constexpr std::chrono::seconds reportTimeout{30};

// Loads the eight reports strictly one after another and yields an object with all eight keys in
// table order, each holding the report's decoded JSON or null where it failed. Throws
// ApiException, before any request, when API_URL cannot be had.
QCoro::Task<Json> fetchAnalytics();

} // namespace Analytics
