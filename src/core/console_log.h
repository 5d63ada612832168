#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>

// A copy of the console lines in a file that rotates: where the console is invisible (a Windows
// GUI program), diagnostics are still kept. Off until enable() names a folder.
namespace ConsoleLog {

// "console.log" in the folder, then "console.log.1" (newest) to "console.log.<keptFiles>".
constexpr qint64 maxFileBytes = 1024 * 1024;
constexpr int keptFiles = 3;

// Whether a line of lineBytes bytes (its line feed included) starts a new file: only when the
// current file already holds something and the line would take it past maxBytes, so no file
// stays empty and a single long line is still written whole.
bool rotatesBefore(qint64 fileBytes, qint64 lineBytes, qint64 maxBytes = maxFileBytes);

// The renames of one rotation, oldest first, as (from, to) pairs: console.log.<kept-1> to
// console.log.<kept>, ..., console.log to console.log.1. What stood at console.log.<kept> is
// deleted before them.
QList<std::pair<QString, QString>> rotationRenames(const QString &logPath, int kept = keptFiles);

// Starts keeping the console lines in <folder>/console.log (the folder is created); false, and
// the log stays off, when the file cannot be opened.
bool enable(const QString &folder, qint64 maxBytes = maxFileBytes);
void disable();

// Appends one line (already single and free of secrets) and rotates when it is due; does
// nothing while the log is off. A failed write is dropped: the log never stops the program.
void append(const QString &line);

} // namespace ConsoleLog
