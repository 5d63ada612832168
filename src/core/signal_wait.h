#pragma once

#include <QObject>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <chrono>

// Emits fired once, at the first fire(); later calls do nothing until rearm(). A coroutine
// awaiting fired is resumed through a queued call, so a second emission before that call runs
// would post a second resume of a frame that has moved on by then. A waiter that awaits fired
// again (a loop) calls rearm() once it has woken.
class FireOnce : public QObject
{
    Q_OBJECT
public:
    void fire();
    void rearm() { m_fired = false; }
    bool hasFired() const { return m_fired; }

Q_SIGNALS:
    void fired();

private:
    bool m_fired = false;
};

// Waits until sender emits signal or the bound passes, whichever comes first, and tells whether
// the signal came. Both may happen before the waiting coroutine runs again: the answer is then
// true, and the coroutine is resumed exactly once.
template <class Sender, class Signal>
QCoro::Task<bool> waitForSignal(Sender *sender, Signal signal, std::chrono::milliseconds bound)
{
    FireOnce first;
    bool signalled = false;
    QObject::connect(sender, signal, &first, [&first, &signalled] {
        signalled = true;
        first.fire();
    });
    // A precise timer: the default coarse one may fire up to 5 % early.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &first, &FireOnce::fire);
    timer.start(bound);
    co_await qCoro(&first, &FireOnce::fired);
    co_return signalled;
}
