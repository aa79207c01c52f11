#pragma once

#include "core/presentation/one_shot_result.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>

/// Waits for the next `signal` of `object`: true when it came, false when `object` went first
/// (or was gone already). QCoro's own wait on a signal never ends once its object is deleted,
/// and the waiting frame is never freed; this one also ends on `destroyed`.
template <typename T, typename... Args>
[[nodiscard]] QCoro::Task<bool> nextSignal(QPointer<T> object, void (T::*signal)(Args...))
{
    if (!object)
        co_return false;
    auto woken = std::make_shared<OneShotResult>();
    auto came = std::make_shared<bool>(false);
    OneShotResult *wake = woken.get();
    QObject::connect(object.data(), signal, wake, [wake, came] {
        *came = true;
        wake->complete();
    });
    // Later, not inside the object's destructor.
    QObject::connect(object.data(), &QObject::destroyed, wake, [wake] { wake->complete(); }, Qt::QueuedConnection);
    auto waiting = OneShotResult::wait(std::move(woken));
    co_await std::move(waiting);
    co_return *came;
}
