#include "screens/feedback/feedback_csv_export.h"

#include "core/errors.h"
#include "core/export_files.h"
#include "core/feedback_csv.h"
#include "core/worker_thread.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>

namespace FeedbackCsvExport {

namespace {

QString failureText(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->displayText();
    // Library messages are not written for users; they stay off the screen.
    return QStringLiteral("Exception: Unexpected error");
}

} // namespace

QCoro::Task<QString> exportEntries(std::shared_ptr<const Json> entries, std::vector<int> indices)
{
    if (!entries)
        entries = std::make_shared<const Json>(Json::array());
    const auto size = entries->is_array() ? qsizetype(entries->size()) : 0;
    const auto count = std::count_if(indices.begin(), indices.end(), [size](int i) { return i >= 0 && i < size; });
    try {
        const QString folder = ExportFiles::downloadsFolder();
        const QString fileName = FeedbackCsv::fileName(QDate::currentDate());
        // The list is shared, not copied: the screen may load a new one while this runs.
        // Named, not a temporary inside co_await: GCC 12 can destroy such a temporary twice.
        auto saving = WorkerThread::run([entries = std::move(entries), indices = std::move(indices), folder, fileName] {
            return FeedbackCsv::saveInFolder(folder, fileName, *entries, indices);
        });
        const QString path = co_await saving;
        const QString name = QFileInfo(path).fileName();
        co_return QStringLiteral("Exported %1 entries to ").arg(count) + name;
    } catch (const std::exception &error) {
        co_return QStringLiteral("Export failed: ") + failureText(error);
    }
}

} // namespace FeedbackCsvExport
