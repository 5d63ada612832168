/*
 * Lets a plain function wait for a coroutine. A wrapper coroutine awaits the task, stores its
 * outcome through pointers to the caller's locals, sets the done flag and quits the loop the
 * caller is spinning.
 */
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>

namespace testsupport {

namespace detail {

template <class T>
QCoro::Task<> runInto(
    QCoro::Task<T> task, std::optional<T> *result, std::exception_ptr *error, bool *done, QEventLoop *loop)
{
    try {
        result->emplace(co_await task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

// There is no std::optional<void>, so a task without a result needs its own wrapper.
inline QCoro::Task<> runVoid(QCoro::Task<> task, std::exception_ptr *error, bool *done, QEventLoop *loop)
{
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline void spin(QEventLoop &loop, const bool &done, int timeoutMs)
{
    // A task that never suspended has already called quit, which does nothing to a loop not yet
    // running; exec would then sit until the timeout.
    if (done)
        return;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Either the task or the timer ends the loop, and the flag tells which.
    if (!done)
        throw std::runtime_error("task did not finish in time");
}

} // namespace detail

// Runs a task to completion on a nested event loop (tests only) and returns its result,
// rethrowing what it threw. QCoro::waitFor hangs on a throwing task; this does not.
template <class T> T await(QCoro::Task<T> task, int timeoutMs = 30000)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    (void)detail::runInto(std::move(task), &result, &error, &done, &loop);
    detail::spin(loop, done, timeoutMs);
    if (error)
        std::rethrow_exception(error);
    // Holds a value by now: done without an error means emplace ran.
    return std::move(*result);
}

inline void await(QCoro::Task<> task, int timeoutMs = 30000)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    (void)detail::runVoid(std::move(task), &error, &done, &loop);
    detail::spin(loop, done, timeoutMs);
    if (error)
        std::rethrow_exception(error);
}

} // namespace testsupport
