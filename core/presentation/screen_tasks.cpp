/*
 * Runs launched tasks to their end, counts them, and turns an exception into one call of the
 * failure handler.
 */
#include "screen_tasks.h"

#include <exception>
#include <optional>

void ScreenTasks::follow(QPointer<ScreenTasks> self, QCoro::Task<> task, FailureHandler onFailure)
{
    // The guard's frame owns the task; it ends on its own (nobody awaits it).
    static_cast<void>(guard(std::move(self), std::move(task), std::move(onFailure)));
}

QCoro::Task<> ScreenTasks::guard(QPointer<ScreenTasks> self, QCoro::Task<> task, FailureHandler onFailure)
{
    std::optional<QString> failure;
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QString();
    }
    // The object may have been deleted while the task waited; its count and the handler are then
    // left alone.
    if (!self)
        co_return;
    // The count drops before the handler runs, so the handler already sees the updated `busy`.
    self->finished();
    if (failure && onFailure)
        onFailure(*failure);
}

void ScreenTasks::started()
{
    if (m_running++ == 0)
        Q_EMIT busyChanged();
}

void ScreenTasks::finished()
{
    if (--m_running > 0)
        return;
    Q_EMIT busyChanged();
    Q_EMIT settled();
}
