/*
 * Writes and reads whole files and reports each failure as a FileSystemException carrying the
 * action, the path and Qt's reason or the size limit. Writing goes through a temporary file that
 * takes the target's name only on commit, and reading applies its limit both before and after the
 * data is loaded.
 */
#include "core/qr_files.h"

#include <QFile>
#include <QSaveFile>

namespace QrFiles {

FileSystemException::FileSystemException(const QString &action, const QString &path, const QString &reason)
    : Failure(QStringLiteral("FileSystemException: %1, path = '%2' (%3)").arg(action, path, reason))
{ }

void writeReplacing(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes beside the target and renames on commit; a failed write or commit
    // removes the temporary file.
    QSaveFile file(path);
    // With the fallback on, Qt would write straight into the target when no temporary file can be
    // created beside it, and a failure could then leave it damaged.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemException(QStringLiteral("Cannot open file"), path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // The reason is taken before cancelling, so the message describes the failed write.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileSystemException(QStringLiteral("Cannot write file"), path, reason);
    }
    if (!file.commit())
        throw FileSystemException(QStringLiteral("Cannot write file"), path, file.errorString());
}

QByteArray readBounded(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException(QStringLiteral("Cannot open file"), path, file.errorString());
    if (file.size() > maxBytes) {
        throw FileSystemException(QStringLiteral("Cannot read file"), path,
            QStringLiteral("larger than %1 MB").arg(maxBytes / (1024 * 1024)));
    }
    // One byte beyond the limit is requested so that a file that grew after the size check, or
    // whose reported size was too small, is noticed without being loaded whole.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw FileSystemException(QStringLiteral("Cannot read file"), path, file.errorString());
    if (bytes.size() > maxBytes) {
        throw FileSystemException(QStringLiteral("Cannot read file"), path,
            QStringLiteral("larger than %1 MB").arg(maxBytes / (1024 * 1024)));
    }
    return bytes;
}

} // namespace QrFiles
