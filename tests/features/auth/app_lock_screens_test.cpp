/*
 * Drives the view-models of the PIN unlock and set-up screens without a window: the tests call
 * submit(), wait for the screen's tasks to settle and check the error, the busy state and the
 * callback. For unlocking, a Device supplies in-memory storage and a clock the test can move, and
 * the failure count is read straight from the stored record. For set-up, the PIN comes back either
 * through a callback or as the result of a page pushed on a Navigator. Each test builds its own
 * objects, so none depends on another having run.
 */
#include "core/models/json.h"
#include "core/services/session_store.h"
#include "features/auth/app_lock_screen.h"
#include "features/auth/app_lock_setup_screen.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/sync_wait.h"

#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

const QString destination = QStringLiteral("dest-1");
const QString rightPin = QStringLiteral("246810");
// 2024-03-10 14:59:30 in Madrid (UTC+1).
const QDateTime madridAfternoon = QDateTime::fromString(QStringLiteral("2024-03-10T13:59:30Z"), Qt::ISODate);

// Pins the hour format, so the expected texts don't depend on the settings of the machine that
// runs the tests.
class FixedHourFormat : public HourFormatSetting
{
public:
    explicit FixedHourFormat(bool use24) : m_use24(use24) {}
    [[nodiscard]] bool use24HourFormat() const override { return m_use24; }

private:
    bool m_use24;
};

// Makes a callback really suspend. One without a wait can finish inside submit(), which leaves no
// moment in which to see the screen busy.
QCoro::Task<> pause(std::chrono::milliseconds length)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(length);
    co_await timer;
}

/// A device with one destination whose PIN is `rightPin` (unless asked otherwise).
struct Device
{
    // Storage and clock are shared with the screens built from context(), so a test can still
    // change the delay, the read failures or the time afterwards. The hour format is copied when
    // context() is called and must be set before.
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(madridAfternoon);
    bool use24 = true;

    [[nodiscard]] AppLockScreenContext context() const
    {
        AppLockSettings lock;
        // configure() takes its lock settings from here too, so a PIN is stored and checked with
        // the same number of passes.
        lock.hashPasses = 3;
        return {storage, clock, lock, std::make_shared<FixedHourFormat>(use24),
                QTimeZone(QByteArrayLiteral("Europe/Madrid"))};
    }
    // Writes the PIN through a separate store over the same storage, as if it had been set up
    // earlier. The tests call it before they slow the storage down or make it fail.
    void configure(const QString &pin = rightPin) const
    {
        const AppLockStore store(storage, clock, context().lock);
        syncWait(store.configure(destination, pin));
    }
    // Returns -1 when there is no readable record, which keeps "no PIN stored" apart from "stored,
    // with no failures" (0).
    [[nodiscard]] qint64 failures() const
    {
        const std::optional<Json> record =
            json::parse(storage->values.value(SessionStore::appLockKey(destination)));
        return record ? json::integerOf(*record, "failures") : -1;
    }
};

/// Types `pin` into the unlock screen, confirms and waits for the attempt to end.
void attempt(AppLockScreen &screen, const QString &pin)
{
    // The spy must exist before submit(), because the attempt may settle inside that call. For the
    // same reason the count is looked at first: wait() would sit out its five seconds for a second
    // signal. A timeout marks the test as failed but returns only from this helper, so the caller
    // goes on.
    QSignalSpy finished(screen.tasks(), &ScreenTasks::settled);
    screen.submit(pin);
    QVERIFY(finished.count() == 1 || finished.wait(5000));
}

/// True when no property of `model` reads `secret`: a typed PIN stays in the page's field.
bool holdsNoProperty(const QObject &model, const QString &secret)
{
    // The property list includes inherited ones. The check looks for the secret anywhere in the
    // text, so a PIN inside a longer message is found too. Values that have no text form read as
    // empty and pass.
    const QMetaObject *meta = model.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        if (meta->property(i).read(&model).toString().contains(secret))
            return false;
    }
    return true;
}

} // namespace

