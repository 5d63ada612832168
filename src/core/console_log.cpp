/*
 * Keeps one process-wide log file behind a mutex. Each append first checks whether its line still
 * fits; if not, the numbered files move up by one and a new file is opened under the base name. A
 * null file pointer means the log is off.
 */
#include "core/console_log.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <mutex>

namespace ConsoleLog {

namespace {

struct State
{
    std::mutex mutex;
    std::unique_ptr<QFile> file;
    qint64 maxBytes = maxFileBytes;
};

State &state()
{
    static State s;
    return s;
}

bool openForAppend(QFile &file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

} // namespace

bool rotatesBefore(qint64 fileBytes, qint64 lineBytes, qint64 maxBytes)
{
    // With a limit of 1024 and 1000 bytes written, a 24-byte line still fits, while a 25-byte line
    // rotates.
    return fileBytes > 0 && fileBytes + lineBytes > maxBytes;
}

QList<std::pair<QString, QString>> rotationRenames(const QString &logPath, int kept)
{
    QList<std::pair<QString, QString>> renames;
    // Counts down so that each target name has just been vacated: for 3 kept files, .2 goes to .3,
    // then .1 to .2.
    for (int i = kept - 1; i >= 1; --i)
        renames.append(
            {logPath + QLatin1Char('.') + QString::number(i), logPath + QLatin1Char('.') + QString::number(i + 1)});
    if (kept >= 1)
        renames.append({logPath, logPath + QStringLiteral(".1")});
    return renames;
}

bool enable(const QString &folder, qint64 maxBytes)
{
    auto file = std::make_unique<QFile>(QDir(folder).filePath(QStringLiteral("console.log")));
    // Opened before the shared state is touched, so a failure leaves that state as it was.
    if (!QDir().mkpath(folder) || !openForAppend(*file))
        return false;
    State &s = state();
    const std::lock_guard lock(s.mutex);
    s.file = std::move(file);
    s.maxBytes = maxBytes;
    return true;
}

void disable()
{
    State &s = state();
    const std::lock_guard lock(s.mutex);
    s.file.reset();
}

void append(const QString &line)
{
    State &s = state();
    const std::lock_guard lock(s.mutex);
    if (!s.file)
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    if (rotatesBefore(s.file->size(), bytes.size(), s.maxBytes)) {
        const QString path = s.file->fileName();
        s.file->close();
        // QFile::rename does not overwrite an existing file, so the oldest one has to go first.
        QFile::remove(path + QLatin1Char('.') + QString::number(keptFiles));
        for (const auto &[from, to] : rotationRenames(path))
            QFile::rename(from, to);
        if (!openForAppend(*s.file)) {
            s.file.reset(); // the folder is gone or unwritable: the log stops, the program not
            return;
        }
    }
    if (s.file->write(bytes) == bytes.size())
        s.file->flush();
}

} // namespace ConsoleLog
