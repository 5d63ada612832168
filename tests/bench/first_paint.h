#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>

// Quits the application after the first paint of a widget of class className, printing the
// milliseconds since the launch stamp the caller passed (VORNEX_LAUNCH_NS, wall clock in ns).
class FirstPaintQuit : public QObject
{
public:
    explicit FirstPaintQuit(const char *className)
        : m_className(className)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && watched->inherits(m_className)) {
            m_done = true;
            const qint64 launched = qEnvironmentVariable("VORNEX_LAUNCH_NS").toLongLong();
            const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                                   .count();
            std::printf("%.1f\n", double(now - launched) / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    const char *m_className;
    bool m_done = false;
};