/// The unlock and set-up screens' view-models against the real PIN store over memory storage.
class AppLockScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A slot ending in _data fills the table for the test of the same name, which then runs once
    // for each row.
    void unlockOutcomes_data();
    void unlockOutcomes();
    void lockoutTexts_data();
    void lockoutTexts();
    void lockoutHoldsEvenTheRightPinUntilItEnds();
    void timeOfDay_data();
    void timeOfDay();
    void busyWhileChecking();
    void doubleConfirmChecksOnce();
    void failuresEndTheAttemptSilently_data();
    void failuresEndTheAttemptSilently();
    void screenRemovedByItsCallback();

    void setupRefusals_data();
    void setupRefusals();
    void setupHandsThePinToItsCallback();
    void setupCallbackFailureKeepsTheScreen();
    void setupDoubleConfirmHandsOverOnce();
    void pushedSetupReturnsThePinOnce();
    void pushedSetupLeftByBackReturnsNothing();
};

void AppLockScreensTest::unlockOutcomes_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<QString>("error");
    // The count expected after one attempt; -1 means there is still no record.
    QTest::addColumn<qint64>("failures");
    QTest::newRow("right PIN") << true << rightPin << true << "" << qint64(0);
    QTest::newRow("wrong PIN") << true << "135791" << false << "PIN incorrecto." << qint64(1);
    // Passed as typed: the store counts any wrong text.
    QTest::newRow("blank around the right PIN")
        << true << " 246810" << false << "PIN incorrecto." << qint64(1);
    QTest::newRow("short text") << true << "24" << false << "PIN incorrecto." << qint64(1);
    // Without a record even this PIN gets the ordinary error, and the attempt creates no record.
    QTest::newRow("no PIN record") << false << rightPin << false << "PIN incorrecto." << qint64(-1);
}

void AppLockScreensTest::unlockOutcomes()
{
    QFETCH(bool, configured);
    QFETCH(QString, typed);
    QFETCH(bool, unlocked);
    QFETCH(QString, error);
    QFETCH(qint64, failures);

    Device device;
    if (configured)
        device.configure();
    int calls = 0;
    AppLockScreen screen(
        destination,
        [&calls]() -> QCoro::Task<> {
            ++calls;
            co_return;
        },
        device.context());
    attempt(screen, typed);

    QCOMPARE(calls, unlocked ? 1 : 0);
    QCOMPARE(screen.error(), error);
    QVERIFY(holdsNoProperty(screen, typed));
    QVERIFY(!screen.busy());
    QCOMPARE(device.failures(), failures);

    // Pressing again sends the field's text again.
    if (!unlocked && configured) {
        // Each wrong attempt counts, even with the same text: 1 becomes 2.
        attempt(screen, typed);
        QCOMPARE(device.failures(), failures + 1);
    }
}

// Each end is the row's time in Madrid plus one minute, with the seconds cut off. 13:59:30 UTC is
// 14:59:30 there, the lock ends at 15:00:30 and the text says 15:00. In the midnight row 23:30 UTC
// is 00:30 of the next day, which gives 12:31 AM. In July the offset is two hours, so 10:00 UTC
// leads to 12:01.
void AppLockScreensTest::lockoutTexts_data()
{
    QTest::addColumn<bool>("use24");
    QTest::addColumn<QString>("clock"); // UTC
    QTest::addColumn<QString>("text");
    QTest::newRow("24-hour clock") << true << "2024-03-10T13:59:30Z"
                                   << "Demasiados intentos. Inténtalo a las 15:00.";
    QTest::newRow("12-hour clock") << false << "2024-03-10T13:59:30Z"
                                   << "Demasiados intentos. Inténtalo a las 3:00 PM.";
    QTest::newRow("24-hour, early hour padded") << true << "2024-03-10T07:04:10Z"
                                                << "Demasiados intentos. Inténtalo a las 08:05.";
    QTest::newRow("12-hour, past midnight") << false << "2024-03-09T23:30:00Z"
                                            << "Demasiados intentos. Inténtalo a las 12:31 AM.";
    // Summer time: the end is shown in the local time of that moment.
    QTest::newRow("summer time") << true << "2024-07-01T10:00:00Z"
                                 << "Demasiados intentos. Inténtalo a las 12:01.";
}

