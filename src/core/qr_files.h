#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QString>

// File access of the QR screen: whole-file writes that never leave a half-written file under the
// final name, and bounded reads of picked images.
namespace QrFiles {

// A file that could not be read or written; shown as
// "FileSystemException: <action>, path = '<path>' (<reason>)".
class FileSystemException : public Failure
{
public:
    FileSystemException(const QString &action, const QString &path, const QString &reason);
};

// Writes bytes to a temporary file beside path and renames it into place, replacing an existing
// file. Throws FileSystemException; on failure the temporary file is removed and path untouched.
void writeReplacing(const QString &path, const QByteArray &bytes);

// The whole file, at most maxBytes long. Throws FileSystemException when it cannot be opened or
// read, or is longer.
QByteArray readBounded(const QString &path, qint64 maxBytes);

} // namespace QrFiles
