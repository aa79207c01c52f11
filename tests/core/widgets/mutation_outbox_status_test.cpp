/*
 * Checks how changes queued on the device are summed up in a tile, listed in a sheet, sent again
 * and discarded. Entries go in through a MutationOutbox over memory storage, and the tile reads
 * that same storage to count them and fill its sheet. A retry or discard chosen in the sheet goes
 * back to the tile, which runs the retry callback or asks in a dialog before it removes the entry.
 * Sheets and dialogs have to be answered before the task that opened them is awaited. The text
 * functions and the sheet's button are checked from tables, without stored entries.
 */
#include "core/network/crm_api.h"
#include "core/widgets/mutation_outbox_status.h"
#include "tests/support/fake_crm.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/sync_wait.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

using namespace test_support;
using namespace std::chrono_literals;

// Needed for the PendingMutation column of details_data(), whose values travel in QVariant.
Q_DECLARE_METATYPE(PendingMutation)

namespace {

const HttpLimits testLimits{1500ms, 1500ms};
const QString notesRoute = QStringLiteral("/staff/notes");

// Pads the number with zeros to 32 digits, so 1 becomes "mob-", 31 zeros and a 1. Fixed ids let a
// test name an entry without reading it back first.
QString operationId(int n)
{
    return QStringLiteral("mob-%1").arg(n, 32, 10, QLatin1Char('0'));
}

// Every value is read as text, so one helper serves all roles; booleans come out as "true" and
// "false".
QStringList column(const MutationOutboxEntryListModel &list, int role)
{
    QStringList values;
    for (int row = 0; row < list.rowCount(); ++row)
        values << list.data(list.index(row), role).toString();
    return values;
}

// The creation time has 59 seconds on purpose for the expected texts: they show the minute cut
// off, 09:04, and not rounded up to 09:05.
PendingMutation entry(qint64 attempts, bool held, std::optional<QString> error = std::nullopt)
{
    PendingMutation e;
    e.operationId = operationId(1);
    e.route = notesRoute;
    e.createdAt = QDateTime(QDate(2024, 3, 5), QTime(8, 4, 59), Qt::UTC);
    e.attempts = attempts;
    e.requiresReview = held;
    e.lastError = std::move(error);
    return e;
}

} // namespace

/// The "Sincronización" tile and its sheet over a real outbox in memory storage, replayed
/// against the fake CRM.
class MutationOutboxStatusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void subtitles_data();
    void subtitles();
    void labels_data();
    void labels();
    void details_data();
    void details();
    void sheetButton_data();
    void sheetButton();

    void listsEntriesInQueueOrderWithTheirErrors();
    void unreadableOutbox();
    void readsAgainOnlyForAnotherRevisionOrIdentity();
    void retryRunsAReplayAndReadsAgain();
    void retryDoesNothingOfflineOrTwice();
    void failedRetrySkipsTheRead();
    void discardRemovesExactlyThatEntry();
    void cancelledDiscardChangesNothing();
    void failedDiscardShowsSnackBar();
    void tileThatIsGoneChangesNothing();

private:
    [[nodiscard]] SessionData staff() const;
    // Each call builds a new outbox, but the queue lives in m_storage, so entries added through
    // one are seen by the next and by the tile.
    [[nodiscard]] MutationOutbox outbox() const { return MutationOutbox(m_storage, m_clock); }
    [[nodiscard]] MutationOutboxStatusContext context() const;
    [[nodiscard]] std::unique_ptr<MutationOutboxStatusModel> loadedTile();
    void enqueue(int n, const QString &route = notesRoute);
    /// Entries 1 to `count` on the notes route, all held for review after a 422.
    void enqueueHeld(int count);
    // Asks the storage directly and not the tile, so a test can tell what is really kept from what
    // the tile shows.
    [[nodiscard]] std::vector<PendingMutation> stored() { return syncWait(outbox().list(staff())); }
    [[nodiscard]] MutationOutboxSheetModel *waitForSheet() const;
    [[nodiscard]] QObject *waitForDialog() const;
    void answerDialog(QObject *dialog, bool discard);

    FakeCrm m_fake;
    QString m_base;
    int m_counter = 0;
    std::shared_ptr<MemorySecureStorage> m_storage;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<SheetHost> m_sheets;
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<AppMessenger> m_messenger;
    // Fixed so that the expected local times do not depend on the zone of the machine running the
    // test.
    const QTimeZone m_zone{"Europe/Madrid"};
};