void AppLockScreensTest::lockoutTexts()
{
    QFETCH(bool, use24);
    QFETCH(QString, clock);
    QFETCH(QString, text);

    Device device;
    device.use24 = use24;
    // Set before the PIN is stored and the screen is built, so the whole run happens at the row's
    // time.
    device.clock->current = QDateTime::fromString(clock, Qt::ISODate);
    device.configure();
    // The unlock callback can stay empty because no attempt in this test uses the right PIN.
    AppLockScreen screen(destination, {}, device.context());
    for (int i = 0; i < 4; ++i) {
        attempt(screen, QStringLiteral("000000"));
        QCOMPARE(screen.error(), QStringLiteral("PIN incorrecto."));
    }
    // The fifth wrong PIN in a row locks for a minute.
    attempt(screen, QStringLiteral("000000"));
    QCOMPARE(screen.error(), text);
    QCOMPARE(device.failures(), 5);
}

void AppLockScreensTest::lockoutHoldsEvenTheRightPinUntilItEnds()
{
    Device device;
    device.configure();
    int calls = 0;
    AppLockScreen screen(
        destination,
        [&calls]() -> QCoro::Task<> {
            ++calls;
            co_return;
        },
        device.context());
    // All five attempts happen at 14:59:30, as the clock moves only when told to, so the lock
    // lasts until 15:00:30.
    for (int i = 0; i < 5; ++i)
        attempt(screen, QStringLiteral("999999"));
    const QString lockout = QStringLiteral("Demasiados intentos. Inténtalo a las 15:00.");
    QCOMPARE(screen.error(), lockout);

    // Half a minute later the right PIN still shows the same end and counts nothing.
    device.clock->advance(30000);
    // It is now 15:00:00. The text already names this minute, but the lock has 30 seconds left.
    attempt(screen, rightPin);
    QCOMPARE(calls, 0);
    QCOMPARE(screen.error(), lockout);
    QCOMPARE(device.failures(), 5);

    // Once the minute is over the right PIN opens, and the error goes.
    device.clock->advance(30000);
    // The two steps add up to exactly 60 seconds, so this also checks the boundary: at the very
    // end of the lock the PIN is accepted again.
    attempt(screen, rightPin);
    QCOMPARE(calls, 1);
    QCOMPARE(screen.error(), QString());
    // A successful unlock sets the count back to zero, so the next lock again needs five wrong
    // PINs in a row.
    QCOMPARE(device.failures(), 0);
}

// On the 12-hour clock both hour 0 and hour 12 read as 12, and the hour has no leading zero. The
// 24-hour form has two digits for the hour.
void AppLockScreensTest::timeOfDay_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("twelveHour");
    QTest::addColumn<QString>("twentyFourHour");
    QTest::newRow("midnight") << QTime(0, 5) << "12:05 AM"
                              << "00:05";
    QTest::newRow("morning") << QTime(9, 7) << "9:07 AM"
                             << "09:07";
    QTest::newRow("noon") << QTime(12, 0) << "12:00 PM"
                          << "12:00";
    QTest::newRow("evening") << QTime(23, 59) << "11:59 PM"
                             << "23:59";
}

void AppLockScreensTest::timeOfDay()
{
    QFETCH(QTime, time);
    QFETCH(QString, twelveHour);
    QFETCH(QString, twentyFourHour);
    QCOMPARE(AppLockScreen::timeOfDayText(time, false), twelveHour);
    QCOMPARE(AppLockScreen::timeOfDayText(time, true), twentyFourHour);
}

void AppLockScreensTest::busyWhileChecking()
{
    Device device;
    device.configure();
    // The delay keeps the check open after submit() returns, so the state in between can be
    // examined. It is set after configure(), which therefore isn't slowed.
    device.storage->delay = 50ms;
    AppLockScreen screen(destination, {}, device.context());
    // Leaves an error on the screen, so that the next attempt has something to clear.
    attempt(screen, QStringLiteral("111111"));
    QCOMPARE(screen.error(), QStringLiteral("PIN incorrecto."));

    QSignalSpy finished(screen.tasks(), &ScreenTasks::settled);
    screen.submit(QStringLiteral("222222"));
    // Busy, labelled and with the previous error cleared before the store is asked.
    QVERIFY(screen.busy());
    // No event loop has run since submit(), so the label and the cleared error must have been set
    // within that call.
    QCOMPARE(screen.buttonLabel(), QStringLiteral("Comprobando…"));
    QCOMPARE(screen.error(), QString());
    QVERIFY(finished.wait(5000));
    QVERIFY(!screen.busy());
    QCOMPARE(screen.buttonLabel(), QStringLiteral("Desbloquear"));
}

