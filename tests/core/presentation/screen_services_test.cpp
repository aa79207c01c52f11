/*
 * Tests two services that work over time: a pull-to-refresh indicator and a snack-bar queue. The
 * indicator is run against a fake reload that stays suspended until the test ends it, so its state
 * can be checked before, during and after. The queue is driven by short real durations, and by
 * owners that are deleted, to see which bar is on show and how many wait behind it.
 */
#include "core/presentation/app_messenger.h"
#include "core/presentation/pull_to_refresh.h"
#include "tests/support/sync_wait.h"

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include <stdexcept>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

/// A reload that waits until the test ends it, and counts its starts.
class Reload : public QObject
{
    Q_OBJECT
public:
    int starts = 0;
    bool fail = false;

    // Runs up to the wait as soon as it is called, so `starts` has gone up by the time the caller
    // gets the task. finish() works only after that point, as a signal raised before anyone waits
    // is lost.
    QCoro::Task<> run()
    {
        ++starts;
        co_await qCoro(this, &Reload::finished);
        // Read after the wait, so a failure always comes from a reload that was already running.
        if (fail)
            throw std::runtime_error("falló");
    }
    void finish() { Q_EMIT finished(); }

Q_SIGNALS:
    void finished();
};

} // namespace

/// Pull-to-refresh and the snack-bar queue: the services the screen kit draws.
class ScreenServicesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void indicatorStaysUntilTheReloadEnds();
    void failedReloadEndsTheIndicator();
    void snackBarsQueueAndTime();
    void snackBarActionRunsOnce();
    void clearDropsTheQueue();
    void waitingForAnActionHoldsNothingBack();
    void anActionLeavesWithItsScreen();
    void sessionEndKeepsOnlyWhatOutlivesIt();
};

void ScreenServicesTest::indicatorStaysUntilTheReloadEnds()
{
    Reload reload;
    PullToRefresh refresher([&reload] { return reload.run(); });
    QSignalSpy spy(&refresher, &PullToRefresh::refreshingChanged);
    refresher.pull();
    QVERIFY(refresher.refreshing());
    refresher.pull(); // a pull while one runs starts nothing
    QCOMPARE(reload.starts, 1);
    // Lets the event loop run to show that the indicator does not go out by itself.
    QTest::qWait(30);
    QVERIFY(refresher.refreshing());
    reload.finish();
    QTRY_VERIFY(!refresher.refreshing());
    // One change on and one off; the ignored second pull added none.
    QCOMPARE(spy.count(), 2);

    // Awaited from C++ it ends with the reload.
    auto task = refresher.refresh();
    // The reload starts with the call, not with the await, so finish() can come before syncWait().
    QVERIFY(refresher.refreshing());
    reload.finish();
    syncWait(std::move(task));
    QVERIFY(!refresher.refreshing());
    QCOMPARE(reload.starts, 2);
}

void ScreenServicesTest::failedReloadEndsTheIndicator()
{
    Reload reload;
    reload.fail = true;
    PullToRefresh refresher([&reload] { return reload.run(); });
    auto task = refresher.refresh();
    reload.finish();
    // An awaited refresh hands the error to its caller. The pull below fails as well, with no
    // caller to take the error, and must still end the indicator.
    QVERIFY(failureOf<std::runtime_error>(std::move(task)).has_value());
    QVERIFY(!refresher.refreshing());
    refresher.pull();
    reload.finish();
    QTRY_VERIFY(!refresher.refreshing());
}

void ScreenServicesTest::snackBarsQueueAndTime()
{
    AppMessenger messenger;
    messenger.showMessage(QStringLiteral("Guardado en el CRM."), 40ms);
    SnackBar done;
    done.text = QStringLiteral("Tarea completada: Llamar");
    done.icon = QStringLiteral("check_circle");
    done.backgroundColor = QColor(0x4C, 0xA8, 0x78);
    done.foregroundColor = Qt::white;
    done.duration = 40ms;
    // What each change shows, noted as it happens: a loaded machine may show and hide the
    // second bar between two polls.
    struct Shown
    {
        QString text;
        QString icon;
        QColor background;
    };
    std::vector<Shown> shown;
    // Connected while the first bar is already up, so only the second is noted. The visible()
    // check skips the change that leaves nothing on show.
    connect(&messenger, &AppMessenger::currentChanged, this, [&] {
        if (messenger.visible())
            shown.push_back({messenger.text(), messenger.icon(), messenger.backgroundColor()});
    });
    messenger.showSnackBar(done);
    QCOMPARE(messenger.text(), QStringLiteral("Guardado en el CRM."));
    QVERIFY(messenger.icon().isEmpty());
    QVERIFY(!messenger.backgroundColor().isValid());
    // The bar on show is not counted among those waiting.
    QCOMPARE(messenger.waitingCount(), 1);
    QTRY_VERIFY(!messenger.visible());
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(shown.back().text, QStringLiteral("Tarea completada: Llamar"));
    QCOMPARE(shown.back().icon, QStringLiteral("check_circle"));
    QCOMPARE(shown.back().background, QColor(0x4C, 0xA8, 0x78));
    // An untouched bar goes after four seconds; staying until acted on takes an explicit nullopt.
    QCOMPARE(SnackBar().duration, std::optional<std::chrono::milliseconds>(4s));
}

