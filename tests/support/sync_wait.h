#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace test_support {

/// Thrown when a task does not finish in time.
class SyncWaitTimeout : public std::runtime_error
{
public:
    SyncWaitTimeout() : std::runtime_error("task did not finish in time") {}
};

namespace detail {
// Shared with the runner coroutine, which may outlive a timed-out wait.
template <typename T>
struct State {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};
struct Empty {};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<State<T>> state)
{
    try {
        state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}
inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::shared_ptr<State<Empty>> state)
{
    try {
        co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}
inline void spin(const bool &done, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!done) {
        if (timer.elapsed() > timeout.count())
            throw SyncWaitTimeout();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
}
} // namespace detail

/// Runs the event loop until the task finishes; returns its value or rethrows its failure.
template <typename T>
T syncWait(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    auto state = std::make_shared<detail::State<T>>();
    detail::capture(std::move(task), state);
    detail::spin(state->done, timeout);
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(*state->value);
}

inline void syncWait(QCoro::Task<> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    auto state = std::make_shared<detail::State<detail::Empty>>();
    detail::captureVoid(std::move(task), state);
    detail::spin(state->done, timeout);
    if (state->error)
        std::rethrow_exception(state->error);
}

/// The failure a task ends with, or none when it succeeds.
template <typename E, typename T>
std::optional<E> failureOf(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    try {
        syncWait(std::move(task), timeout);
    } catch (const E &e) {
        return e;
    }
    return std::nullopt;
}

} // namespace test_support
