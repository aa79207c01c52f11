/*
 * Checks the counter that tracks a screen's running coroutines: it is busy from the first launch
 * until the last task ends, then settles once. Tasks are built by a callable given to launch(),
 * and a failure goes as text to an optional handler. The helpers supply tasks that end later, fail
 * later or fail in their first step, and the last two tests destroy the owner while a task is
 * under way.
 */
#include "core/network/crm_api_exception.h"
#include "core/presentation/screen_tasks.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

QCoro::Task<> after(std::chrono::milliseconds delay, int *done)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    ++*done;
}

// The message is taken by value so that it lives in the coroutine frame: a reference to the
// caller's temporary would dangle once the timer suspends.
QCoro::Task<> failingAfter(std::chrono::milliseconds delay, QString message)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    throw CrmApiException(message, CrmApiErrorKind::server, 500);
}

QCoro::Task<> failingAtOnce()
{
    throw std::logic_error("at once");
    // Not reached, but its presence makes this function a coroutine, so the exception is stored in
    // the task instead of leaving the call itself.
    co_return;
}

} // namespace

class ScreenTasksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void busyUntilTheLastTaskEnds();
    void failureReportedOnceWithItsText();
    void failureWithoutHandlerIsDropped();
    void ownerGoneMeanwhile();
    void ownerGoneInTheFirstStep();
};

void ScreenTasksTest::busyUntilTheLastTaskEnds()
{
    ScreenTasks tasks;
    QSignalSpy busy(&tasks, &ScreenTasks::busyChanged);
    QSignalSpy settled(&tasks, &ScreenTasks::settled);
    int done = 0;
    tasks.launch([&] { return after(30ms, &done); });
    tasks.launch([&] { return after(60ms, &done); });
    QVERIFY(tasks.busy());
    QCOMPARE(tasks.running(), 2);
    QVERIFY(settled.wait(2000));
    // One settle for the pair: the first to end leaves the other in flight.
    QCOMPARE(done, 2);
    QCOMPARE(settled.count(), 1);
    QVERIFY(!tasks.busy());
    QCOMPARE(busy.count(), 2); // on, then off
}

void ScreenTasksTest::failureReportedOnceWithItsText()
{
    ScreenTasks tasks;
    QStringList failures;
    QSignalSpy settled(&tasks, &ScreenTasks::settled);
    tasks.launch([&] { return failingAfter(10ms, QStringLiteral("El CRM no responde.")); },
                 [&](const QString &message) { failures << message; });
    tasks.launch([&] { return failingAtOnce(); }, [&](const QString &message) { failures << message; });
    QVERIFY(settled.wait(2000));
    // The order follows the failures and not the launches: the second task fails at once, the
    // first 10 ms later.
    QCOMPARE(failures, (QStringList{QStringLiteral("at once"), QStringLiteral("El CRM no responde.")}));
    QVERIFY(!tasks.busy());
}

void ScreenTasksTest::failureWithoutHandlerIsDropped()
{
    ScreenTasks tasks;
    QSignalSpy settled(&tasks, &ScreenTasks::settled);
    tasks.launch([&] { return failingAtOnce(); });
    // No wait here: the task ends inside launch(), so the signal has already been emitted when it
    // returns.
    QCOMPARE(settled.count(), 1);
    QVERIFY(!tasks.busy());
}

void ScreenTasksTest::ownerGoneMeanwhile()
{
    auto tasks = std::make_unique<ScreenTasks>();
    int reported = 0;
    tasks->launch([&] { return failingAfter(20ms, QStringLiteral("late")); }, [&](const QString &) { ++reported; });
    tasks.reset();
    // Runs the event loop well past the 20 ms timer, so the orphaned task does get to fail.
    QTest::qWait(80);
    // The screen that asked is gone: nobody is told.
    QCOMPARE(reported, 0);
}

void ScreenTasksTest::ownerGoneInTheFirstStep()
{
    // A task runs eagerly: its first step may remove the screen (the gate does on unlock)
    // before the task is handed back. The count must not touch the object afterwards.
    auto *tasks = new ScreenTasks;
    // After launch() the raw pointer dangles; QPointer resets itself when the object is destroyed
    // and can still be asked.
    QPointer<ScreenTasks> watched(tasks);
    int reported = 0;
    tasks->launch(
        [&]() -> QCoro::Task<> {
            delete tasks;
            return failingAtOnce();
        },
        [&](const QString &) { ++reported; });
    QVERIFY(watched.isNull());
    QCOMPARE(reported, 0);
}

QTEST_GUILESS_MAIN(ScreenTasksTest)
#include "screen_tasks_test.moc"
