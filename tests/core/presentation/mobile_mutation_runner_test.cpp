/*
 * Checks that MobileMutationRunner runs one asynchronous change at a time, reports when it is
 * busy, and passes values and failures through, and that failures become the right message for the
 * user. A Change supplies an action that stops at its Gate, so a test can look at the runner in
 * the middle of a run and then open the gate. start() launches a run without blocking and collects
 * its end in a shared Outcome. The message tests are separate and need no runner.
 */
#include "core/presentation/mobile_attachment_reader.h"
#include "core/presentation/mobile_mutation_error_message.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "tests/support/sync_wait.h"

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <memory>
#include <stdexcept>

using namespace test_support;

namespace {

/// Holds a change until the test lets it finish.
class Gate : public QObject
{
    Q_OBJECT
public:
    void open()
    {
        // Set before the signal, so a coroutine that resumes inside the emit already finds the
        // gate open.
        opened = true;
        Q_EMIT openedChanged();
    }
    // Returns at once if the gate is already open, since the signal has then been sent and waiting
    // for it would never end.
    QCoro::Task<> wait()
    {
        if (!opened)
            co_await qCoro(this, &Gate::openedChanged);
    }
    bool opened = false;

Q_SIGNALS:
    void openedChanged();
};

/// A change that waits for its gate and counts its starts.
struct Change
{
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    // Shared with every action made from this change, so the test can read the count after the
    // action has been moved into the runner.
    std::shared_ptr<int> starts = std::make_shared<int>(0);

    auto action(int value) const
    {
        // The coroutine reads its captures from the closure object, not from its own frame, so
        // whoever runs the action must keep the closure alive until the task ends.
        return [gate = gate, starts = starts, value]() -> QCoro::Task<int> {
            // Counted before the wait, so a run held at the gate already shows as started.
            ++*starts;
            co_await gate->wait();
            co_return value;
        };
    }
};

struct Outcome
{
    bool done = false;
    std::optional<int> value;
    std::exception_ptr failure;
};

// Takes the shared outcome by value, which keeps it alive in the coroutine frame however long the
// task takes.
QCoro::Task<> collect(QCoro::Task<std::optional<int>> task, std::shared_ptr<Outcome> into)
{
    try {
        into->value = co_await std::move(task);
    } catch (...) {
        into->failure = std::current_exception();
    }
    // Set last on both paths, so a test that sees done can rely on value and failure being final.
    into->done = true;
}

std::shared_ptr<Outcome> start(QCoro::Task<std::optional<int>> task)
{
    auto outcome = std::make_shared<Outcome>();
    // A QCoro task starts running when it is called and goes on after its Task object is dropped.
    // The run has therefore reached its first suspension by the time start() returns.
    collect(std::move(task), outcome);
    return outcome;
}

/// A failure the test recognises by its identity.
class MarkedFailure : public std::runtime_error
{
public:
    explicit MarkedFailure(int mark) : std::runtime_error("marked"), mark(mark) {}
    int mark;
};

} // namespace

Q_DECLARE_METATYPE(CrmApiErrorKind)

class MobileMutationRunnerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void runsAndReportsBusy();
    void secondRunIsRefusedWithoutStarting();
    void failureIsRethrownUnchanged();
    void disposedRunnerRefusesAndStaysSilent();
    void actionWithoutValue();
    void errorMessages_data();
    void errorMessages();
    void otherFailuresShowTheirText();
};

void MobileMutationRunnerTest::runsAndReportsBusy()
{
    MobileMutationRunner runner;
    QSignalSpy spy(&runner, &MobileMutationRunner::busyChanged);
    Change change;
    const auto outcome = start(runner.run(change.action(7)));
    // No event loop turn is needed: the runner becomes busy inside run(), before the action first
    // waits.
    QVERIFY(runner.busy());
    QCOMPARE(spy.count(), 1);
    change.gate->open();
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value, std::optional<int>(7));
    QVERIFY(!runner.busy());
    // One signal for becoming busy and one for becoming idle again.
    QCOMPARE(spy.count(), 2);
}

void MobileMutationRunnerTest::secondRunIsRefusedWithoutStarting()
{
    MobileMutationRunner runner;
    Change first;
    Change second;
    const auto running = start(runner.run(first.action(1)));
    const auto refused = start(runner.run(second.action(2)));
    // The refusal doesn't suspend, so the outcome is complete as soon as start() returns. An empty
    // value is how a refused run differs from one that finished with a result.
    QVERIFY(refused->done);
    QCOMPARE(refused->value, std::nullopt);
    QCOMPARE(*second.starts, 0);
    first.gate->open();
    QTRY_VERIFY(running->done);
    QCOMPARE(running->value, std::optional<int>(1));
    QCOMPARE(*first.starts, 1);
    // Idle again: the next run goes ahead.
    second.gate->open();
    QCOMPARE(syncWait(runner.run(second.action(3))), std::optional<int>(3));
}

void MobileMutationRunnerTest::failureIsRethrownUnchanged()
{
    MobileMutationRunner runner;
    QSignalSpy spy(&runner, &MobileMutationRunner::busyChanged);
    auto thrown = std::make_shared<std::exception_ptr>();
    auto task = runner.run([thrown]() -> QCoro::Task<int> {
        // Lets the failure happen after a suspension, when it has to travel back through the
        // resumed coroutines.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        try {
            throw MarkedFailure(42);
        } catch (...) {
            *thrown = std::current_exception();
            throw;
        }
        co_return 0;
    });
    const auto outcome = start(std::move(task));
    QTRY_VERIFY(outcome->done);
    QVERIFY(outcome->failure);
    // Two exception_ptr compare equal only if they refer to the same exception object, so a copied
    // or wrapped failure would not pass.
    QVERIFY(outcome->failure == *thrown); // the very same failure object
    QVERIFY(!runner.busy());
    QCOMPARE(spy.count(), 2);
}