void MutationOutboxStatusTest::initTestCase()
{
    CrmApi::configure({FakeCrm::transport(), testLimits, 5ms});
}

void MutationOutboxStatusTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_storage = std::make_shared<MemorySecureStorage>();
    // New entries take their creation time from this clock, so the first one queued in a test is
    // shown as 09:05 until the clock is advanced.
    m_clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 5), m_zone));
    m_sheets = std::make_unique<SheetHost>();
    m_dialogs = std::make_unique<DialogHost>();
    m_messenger = std::make_unique<AppMessenger>();
}

// Also runs when a check ended the test early, so a sheet or dialog left open goes away with its
// host before the next test starts.
void MutationOutboxStatusTest::cleanup()
{
    m_sheets.reset();
    m_dialogs.reset();
}

// The destination and user id are what the tile treats as identity; the token can change without
// another read, as readsAgainOnlyForAnotherRevisionOrIdentity() shows.
SessionData MutationOutboxStatusTest::staff() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@x.es");
    s.accessToken = QStringLiteral("token");
    s.userId = 7;
    s.capabilities = Json{{"notes", {{"create", true}}}};
    return s;
}

// Storage and clock are shared, but the hosts and the messenger are passed as raw pointers, so a
// tile made from this context must not be used after init() or cleanup() has replaced or dropped
// them.
MutationOutboxStatusContext MutationOutboxStatusTest::context() const
{
    MutationOutboxStatusContext c;
    c.storage = m_storage;
    c.clock = m_clock;
    c.sheets = m_sheets.get();
    c.dialogs = m_dialogs.get();
    c.messenger = m_messenger.get();
    c.zone = m_zone;
    // failedDiscardShowsSnackBar() expects exactly this duration on the message.
    c.timing.discardFailureDuration = 4s;
    return c;
}

// Waits for the first read, so the counts are final on return. A failing storage does not throw
// out of load(); unreadableOutbox() relies on this and finds failed() set.
std::unique_ptr<MutationOutboxStatusModel> MutationOutboxStatusTest::loadedTile()
{
    auto tile = std::make_unique<MutationOutboxStatusModel>(context(), staff());
    syncWait(tile->load());
    return tile;
}

void MutationOutboxStatusTest::enqueue(int n, const QString &route)
{
    syncWait(outbox().enqueue(staff(), Json{{"title", json::ss(QStringLiteral("Nota %1").arg(n))}}, route,
                              operationId(n)));
}

void MutationOutboxStatusTest::enqueueHeld(int count)
{
    for (int n = 1; n <= count; ++n)
        enqueue(n);
    m_fake.on("POST", notesRoute, FakeResponse::json(Json{{"message", "Falta el título"}}, 422));
    // The result equals `count` although the server refused every entry, so it must not be read as
    // the number accepted.
    QCOMPARE(syncWait(outbox().sync(staff())), count);
}

// open() may suspend on the storage before it shows anything, so this runs the event loop until
// one sheet is up. It gives null on a timeout or for another kind of model, which is why callers
// verify the pointer.
MutationOutboxSheetModel *MutationOutboxStatusTest::waitForSheet() const
{
    if (!QTest::qWaitFor([this] { return m_sheets->depth() == 1; }))
        return nullptr;
    return qobject_cast<MutationOutboxSheetModel *>(m_sheets->topModel());
}

QObject *MutationOutboxStatusTest::waitForDialog() const
{
    if (!QTest::qWaitFor([this] { return m_dialogs->depth() == 1; }))
        return nullptr;
    return m_dialogs->topModel();
}

// The dialog is known only as a QObject and is answered through its meta-object by method name.
// invokeMethod() returns false if no method `answer` taking a bool can be called, so a rename
// fails the test at run time and not at build time.
void MutationOutboxStatusTest::answerDialog(QObject *dialog, bool discard)
{
    QVERIFY(QMetaObject::invokeMethod(dialog, "answer", Q_ARG(bool, discard)));
}

