#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace mutation_runner_detail {
template <typename> struct TaskValue;
template <typename T> struct TaskValue<QCoro::Task<T>>
{
    using type = T;
};
} // namespace mutation_runner_detail

/// Runs one change at a time for the screen that owns it; a second start while one runs is
/// refused without starting its action. Listeners hear of every change of `busy` until the
/// screen disposes the runner.
class MobileMutationRunner : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")
    /// A change is running.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using QObject::QObject;

    /// What `run` gives for an action of `Action`'s kind: the action's value, none when the
    /// run was refused; for an action without a value, whether it ran.
    template <typename Action>
    using Outcome = std::conditional_t<
        std::is_void_v<typename mutation_runner_detail::TaskValue<std::invoke_result_t<Action &>>::type>,
        bool,
        std::optional<typename mutation_runner_detail::TaskValue<std::invoke_result_t<Action &>>::type>>;

    /// Runs `action` (a callable giving a `QCoro::Task`) unless a change runs or the runner was
    /// disposed. The action's failure is rethrown unchanged once the runner is idle again.
    template <typename Action> [[nodiscard]] QCoro::Task<Outcome<Action>> run(Action action)
    {
        using T = typename mutation_runner_detail::TaskValue<std::invoke_result_t<Action &>>::type;
        if (m_busy || m_disposed)
            co_return Outcome<Action>{};
        QPointer<MobileMutationRunner> self(this);
        setBusy(true);
        std::exception_ptr failure;
        Outcome<Action> outcome{};
        try {
            auto task = action();
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                outcome = true;
            } else {
                outcome.emplace(co_await std::move(task));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // The screen may have deleted the runner while the change ran.
        if (self)
            self->setBusy(false);
        if (failure)
            std::rethrow_exception(failure);
        co_return outcome;
    }

    /// The owning screen has gone: no further runs and no further notifications.
    void dispose();

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool disposed() const { return m_disposed; }

Q_SIGNALS:
    void busyChanged();

private:
    void setBusy(bool busy);

    bool m_busy = false;
    bool m_disposed = false;
};
