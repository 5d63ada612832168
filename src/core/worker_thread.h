#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace WorkerThread {

// Runs work (a callable returning T) on a pool thread and resumes the awaiting coroutine on its
// own thread with the value, or with the exception work threw. The value is moved, never copied:
// a decoded list can be large. work must not touch widgets.
template <class Work> auto run(Work work) -> QCoro::Task<decltype(work())>
{
    using T = decltype(work());
    struct Outcome
    {
        std::unique_ptr<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        std::exception_ptr error;
    };
    auto future = QtConcurrent::run([work = std::move(work)]() mutable {
        auto outcome = std::make_shared<Outcome>();
        try {
            if constexpr (std::is_void_v<T>)
                work();
            else
                outcome->value = std::make_unique<T>(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        return outcome;
    });
    const std::shared_ptr<Outcome> outcome = co_await future;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome->value);
}

// Lets go of value, freeing it on a pool thread when this was its last holder: freeing a long
// decoded list (a hundred thousand objects) takes long enough to stop the window.
template <class T> void releaseAside(std::shared_ptr<T> &&value)
{
    std::shared_ptr<T> held = std::move(value);
    if (!held || held.use_count() > 1)
        return;
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace WorkerThread