// The rows fix an order of precedence: loading hides a failure and any counts, a failure hides the
// counts, and the wording with "requieren revisión" appears as soon as one entry is held.
void MutationOutboxStatusTest::subtitles_data()
{
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("text");
    QTest::newRow("loading wins") << true << true << 3 << 1 << "Consultando estado";
    QTest::newRow("failed") << false << true << 0 << 0 << "No se pudo consultar el estado";
    QTest::newRow("nothing") << false << false << 0 << 0 << "Sin cambios pendientes";
    QTest::newRow("one, no singular") << false << false << 1 << 0 << "1 cambios pendientes de envío";
    QTest::newRow("some held") << false << false << 3 << 1 << "3 pendientes · 1 requieren revisión";
    QTest::newRow("all held") << false << false << 3 << 3 << "3 pendientes · 3 requieren revisión";
}

void MutationOutboxStatusTest::subtitles()
{
    QFETCH(bool, loading);
    QFETCH(bool, failed);
    QFETCH(int, count);
    QFETCH(int, held);
    QFETCH(QString, text);
    QCOMPARE(mutation_outbox_text::subtitle(loading, failed, count, held), text);
}

void MutationOutboxStatusTest::labels_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("label");
    QTest::newRow("task") << "/staff/tasks"
                          << "Tarea";
    // This route contains both "tasks" and "notes", so it pins down that the task label is chosen
    // first. A route matching none of the known kinds falls back to the general label.
    QTest::newRow("task before note") << "/staff/tasks/3/notes"
                                      << "Tarea";
    QTest::newRow("note") << "/staff/notes"
                          << "Nota";
    QTest::newRow("budget") << "/staff/commercial-documents"
                            << "Presupuesto";
    QTest::newRow("other") << "/staff/agenda"
                           << "Cambio pendiente";
}

void MutationOutboxStatusTest::labels()
{
    QFETCH(QString, route);
    QFETCH(QString, label);
    QCOMPARE(mutation_outbox_text::entryLabel(route), label);
}

void MutationOutboxStatusTest::details_data()
{
    QTest::addColumn<PendingMutation>("entry");
    QTest::addColumn<QString>("text");
    // Created 08:04:59 UTC: 09:04 in Madrid in March.
    const QString when = QStringLiteral("05/03/2024 09:04");
    QTest::newRow("not sent yet") << entry(0, false) << "Pendiente de envío · " + when;
    QTest::newRow("two attempts") << entry(2, false, QStringLiteral("HTTP 500"))
                                  << "2 intentos · " + when + "\nHTTP 500";
    // Runs of blanks, tabs and line breaks shrink to one space and the ends are trimmed, so the
    // error fits on the second line. Being held also replaces the number of attempts on the first
    // line.
    QTest::newRow("held, error on one line") << entry(1, true, QStringLiteral("  Falta\tel\n\n título  "))
                                             << "Requiere revisión · " + when + "\nFalta el título";
    // Nothing is left of this error after trimming, so the second line is dropped altogether.
    QTest::newRow("blank error") << entry(1, false, QStringLiteral(" \n ")) << "1 intentos · " + when;
    const QString longError = QString(400, QLatin1Char('x'));
    // The 400 characters are cut to 180, and the ellipsis is added after them, making 181.
    QTest::newRow("long error cut") << entry(3, true, longError)
                                    << "Requiere revisión · " + when + "\n" + QString(180, QLatin1Char('x')) +
                                           QStringLiteral("…");
    // Summer time puts Madrid two hours ahead of UTC: 22:30 on 1 July becomes 00:30 on 2 July, so
    // the date has to be converted along with the hour.
    PendingMutation summer = entry(0, false);
    summer.createdAt = QDateTime(QDate(2024, 7, 1), QTime(22, 30), Qt::UTC);
    QTest::newRow("local time, next day") << summer << "Pendiente de envío · 02/07/2024 00:30";
}

void MutationOutboxStatusTest::details()
{
    QFETCH(PendingMutation, entry);
    QFETCH(QString, text);
    QCOMPARE(mutation_outbox_text::entryDetails(entry, m_zone), text);
}