void MobileMutationRunnerTest::disposedRunnerRefusesAndStaysSilent()
{
    MobileMutationRunner runner;
    Change change;
    int heard = 0;
    connect(&runner, &MobileMutationRunner::busyChanged, this, [&heard] { ++heard; });
    const auto running = start(runner.run(change.action(5)));
    QCOMPARE(heard, 1);
    // Disposal doesn't cancel the change already running. It still ends and delivers its 5, but
    // the runner sends no further busyChanged.
    runner.dispose();
    QVERIFY(runner.disposed());
    // Nobody hears of the end, not even a listener that came after the disposal.
    int lateHeard = 0;
    connect(&runner, &MobileMutationRunner::busyChanged, this, [&lateHeard] { ++lateHeard; });
    change.gate->open();
    QTRY_VERIFY(running->done);
    QCOMPARE(running->value, std::optional<int>(5));
    QCOMPARE(heard, 1);
    QCOMPARE(lateHeard, 0);

    Change after;
    // The gate is open beforehand, so the action would finish at once if it were started. The
    // count of 0 shows that it was refused, not held up.
    after.gate->open();
    QCOMPARE(syncWait(runner.run(after.action(6))), std::nullopt);
    QCOMPARE(*after.starts, 0);
}

void MobileMutationRunnerTest::actionWithoutValue()
{
    MobileMutationRunner runner;
    auto ran = std::make_shared<bool>(false);
    // For an action that returns nothing, run() gives a bool instead of an optional: true if the
    // action ran, false if it was refused.
    QVERIFY(syncWait(runner.run([ran]() -> QCoro::Task<> {
        *ran = true;
        co_return;
    })));
    QVERIFY(*ran);
    runner.dispose();
    QVERIFY(!syncWait(runner.run([]() -> QCoro::Task<> { co_return; })));
}

void MobileMutationRunnerTest::errorMessages_data()
{
    QTest::addColumn<CrmApiErrorKind>("kind");
    QTest::addColumn<int>("status"); // 0: none
    QTest::addColumn<QString>("expected");
    const QString conflict =
        QStringLiteral("El registro cambió en el CRM. Recarga la ficha antes de continuar.");
    const QString session = QStringLiteral("Tu sesión o permiso ha cambiado. Vuelve a cargar la pantalla.");
    const QString forbidden = QStringLiteral("No tienes permiso para realizar esta acción.");
    // Status 409 outranks the kind, so all three rows with it expect the conflict text, even those
    // marked unauthorized or forbidden.
    QTest::newRow("409") << CrmApiErrorKind::server << 409 << conflict;
    QTest::newRow("409 unauthorized") << CrmApiErrorKind::unauthorized << 409 << conflict;
    QTest::newRow("409 forbidden") << CrmApiErrorKind::forbidden << 409 << conflict;
    QTest::newRow("unauthorized") << CrmApiErrorKind::unauthorized << 401 << session;
    QTest::newRow("forbidden") << CrmApiErrorKind::forbidden << 403 << forbidden;
    QTest::newRow("forbidden without status") << CrmApiErrorKind::forbidden << 0 << forbidden;
    // Neither the status nor the kind has a fixed text here, so the exception's own message is
    // what the user sees.
    QTest::newRow("422 own text") << CrmApiErrorKind::server << 422
                                  << QStringLiteral("El título es obligatorio.");
    QTest::newRow("network own text")
        << CrmApiErrorKind::network << 0 << QStringLiteral("Sin conexión con el CRM.");
}

void MobileMutationRunnerTest::errorMessages()
{
    QFETCH(CrmApiErrorKind, kind);
    QFETCH(int, status);
    QFETCH(QString, expected);
    // Only the two rows that keep their own text put the expected text into the exception. The
    // others carry a different one, so a match proves that it was replaced.
    const QString own = QTest::currentDataTag() == QByteArray("422 own text") ||
                                QTest::currentDataTag() == QByteArray("network own text")
                            ? expected
                            : QStringLiteral("texto del servidor");
    const CrmApiException failure(own, kind, status == 0 ? std::nullopt : std::optional<int>(status));
    QCOMPARE(mobileMutationErrorMessage(failure), expected);
    // Through the general overload too.
    QCOMPARE(mobileMutationErrorMessage(static_cast<const std::exception &>(failure)), expected);
}

void MobileMutationRunnerTest::otherFailuresShowTheirText()
{
    QCOMPARE(mobileMutationErrorMessage(std::runtime_error("No se pudo leer el archivo.")),
             QStringLiteral("No se pudo leer el archivo."));
    // Failures that don't come from the CRM have no fixed text and show their own message,
    // whatever their type.
    QCOMPARE(mobileMutationErrorMessage(MobileAttachmentTooLargeException()),
             QStringLiteral("El archivo supera el límite de 8 MB."));
}

QTEST_GUILESS_MAIN(MobileMutationRunnerTest)
#include "mobile_mutation_runner_test.moc"
