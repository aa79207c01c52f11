#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <type_traits>

/// The work a screen starts and nobody awaits (a tap, a timer, a first load). A task that
/// nobody awaits would keep its failure to itself, so every launch catches at its top and hands
/// the failure's text to `onFailure` exactly once. Counts the tasks in flight: `busy` while any
/// runs, `settled()` whenever the last one ends (tests wait for it). Changes a user starts go
/// through `MobileMutationRunner`, which refuses a second start; this class refuses nothing.
class ScreenTasks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")
    /// At least one task runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    /// What a failure hands on: the exception's text (empty for a failure that is no exception).
    using FailureHandler = std::function<void(const QString &message)>;

    using QObject::QObject;

    /// Calls `start` at once (it gives the task: `[this] { return reload(); }`) and follows the
    /// task. `onFailure` (when given) hears of a failure while this object lives; without one the
    /// failure is dropped here on purpose: the task reports its own. The count goes up before the
    /// task's first step: a task runs eagerly and may end, or delete this object's screen, before
    /// it is handed back.
    template <typename Start>
        requires std::is_invocable_r_v<QCoro::Task<>, Start &>
    void launch(Start start, FailureHandler onFailure = {})
    {
        QPointer<ScreenTasks> self(this);
        started();
        QCoro::Task<> task = start();
        follow(std::move(self), std::move(task), std::move(onFailure));
    }

    [[nodiscard]] bool busy() const { return m_running > 0; }
    [[nodiscard]] int running() const { return m_running; }

Q_SIGNALS:
    void busyChanged();
    /// The last task in flight has ended, whatever its outcome.
    void settled();

private:
    static void follow(QPointer<ScreenTasks> self, QCoro::Task<> task, FailureHandler onFailure);
    static QCoro::Task<> guard(QPointer<ScreenTasks> self, QCoro::Task<> task, FailureHandler onFailure);
    void started();
    void finished();

    int m_running = 0;
};