void AppLockScreensTest::doubleConfirmChecksOnce()
{
    Device device;
    device.configure();
    device.storage->delay = 30ms;
    int calls = 0;
    AppLockScreen wrong(destination, {}, device.context());
    QSignalSpy finished(wrong.tasks(), &ScreenTasks::settled);
    wrong.submit(QStringLiteral("000000"));
    wrong.submit(QStringLiteral("000000")); // the button and the keyboard's submit action together
    QVERIFY(finished.wait(5000));
    // Well over the storage delay of 30 ms: a second check, had one been started, would have
    // settled by now and shown up in both counts.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(device.failures(), 1);

    // Storage answers without delay from here on, so the time is spent in the callback and the
    // third press falls into it.
    device.storage->delay = 0ms;
    AppLockScreen right(
        destination,
        [&calls]() -> QCoro::Task<> {
            ++calls;
            co_await pause(400ms);
        },
        device.context());
    QSignalSpy rightFinished(right.tasks(), &ScreenTasks::settled);
    right.submit(rightPin);
    right.submit(rightPin);
    // A press while the unlock callback runs is ignored too.
    QTRY_COMPARE(calls, 1);
    // The screen stays busy until the callback has finished, not just until the PIN has been
    // accepted.
    QVERIFY(right.busy());
    right.submit(rightPin);
    QVERIFY(rightFinished.wait(5000));
    QCOMPARE(calls, 1);
    QCOMPARE(rightFinished.count(), 1);
}

void AppLockScreensTest::failuresEndTheAttemptSilently_data()
{
    QTest::addColumn<bool>("storageFails");
    QTest::newRow("storage fails while verifying") << true;
    QTest::newRow("the unlock callback fails") << false;
}

void AppLockScreensTest::failuresEndTheAttemptSilently()
{
    QFETCH(bool, storageFails);
    Device device;
    device.configure();
    // With failing storage the check ends before this callback is reached; otherwise the PIN is
    // accepted and the callback throws after it has suspended.
    AppLockScreen screen(
        destination,
        []() -> QCoro::Task<> {
            co_await pause(1ms);
            throw std::runtime_error("gate failed");
        },
        device.context());
    // Puts an error on the screen first, since an empty error at the end would otherwise prove
    // nothing.
    attempt(screen, QStringLiteral("000000"));
    QCOMPARE(screen.error(), QStringLiteral("PIN incorrecto."));

    device.storage->failReads = storageFails;
    // attempt() also requires the settled signal, so a failure must still end the attempt and free
    // the screen for another try.
    attempt(screen, rightPin);
    QVERIFY(!screen.busy());
    QCOMPARE(screen.error(), QString());
}

void AppLockScreensTest::screenRemovedByItsCallback()
{
    Device device;
    device.configure();
    bool resumed = false;
    QPointer<AppLockScreen> screen;
    // The start-up gate puts its next content in place of the screen before it goes on.
    screen = new AppLockScreen(
        destination,
        [&screen, &resumed]() -> QCoro::Task<> {
            // Deletes the screen while its own attempt is waiting for this callback. The lambda
            // still uses its captures after the pause, so the callable has to outlive the screen.
            delete screen.data();
            co_await pause(5ms);
            resumed = true;
        },
        device.context());
    screen->submit(rightPin);
    // Proves that the callback ran to its end although the screen that started it was gone.
    QTRY_VERIFY(resumed);
    QVERIFY(screen.isNull());
}

