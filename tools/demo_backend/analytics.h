#pragma once

// The analytics reports of the demo backend, computed from the restaurant's own
// feedback so that the numbers agree with the feedback list.

#include "store.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace demo {

using AnalyticsReport = std::function<Reply(const Store &store, int accountId)>;

// Path and report of every analytics route, "top-tables" included.
std::vector<std::pair<std::string, AnalyticsReport>> analyticsRoutes();

} // namespace demo
