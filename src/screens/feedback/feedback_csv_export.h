#pragma once

#include "core/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

// "Export CSV" of the feedback screen: the entries shown, in list order, as a CSV file in the
// Downloads folder. The file is built and written on a pool thread, so that a long list never
// freezes the window.
namespace FeedbackCsvExport {

// Writes entries[i] for each of indices as "feedback_" + today's local date + ".csv" (numbered
// when that name is taken) and gives the text for the message bar: "Exported N entries to " +
// the file name, or "Export failed: " + why. Never throws.
QCoro::Task<QString> exportEntries(std::shared_ptr<const Json> entries, std::vector<int> indices);

} // namespace FeedbackCsvExport