// A PIN is exactly six digits from 0 to 9. Arabic-Indic and full-width digits are digits to
// Unicode as well, so a check by character class would let them through, and blanks are refused
// rather than trimmed.
void AppLockScreensTest::setupRefusals_data()
{
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("error");
    const QString tooShort = QStringLiteral("El PIN debe tener 6 dígitos.");
    QTest::newRow("five digits in both") << "12345"
                                         << "12345" << tooShort;
    QTest::newRow("seven digits") << "1234567"
                                  << "1234567" << tooShort;
    QTest::newRow("blank before") << " 123456"
                                  << " 123456" << tooShort;
    QTest::newRow("blank after") << "123456 "
                                 << "123456 " << tooShort;
    QTest::newRow("Arabic-Indic digits")
        << QString::fromUtf8("١٢٣٤٥٦") << QString::fromUtf8("١٢٣٤٥٦") << tooShort;
    QTest::newRow("full-width digits")
        << QString::fromUtf8("１２３４５６") << QString::fromUtf8("１２３４５６") << tooShort;
    QTest::newRow("a letter") << "12345a"
                              << "12345a" << tooShort;
    QTest::newRow("empty") << ""
                           << "" << tooShort;
    QTest::newRow("different PINs") << "123456"
                                    << "654321"
                                    << "Los PIN no coinciden.";
    QTest::newRow("repetition missing") << "123456"
                                        << ""
                                        << "Los PIN no coinciden.";
    // The first field is judged before the two are compared.
    QTest::newRow("short first, different second") << "1234"
                                                   << "123456" << tooShort;
}

void AppLockScreensTest::setupRefusals()
{
    QFETCH(QString, pin);
    QFETCH(QString, repeated);
    QFETCH(QString, error);

    // Each row is tried on both forms of the screen: one hands the PIN to a callback, the other is
    // a page on a navigator.
    int calls = 0;
    AppLockSetupScreen gated([&calls](QString) -> QCoro::Task<> {
        ++calls;
        co_return;
    });
    gated.submit(pin, repeated);
    QCOMPARE(gated.error(), error);
    QCOMPARE(calls, 0);
    // Every text contains the empty string, so holdsNoProperty() would report an empty PIN as
    // found.
    if (!pin.isEmpty())
        QVERIFY(holdsNoProperty(gated, pin));

    Navigator navigator;
    // Puts a page underneath, so that a depth of 2 at the end shows the refused set-up page is
    // still open.
    navigator.replaceAll({QUrl(QStringLiteral("qrc:/sign-in.qml")), nullptr});
    auto *pushed = new AppLockSetupScreen(&navigator);
    navigator.open({AppLockSetupScreen::pageSource(), pushed});
    pushed->submit(pin, repeated);
    QCOMPARE(pushed->error(), error);
    QCOMPARE(navigator.depth(), 2);
}

void AppLockScreensTest::setupHandsThePinToItsCallback()
{
    QStringList received;
    AppLockSetupScreen screen([&received](QString pin) -> QCoro::Task<> {
        received.append(pin);
        co_return;
    });
    // Leaves an error behind for the last check, and must not reach the callback: the list below
    // holds just the one PIN.
    screen.submit(QStringLiteral("123456"), QStringLiteral("123450"));
    QCOMPARE(screen.error(), QStringLiteral("Los PIN no coinciden."));

    QSignalSpy finished(screen.tasks(), &ScreenTasks::settled);
    screen.submit(QStringLiteral("123456"), QStringLiteral("123456"));
    QVERIFY(finished.count() == 1 || finished.wait(5000));
    QCOMPARE(received, QStringList{QStringLiteral("123456")});
    // The earlier error is not cleared: the gate replaces the screen.
    QCOMPARE(screen.error(), QStringLiteral("Los PIN no coinciden."));
}

void AppLockScreensTest::setupCallbackFailureKeepsTheScreen()
{
    int calls = 0;
    AppLockSetupScreen screen([&calls](QString) -> QCoro::Task<> {
        ++calls;
        // The pause makes the callback suspend, so the screen settles after submit() has returned
        // and wait() alone can catch the signal.
        co_await pause(1ms);
        if (calls == 1)
            throw std::runtime_error("storage failed");
    });
    QSignalSpy finished(screen.tasks(), &ScreenTasks::settled);
    screen.submit(QStringLiteral("123456"), QStringLiteral("123456"));
    QVERIFY(finished.wait(5000));
    // The failure isn't reported in the error text; the screen merely becomes usable again.
    QCOMPARE(screen.error(), QString());
    QVERIFY(holdsNoProperty(screen, QStringLiteral("123456")));
    QVERIFY(!screen.busy());

    // The same confirmation can be tried again.
    screen.submit(QStringLiteral("123456"), QStringLiteral("123456"));
    // wait() returns on a new signal, so the one from the first attempt doesn't satisfy it.
    QVERIFY(finished.wait(5000));
    QCOMPARE(calls, 2);
}