// One entry that is not held is enough to enable the button. Being offline is reported before "all
// held", and a running retry disables the button but leaves its label alone.
void MutationOutboxStatusTest::sheetButton_data()
{
    QTest::addColumn<QList<bool>>("held");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("retrying");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("something to send")
        << QList<bool>{true, false} << true << false << "Reintentar envío" << true;
    QTest::newRow("all held") << QList<bool>{true, true, true} << true << false << "Revisión necesaria"
                              << false;
    QTest::newRow("offline") << QList<bool>{false} << false << false << "Sin conexión" << false;
    QTest::newRow("offline and all held") << QList<bool>{true} << false << false << "Sin conexión" << false;
    QTest::newRow("a retry runs") << QList<bool>{false} << true << true << "Reintentar envío" << false;
}

void MutationOutboxStatusTest::sheetButton()
{
    QFETCH(QList<bool>, held);
    QFETCH(bool, online);
    QFETCH(bool, retrying);
    QFETCH(QString, label);
    QFETCH(bool, enabled);

    std::vector<MutationOutboxEntryListModel::Row> rows;
    for (int i = 0; i < held.size(); ++i)
        rows.push_back({operationId(i), QStringLiteral("Nota"), QString(), held[i]});
    MutationOutboxSheetModel sheet(rows, false, online, retrying);
    sheet.setHost(m_sheets.get());
    QVERIFY(sheet.hasEntries());
    QVERIFY(sheet.emptyText().isEmpty());
    QCOMPARE(sheet.retryLabel(), label);
    QCOMPARE(sheet.retryEnabled(), enabled);
}