void ScreenServicesTest::snackBarActionRunsOnce()
{
    AppMessenger messenger;
    int runs = 0;
    messenger.showSnackBar({QStringLiteral("Hay una nueva versión"), QStringLiteral("Actualizar"),
                            [&runs] { ++runs; }, std::nullopt});
    QTest::qWait(30);
    QVERIFY(messenger.visible()); // with no duration it stays
    messenger.triggerAction();
    // The first call hid the bar, so this one finds no action to run.
    messenger.triggerAction();
    QCOMPARE(runs, 1);
    QVERIFY(!messenger.visible());
}

void ScreenServicesTest::clearDropsTheQueue()
{
    AppMessenger messenger;
    messenger.showMessage(QStringLiteral("uno"));
    messenger.showMessage(QStringLiteral("dos"));
    messenger.clearSnackBars();
    QVERIFY(!messenger.visible());
    QCOMPARE(messenger.waitingCount(), 0);
}

void ScreenServicesTest::waitingForAnActionHoldsNothingBack()
{
    AppMessenger messenger;
    QObject sheet;
    SnackBar retry{QStringLiteral("El CRM ha tardado demasiado en responder."), QStringLiteral("Reintentar"),
                   [] {}, std::nullopt};
    // The owner ties the bar to a screen: a newer bar of the same owner replaces it, and it goes
    // when the owner is deleted.
    retry.owner = &sheet;
    messenger.showSnackBar(retry);
    // A newer message shows at once; the one waiting for its action comes back after it.
    messenger.showMessage(QStringLiteral("Bad Gateway"), 30ms);
    QCOMPARE(messenger.text(), QStringLiteral("Bad Gateway"));
    QTRY_COMPARE(messenger.text(), QStringLiteral("El CRM ha tardado demasiado en responder."));
    QCOMPARE(messenger.actionLabel(), QStringLiteral("Reintentar"));
    // The same screen's newer failure takes the older one's place.
    retry.text = QStringLiteral("Bad Gateway");
    messenger.showSnackBar(retry);
    QCOMPARE(messenger.text(), QStringLiteral("Bad Gateway"));
    // Zero shows that the older bar was replaced, not queued behind the newer one.
    QCOMPARE(messenger.waitingCount(), 0);
}

void ScreenServicesTest::anActionLeavesWithItsScreen()
{
    AppMessenger messenger;
    int runs = 0;
    auto sheet = std::make_unique<QObject>();
    SnackBar retry{QStringLiteral("uno"), QStringLiteral("Reintentar"), [&runs] { ++runs; }, std::nullopt};
    retry.owner = sheet.get();
    // Shown, and waiting behind a newer message: both go with their screen.
    messenger.showSnackBar(retry);
    sheet.reset();
    // Checked without running the event loop, so the bar has to go during the owner's deletion.
    QVERIFY(!messenger.visible());
    sheet = std::make_unique<QObject>();
    retry.owner = sheet.get();
    messenger.showSnackBar(retry);
    messenger.showMessage(QStringLiteral("dos"));
    QCOMPARE(messenger.waitingCount(), 1);
    sheet.reset();
    QCOMPARE(messenger.text(), QStringLiteral("dos"));
    QCOMPARE(messenger.waitingCount(), 0);
    // Had the deleted sheet's bar survived in the queue, it would come up now.
    messenger.hideCurrentSnackBar();
    QVERIFY(!messenger.visible());
    // Losing its screen takes a bar away without running its action.
    QCOMPARE(runs, 0);
}

void ScreenServicesTest::sessionEndKeepsOnlyWhatOutlivesIt()
{
    AppMessenger messenger;
    SnackBar notice{QStringLiteral("Hay una nueva versión"), QStringLiteral("Actualizar"), [] {},
                    std::nullopt};
    notice.outlivesSession = true;
    messenger.showMessage(QStringLiteral("Tarea completada: Llamar a Marta"));
    messenger.showSnackBar(
        {QStringLiteral("Bad Gateway"), QStringLiteral("Reintentar"), [] {}, std::nullopt});
    messenger.showSnackBar(notice);
    // Of the three bars only the marked one stays. The message on show and the retry bar are
    // dropped, so the notice is on show and nothing waits.
    messenger.clearSessionSnackBars();
    QCOMPARE(messenger.text(), QStringLiteral("Hay una nueva versión"));
    QCOMPARE(messenger.waitingCount(), 0);
    messenger.hideCurrentSnackBar();
    messenger.showMessage(QStringLiteral("Guardado en el CRM."));
    // With no marked bar left, the same call empties the messenger.
    messenger.clearSessionSnackBars();
    QVERIFY(!messenger.visible());
}

QTEST_GUILESS_MAIN(ScreenServicesTest)
#include "screen_services_test.moc"
