#pragma once

#include "../support/process_memory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>

// Quits the application once the first paint of a widget of class className is done, printing
// one line: the milliseconds since the launch stamp the caller passed (VORNEX_LAUNCH_NS, wall
// clock in ns) and the peak resident memory in KB up to then (-1 where the kernel does not report
// it). The figures are taken on the turn of the event loop after the paint event arrived: the
// event comes before anything is drawn, and the window's whole repaint (the widget and all its
// children) runs in that one turn.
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
            QTimer::singleShot(0, qApp, [] {
                const qint64 launched = qEnvironmentVariable("VORNEX_LAUNCH_NS").toLongLong();
                const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                                       .count();
                std::printf("%.1f %lld\n", double(now - launched) / 1e6, testsupport::processMemoryKb("VmHWM"));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    const char *m_className;
    bool m_done = false;
};
