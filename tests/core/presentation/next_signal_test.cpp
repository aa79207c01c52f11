#include "core/presentation/next_signal.h"

#include <QTest>

#include <optional>

namespace {

/// Something a coroutine waits on: a signal with a value, and a way to go.
class Source : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void changed(int value);
};

// The wait's answer lands in `answer`; a wait that never ends leaves it empty.
QCoro::Task<> waitFor(QPointer<Source> source, std::shared_ptr<std::optional<bool>> answer)
{
    auto next = nextSignal(source, &Source::changed);
    *answer = co_await std::move(next);
}

} // namespace

/// The wait on an object's own signal ends when the signal comes and also when the object goes
/// first, so that a coroutine of a screen that was closed meanwhile ends instead of staying
/// suspended for ever.
class NextSignalTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void endsOnTheSignalOrWhenTheObjectGoes_data();
    void endsOnTheSignalOrWhenTheObjectGoes();
};

void NextSignalTest::endsOnTheSignalOrWhenTheObjectGoes_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("expected");
    QTest::newRow("signal") << "signal" << true;
    QTest::newRow("deleted") << "delete" << false;
    QTest::newRow("deleted later") << "deleteLater" << false;
    QTest::newRow("gone already") << "gone" << false;
}

void NextSignalTest::endsOnTheSignalOrWhenTheObjectGoes()
{
    QFETCH(QString, event);
    QFETCH(bool, expected);
    auto *source = new Source;
    QPointer<Source> guard(source);
    if (event == QLatin1String("gone")) {
        delete source;
        source = nullptr;
    }
    auto answer = std::make_shared<std::optional<bool>>();
    QCoro::Task<> waiting = waitFor(guard, answer);
    if (event == QLatin1String("gone")) {
        QCOMPARE(*answer, std::optional<bool>(false)); // at once
        return;
    }
    QVERIFY(!answer->has_value());
    if (event == QLatin1String("signal")) {
        Q_EMIT source->changed(3);
        delete source; // after the signal: it still counts
    } else if (event == QLatin1String("delete")) {
        delete source;
    } else {
        source->deleteLater();
    }
    QTRY_COMPARE(*answer, std::optional<bool>(expected));
    QVERIFY(!guard);
}

QTEST_MAIN(NextSignalTest)
#include "next_signal_test.moc"