void AppLockScreensTest::setupDoubleConfirmHandsOverOnce()
{
    int calls = 0;
    AppLockSetupScreen screen([&calls](QString) -> QCoro::Task<> {
        ++calls;
        // Keeps the first hand-over running while the second confirmation arrives.
        co_await pause(30ms);
    });
    QSignalSpy finished(screen.tasks(), &ScreenTasks::settled);
    screen.submit(QStringLiteral("123456"), QStringLiteral("123456"));
    QVERIFY(screen.busy());
    screen.submit(QStringLiteral("123456"), QStringLiteral("123456"));
    QVERIFY(finished.wait(5000));
    // Twice the length of the callback's pause, so a second hand-over would have been noticed.
    QTest::qWait(60);
    QCOMPARE(calls, 1);
    QCOMPARE(finished.count(), 1);
}

void AppLockScreensTest::pushedSetupReturnsThePinOnce()
{
    Navigator navigator;
    navigator.replaceAll({QUrl(QStringLiteral("qrc:/sign-in.qml")), nullptr});
    // The outer optional tells whether the request has ended, the inner one whether it brought a
    // PIN.
    std::optional<std::optional<QString>> result;
    // The coroutine keeps references to the navigator and the result, so both must live until it
    // ends. The lambda captures nothing, so the coroutine needs nothing from the lambda object
    // itself.
    auto flow = [](Navigator &nav, std::optional<std::optional<QString>> &into) -> QCoro::Task<> {
        auto task = AppLockSetupScreen::requestPin(nav);
        into = co_await std::move(task);
    };
    // The task runs at once up to its first suspension, so the page is already on the navigator
    // when the next line checks the depth.
    auto running = flow(navigator, result);
    QCOMPARE(navigator.depth(), 2);
    auto *screen = qobject_cast<AppLockSetupScreen *>(navigator.topModel());
    QVERIFY(screen);
    QPointer<AppLockSetupScreen> guard(screen);

    screen->submit(QStringLiteral("975310"), QStringLiteral("975310"));
    screen->submit(QStringLiteral("975310"), QStringLiteral("975310")); // a second confirmation must not close the sign-in page below
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, std::optional<QString>(QStringLiteral("975310")));
    QCOMPARE(navigator.depth(), 1);
    // The page may be deleted only once the event loop runs, so its removal is polled for and not
    // expected at once.
    QTRY_VERIFY(guard.isNull());
    // Waits for the coroutine to end before the locals it refers to are destroyed.
    syncWait(std::move(running));
}

void AppLockScreensTest::pushedSetupLeftByBackReturnsNothing()
{
    Navigator navigator;
    navigator.replaceAll({QUrl(QStringLiteral("qrc:/sign-in.qml")), nullptr});
    std::optional<std::optional<QString>> result;
    auto flow = [](Navigator &nav, std::optional<std::optional<QString>> &into) -> QCoro::Task<> {
        auto task = AppLockSetupScreen::requestPin(nav);
        into = co_await std::move(task);
    };
    auto running = flow(navigator, result);
    auto *screen = qobject_cast<AppLockSetupScreen *>(navigator.topModel());
    QVERIFY(screen);
    QVERIFY(navigator.back());
    QTRY_VERIFY(result.has_value());
    // The request did end, as the line above shows, but with an empty inner value: leaving by back
    // is an answer without a PIN, not a request that stays open.
    QCOMPARE(*result, std::optional<QString>());
    QCOMPARE(navigator.depth(), 1);
    syncWait(std::move(running));
}

// Creates an application without a GUI: the timers and signals need an event loop, but no test
// here opens a window.
QTEST_GUILESS_MAIN(AppLockScreensTest)
#include "app_lock_screens_test.moc"