void MutationOutboxStatusTest::listsEntriesInQueueOrderWithTheirErrors()
{
    enqueue(1, QStringLiteral("/staff/tasks"));
    // One minute between entries gives them different times, 09:05, 09:06 and 09:07, which the
    // details column then shows in queue order.
    m_clock->advance(60'000);
    enqueue(2, notesRoute);
    m_fake.on("POST", QStringLiteral("/staff/tasks"),
              FakeResponse::json(Json{{"message", "Error interno"}}, 500));
    m_fake.on("POST", notesRoute, FakeResponse::json(Json{{"message", "  Falta el\n título"}}, 422));
    // Both entries are tried once. The 500 leaves the first waiting with one attempt counted,
    // while the 422 holds the second for review. The third is queued only afterwards and so has no
    // attempts.
    QCOMPARE(syncWait(outbox().sync(staff())), 2);
    m_clock->advance(60'000);
    enqueue(3, QStringLiteral("/staff/commercial-documents"));

    // Built by hand because loadedTile() would already have finished the read, and the state
    // before it is checked first.
    auto tile = std::make_unique<MutationOutboxStatusModel>(context(), staff());
    QVERIFY(tile->loading());
    QCOMPARE(tile->indicator(), MutationOutboxStatusModel::Indicator::Loading);
    QCOMPARE(tile->subtitle(), QStringLiteral("Consultando estado"));
    syncWait(tile->load());
    QCOMPARE(tile->count(), 3);
    QCOMPARE(tile->heldCount(), 1);
    QCOMPARE(tile->indicator(), MutationOutboxStatusModel::Indicator::Pending);
    QCOMPARE(tile->subtitle(), QStringLiteral("3 pendientes · 1 requieren revisión"));

    QCoro::Task<> opened = tile->open();
    MutationOutboxSheetModel *sheet = waitForSheet();
    QVERIFY(sheet);
    const MutationOutboxEntryListModel &rows = *sheet->entries();
    QCOMPARE(column(rows, MutationOutboxEntryListModel::OperationIdRole),
             (QStringList{operationId(1), operationId(2), operationId(3)}));
    QCOMPARE(column(rows, MutationOutboxEntryListModel::LabelRole),
             (QStringList{"Tarea", "Nota", "Presupuesto"}));
    QCOMPARE(column(rows, MutationOutboxEntryListModel::DetailsRole),
             (QStringList{"1 intentos · 05/03/2024 09:05\nError interno",
                          "Requiere revisión · 05/03/2024 09:06\nFalta el título",
                          "Pendiente de envío · 05/03/2024 09:07"}));
    QCOMPARE(column(rows, MutationOutboxEntryListModel::RequiresReviewRole),
             (QStringList{"false", "true", "false"}));
    QCOMPARE(sheet->retryLabel(), QStringLiteral("Reintentar envío"));
    QVERIFY(sheet->retryEnabled());

    // A row that is not held has no discard; dismissing the sheet does nothing more.
    sheet->discard(0);
    QCOMPARE(m_sheets->depth(), 1);
    QVERIFY(m_sheets->dismiss());
    syncWait(std::move(opened));
    QCOMPARE(m_dialogs->depth(), 0);
    QCOMPARE(stored().size(), std::size_t(3));
}

void MutationOutboxStatusTest::unreadableOutbox()
{
    enqueue(1);
    // Set after the entry was written. The tile then shows a count of 0 together with failed(), so
    // that zero does not mean an empty queue.
    m_storage->failReads = true;
    auto tile = loadedTile();
    QVERIFY(tile->failed());
    QCOMPARE(tile->count(), 0);
    QCOMPARE(tile->indicator(), MutationOutboxStatusModel::Indicator::Unreadable);
    QCOMPARE(tile->subtitle(), QStringLiteral("No se pudo consultar el estado"));

    QCoro::Task<> opened = tile->open();
    MutationOutboxSheetModel *sheet = waitForSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->failed());
    QVERIFY(!sheet->hasEntries());
    QCOMPARE(sheet->emptyText(), QStringLiteral("No se pudo leer la bandeja local segura."));
    m_sheets->dismiss();
    syncWait(std::move(opened));

    // The next read tries again.
    m_storage->failReads = false;
    syncWait(tile->load());
    QVERIFY(!tile->failed());
    QCOMPARE(tile->subtitle(), QStringLiteral("1 cambios pendientes de envío"));
}

void MutationOutboxStatusTest::readsAgainOnlyForAnotherRevisionOrIdentity()
{
    auto tile = loadedTile();
    QCOMPARE(tile->indicator(), MutationOutboxStatusModel::Indicator::Synced);
    QSignalSpy reads(tile.get(), &MutationOutboxStatusModel::stateChanged);
    // Uses stateChanged as the sign of a read. It clears the spy, makes the change and waits until
    // the tile has stopped loading, so signals from one step are not counted in the next.
    const auto readsAfter = [&](auto change) {
        reads.clear();
        change();
        static_cast<void>(QTest::qWaitFor([&] { return !tile->loading(); }));
        return reads.count() > 0;
    };

    // 0 is the revision the tile already has, so setting it again is no change.
    QVERIFY(!readsAfter([&] { tile->setRevision(0); }));
    QVERIFY(readsAfter([&] { tile->setRevision(1); }));
    QVERIFY(!readsAfter([&] { tile->setOnline(false); }));
    SessionData renewed = staff();
    renewed.accessToken = QStringLiteral("new token");
    renewed.displayName = QStringLiteral("Ana");
    QVERIFY(!readsAfter([&] { tile->setSession(renewed); }));
    // No read was started for the renewed session, but the tile must still take it over, or later
    // work would go on with the old token.
    QCOMPARE(tile->session().accessToken, QStringLiteral("new token"));
    SessionData otherUser = staff();
    otherUser.userId = 8;
    QVERIFY(readsAfter([&] { tile->setSession(otherUser); }));
    // Copied from otherUser and not from staff(), so only the destination differs from the session
    // the tile now holds.
    SessionData otherDestination = otherUser;
    otherDestination.destinationId = QStringLiteral("d2");
    QVERIFY(readsAfter([&] { tile->setSession(otherDestination); }));
}

void MutationOutboxStatusTest::retryRunsAReplayAndReadsAgain()
{
    enqueue(1);
    m_fake.on("POST", notesRoute, FakeResponse::json(Json{{"data", {{"id", 5}}}}, 201));
    auto tile = loadedTile();
    QCOMPARE(tile->subtitle(), QStringLiteral("1 cambios pendientes de envío"));
    int checks = 0;
    // The callback sends the queue from the same storage the tile reads. That is how the tile,
    // reading again after it, finds 0 entries.
    tile->setOnRetry([this, &checks]() -> QCoro::Task<> {
        ++checks;
        co_await outbox().sync(staff());
    });
    QSignalSpy retrying(tile.get(), &MutationOutboxStatusModel::retryingChanged);

    QCoro::Task<> opened = tile->open();
    MutationOutboxSheetModel *sheet = waitForSheet();
    QVERIFY(sheet);
    sheet->retry();
    // The sheet closes as soon as retry is chosen. The replay and the read after it belong to the
    // open() task, so the results can be checked only once that has been awaited.
    QCOMPARE(m_sheets->depth(), 0);
    syncWait(std::move(opened));

    QCOMPARE(checks, 1);
    QCOMPARE(m_fake.requestsTo(notesRoute).size(), std::size_t(1));
    // The entry's own id is sent as the idempotency key, so a repeated send of one change carries
    // the same key.
    QCOMPARE(m_fake.requestsTo(notesRoute).front().header("Idempotency-Key"), operationId(1).toUtf8());
    QCOMPARE(tile->count(), 0);
    QCOMPARE(tile->indicator(), MutationOutboxStatusModel::Indicator::Synced);
    QCOMPARE(tile->subtitle(), QStringLiteral("Sin cambios pendientes"));
    QVERIFY(!tile->retrying());
    // One signal when the retry starts and one when it ends.
    QCOMPARE(retrying.count(), 2);
}

void MutationOutboxStatusTest::retryDoesNothingOfflineOrTwice()
{
    enqueue(1);
    auto tile = loadedTile();
    int checks = 0;
    tile->setOnRetry([&checks]() -> QCoro::Task<> {
        ++checks;
        // Keeps the first retry suspended for 100 ms, so the second call is made while it is still
        // running.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(100ms);
        co_await timer;
    });

    tile->setOnline(false);
    syncWait(tile->retry());
    QCOMPARE(checks, 0);

    tile->setOnline(true);
    QCoro::Task<> first = tile->retry();
    QVERIFY(tile->retrying());
    // The second call returns without running the callback, which leaves `checks` at 1 when both
    // tasks are done.
    syncWait(tile->retry());
    syncWait(std::move(first));
    QCOMPARE(checks, 1);
    QVERIFY(!tile->retrying());
}

void MutationOutboxStatusTest::failedRetrySkipsTheRead()
{
    auto tile = loadedTile();
    tile->setOnRetry([]() -> QCoro::Task<> {
        throw CrmApiException(QStringLiteral("Sin conexión con el servidor."), CrmApiErrorKind::network);
        // Never reached, but it makes the lambda a coroutine: the exception is then kept in the
        // task and thrown where that is awaited, not at the call itself.
        co_return;
    });
    QSignalSpy reads(tile.get(), &MutationOutboxStatusModel::stateChanged);
    // The failure is swallowed by the tile: nothing is thrown here, no read follows, no message is
    // shown and the retrying flag is cleared.
    syncWait(tile->retry());
    QCOMPARE(reads.count(), 0);
    QVERIFY(!tile->retrying());
    QVERIFY(!m_messenger->visible());
}

void MutationOutboxStatusTest::discardRemovesExactlyThatEntry()
{
    enqueueHeld(3);
    auto tile = loadedTile();
    QCOMPARE(tile->subtitle(), QStringLiteral("3 pendientes · 3 requieren revisión"));
    QSignalSpy discarded(tile.get(), &MutationOutboxStatusModel::discarded);

    QCoro::Task<> opened = tile->open();
    MutationOutboxSheetModel *sheet = waitForSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->retryLabel(), QStringLiteral("Revisión necesaria"));
    QVERIFY(!sheet->retryEnabled());
    // Takes a row number: row 1 is the second entry, operationId(2), since the ids start at 1. The
    // entries on both sides of it must survive.
    sheet->discard(1);
    // The sheet is closed before the question appears, so the dialog is not stacked on top of it.
    QCOMPARE(m_sheets->depth(), 0);
    QObject *dialog = waitForDialog();
    QVERIFY(dialog);
    const auto labels = dialog->property("labels").value<MutationOutboxDiscardDialogLabels>();
    QCOMPARE(labels.title, QStringLiteral("Descartar cambio local"));
    QCOMPARE(labels.text,
             QStringLiteral("Este cambio pendiente se eliminará del dispositivo y no se enviará al CRM."));
    answerDialog(dialog, true);
    syncWait(std::move(opened));

    std::vector<PendingMutation> left = stored();
    QCOMPARE(left.size(), std::size_t(2));
    QCOMPARE(left[0].operationId, operationId(1));
    QCOMPARE(left[1].operationId, operationId(3));
    // The tile has read the queue again by the time the task ends: its count went from 3 to 2
    // without a call to load() from here.
    QCOMPARE(tile->count(), 2);
    QCOMPARE(discarded.count(), 1);
    QVERIFY(!m_messenger->visible());
}

