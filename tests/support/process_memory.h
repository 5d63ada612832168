#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

namespace testsupport {

// A memory figure of this process in KB from /proc/self/status: "VmRSS" (resident now) or
// "VmHWM" (the most it has been resident). -1 where the kernel does not report it.
inline long long processMemoryKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Read whole: the kernel reports a size of 0 for the file.
    const QByteArray prefix = QByteArray(field) + ':';
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace testsupport