void MutationOutboxStatusTest::cancelledDiscardChangesNothing()
{
    enqueueHeld(1);
    auto tile = loadedTile();
    QSignalSpy discarded(tile.get(), &MutationOutboxStatusModel::discarded);
    // Taken after queueing and loading, so an equal count at the end shows that neither refusal
    // wrote to the storage, not even the same content.
    const int writes = m_storage->writeCount;

    // Both ways of saying no are tried, the dialog's negative answer and its dismissal; each must
    // leave the entry in place.
    for (const bool dismiss : {false, true}) {
        QCoro::Task<> discarding = tile->discard(operationId(1));
        QObject *dialog = waitForDialog();
        QVERIFY(dialog);
        if (dismiss)
            QVERIFY(m_dialogs->dismiss());
        else
            answerDialog(dialog, false);
        syncWait(std::move(discarding));
    }
    QCOMPARE(m_storage->writeCount, writes);
    QCOMPARE(stored().size(), std::size_t(1));
    QCOMPARE(discarded.count(), 0);
}

void MutationOutboxStatusTest::failedDiscardShowsSnackBar()
{
    enqueueHeld(2);
    auto tile = loadedTile();
    QSignalSpy discarded(tile.get(), &MutationOutboxStatusModel::discarded);
    // Switched on only after the entries were stored and read, so it is the removal that fails.
    m_storage->failWrites = true;

    QCoro::Task<> discarding = tile->discard(operationId(2));
    QObject *dialog = waitForDialog();
    QVERIFY(dialog);
    answerDialog(dialog, true);
    syncWait(std::move(discarding));

    QVERIFY(m_messenger->visible());
    QCOMPARE(m_messenger->text(), QStringLiteral("No se pudo descartar el cambio local."));
    QCOMPARE(m_messenger->current()->duration, std::optional<std::chrono::milliseconds>(4s));
    QCOMPARE(discarded.count(), 0);
    // The entry is still shown because it was not removed; the discarded signal has to stay silent
    // too, since it reports completed removals.
    QCOMPARE(tile->count(), 2);
    m_storage->failWrites = false;
    QCOMPARE(stored().size(), std::size_t(2));
}

void MutationOutboxStatusTest::tileThatIsGoneChangesNothing()
{
    enqueueHeld(1);
    // The delay leaves the storage read of open() unfinished when the tile is destroyed just
    // below. The task must still come to an end, and without showing a sheet.
    m_storage->delay = 30ms;
    auto tile = std::make_unique<MutationOutboxStatusModel>(context(), staff());
    QCoro::Task<> opened = tile->open();
    tile.reset();
    syncWait(std::move(opened));
    QCOMPARE(m_sheets->depth(), 0);

    // Gone while its question is open: the answer discards nothing and tells nobody.
    m_storage->delay = 0ms;
    tile = loadedTile();
    QCoro::Task<> discarding = tile->discard(operationId(1));
    QObject *dialog = waitForDialog();
    QVERIFY(dialog);
    // The dialog belongs to its host and outlives the tile, so it can still be answered. The
    // discard resumes with its tile gone and has to leave the stored entry alone, even after a
    // yes.
    tile.reset();
    answerDialog(dialog, true);
    syncWait(std::move(discarding));
    QCOMPARE(stored().size(), std::size_t(1));
}

// The sheets and dialogs checked here are models without widgets, so a QCoreApplication is enough;
// its event loop drives the timers and the waits.
QTEST_GUILESS_MAIN(MutationOutboxStatusTest)
#include "mutation_outbox_status_test.moc"
