/*
 * Reads the stored outbox for the current session and turns it into tile texts, a sheet of entries
 * and a discard question. A tap goes through `open()`, which reads first, hands the sheet a
 * snapshot of rows and flags, and waits for the choice it closes with. That choice leads to
 * `retry()` or `discard()`, and both end in another read when they succeed. The sheet and dialog
 * models change nothing themselves; they only close their host with a value. The tile may be
 * destroyed while a coroutine is suspended, so each coroutine that uses it after a wait checks a
 * `QPointer` first.
 */
#include "mutation_outbox_status.h"
#include "qml_pages/vantelia_widgets.h"

#include <algorithm>

namespace {

const QUrl sheetSource = qml_pages::widgets::MutationOutboxSheet();
const QUrl discardDialogSource = qml_pages::widgets::MutationOutboxDiscardDialog();

// Pads with a leading zero, so 7 gives "07" and 12 stays "12".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The parts the outbox is stored under: a session that differs in any of them has another.
bool sameIdentity(const SessionData &a, const SessionData &b)
{
    return a.destinationId == b.destinationId && a.crmUrl == b.crmUrl && a.audience == b.audience &&
           a.userId == b.userId && a.email == b.email;
}

} // namespace

namespace mutation_outbox_text {

QString entryLabel(const QString &route)
{
    // The first match wins, so a route containing both "/tasks" and "/notes" is labelled "Tarea".
    if (route.contains(QLatin1String("/tasks")))
        return QStringLiteral("Tarea");
    if (route.contains(QLatin1String("/notes")))
        return QStringLiteral("Nota");
    if (route.contains(QLatin1String("/commercial-documents")))
        return QStringLiteral("Presupuesto");
    return QStringLiteral("Cambio pendiente");
}

QString entryDetails(const PendingMutation &entry, const QTimeZone &zone)
{
    // A hold for review hides the attempt count: a held entry with 3 attempts reads "Requiere
    // revisión", the same entry not held reads "3 intentos".
    const QString state = entry.requiresReview ? QStringLiteral("Requiere revisión")
                          : entry.attempts == 0
                              ? QStringLiteral("Pendiente de envío")
                              : QString::number(entry.attempts) + QStringLiteral(" intentos");
    // Converted before the date and time are taken apart, because the zone can change the day:
    // 23:30 UTC on the 4th is 01:30 on the 5th at UTC+2.
    const QDateTime local = entry.createdAt.toTimeZone(zone);
    const QDate date = local.date();
    const QString when = twoDigits(date.day()) + QLatin1Char('/') + twoDigits(date.month()) +
                         QLatin1Char('/') + QString::number(date.year()) + QLatin1Char(' ') +
                         twoDigits(local.time().hour()) + QLatin1Char(':') + twoDigits(local.time().minute());
    QString text = state + QStringLiteral(" · ") + when;
    // A missing error and an empty one are treated alike, so neither leaves a blank second line.
    const QString error = LocalMutationState::shownError(entry.lastError).value_or(QString());
    if (!error.isEmpty())
        text += QLatin1Char('\n') + error;
    return text;
}

// The states are tested in order of precedence: the counts matter only once a read has ended well.
// `count` includes the held entries, so 3 entries with 1 held give "3 pendientes · 1 requieren
// revisión".
QString subtitle(bool loading, bool failed, int count, int held)
{
    if (loading)
        return QStringLiteral("Consultando estado");
    if (failed)
        return QStringLiteral("No se pudo consultar el estado");
    if (count == 0)
        return QStringLiteral("Sin cambios pendientes");
    if (held == 0)
        return QString::number(count) + QStringLiteral(" cambios pendientes de envío");
    return QString::number(count) + QStringLiteral(" pendientes · ") + QString::number(held) +
           QStringLiteral(" requieren revisión");
}

} // namespace mutation_outbox_text

// --- MutationOutboxEntryListModel

const RowRoles<MutationOutboxEntryRow> &MutationOutboxEntryRow::roles()
{
    // Built once, on the first call, and shared by later ones. The entries stand in the same order
    // as the model's `Role` enum; keep the two in step.
    static const RowRoles<MutationOutboxEntryRow> table{
        fieldRole("operationId", &MutationOutboxEntryRow::operationId),
        fieldRole("label", &MutationOutboxEntryRow::label),
        fieldRole("details", &MutationOutboxEntryRow::details),
        fieldRole("requiresReview", &MutationOutboxEntryRow::requiresReview)};
    return table;
}

MutationOutboxEntryListModel::MutationOutboxEntryListModel(std::vector<Row> rows, QObject *parent)
    : RowListModel(parent)
{
    setRows(std::move(rows));
}

// --- MutationOutboxSheetModel

MutationOutboxSheetModel::MutationOutboxSheetModel(std::vector<MutationOutboxEntryListModel::Row> rows,
                                                   bool failed, bool online, bool retrying, QObject *parent)
    : QObject(parent), m_entries(new MutationOutboxEntryListModel(std::move(rows), this)), m_failed(failed),
      m_online(online), m_retrying(retrying)
{}

QUrl MutationOutboxSheetModel::source()
{
    return sheetSource;
}

QString MutationOutboxSheetModel::emptyText() const
{
    // Tested first because `hasEntries()` is also false after a failed read, which would otherwise
    // claim that everything is synchronised.
    if (m_failed)
        return QStringLiteral("No se pudo leer la bandeja local segura.");
    if (!hasEntries())
        return QStringLiteral("Todos los cambios están sincronizados.");
    return {};
}

bool MutationOutboxSheetModel::allHeld() const
{
    const auto &rows = m_entries->rows();
    // True for an empty list as well, which is why `retryEnabled()` asks for `hasEntries()`
    // separately.
    return std::all_of(rows.begin(), rows.end(), [](const auto &row) { return row.requiresReview; });
}

QString MutationOutboxSheetModel::retryLabel() const
{
    // Being offline takes precedence over entries needing review.
    if (!m_online)
        return QStringLiteral("Sin conexión");
    if (allHeld())
        return QStringLiteral("Revisión necesaria");
    return QStringLiteral("Reintentar envío");
}

bool MutationOutboxSheetModel::retryEnabled() const
{
    // One entry that is not held is enough: with 3 entries of which 2 are held the button works,
    // with all 3 held it does not.
    return hasEntries() && m_online && !allHeld() && !m_retrying;
}

void MutationOutboxSheetModel::retry()
{
    // The condition is checked again here, so a call that arrives while the button should be
    // disabled does nothing.
    if (m_host && retryEnabled())
        m_host->close(this,
                      std::any(MutationOutboxSheetChoice{MutationOutboxSheetChoice::Action::retry, {}}));
}

void MutationOutboxSheetModel::discard(int row)
{
    const auto &rows = m_entries->rows();
    // The row number comes from QML, so its range is checked before it is used as an index.
    // Entries not held for review are refused here too.
    if (!m_host || row < 0 || row >= int(rows.size()) || !rows[std::size_t(row)].requiresReview)
        return;
    // The `std::any` holds the same type that `open()` names in `show<MutationOutboxSheetChoice>`;
    // change both together.
    m_host->close(this, std::any(MutationOutboxSheetChoice{MutationOutboxSheetChoice::Action::discard,
                                                           rows[std::size_t(row)].operationId}));
}

// --- MutationOutboxDiscardDialog

QUrl MutationOutboxDiscardDialog::source()
{
    return discardDialogSource;
}

void MutationOutboxDiscardDialog::answer(bool discard)
{
    if (m_host)
        m_host->close(this, std::any(discard));
}

// --- MutationOutboxStatusModel

MutationOutboxStatusModel::MutationOutboxStatusModel(MutationOutboxStatusContext context, SessionData session,
                                                     QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_outbox(m_context.storage, m_context.clock),
      m_session(std::move(session)), m_retryRunner(new MobileMutationRunner(this)),
      m_tasks(new ScreenTasks(this))
{
    // `retrying()` is read straight from the runner, so the runner's signal is passed on as the
    // property's own.
    connect(m_retryRunner, &MobileMutationRunner::busyChanged, this,
            &MutationOutboxStatusModel::retryingChanged);
}

int MutationOutboxStatusModel::heldCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const PendingMutation &entry) { return entry.requiresReview; }));
}

MutationOutboxStatusModel::Indicator MutationOutboxStatusModel::indicator() const
{
    // Comes first because the failure flag and entries of the previous read are kept while a new
    // one runs.
    if (m_loading)
        return Indicator::Loading;
    if (m_failed)
        return Indicator::Unreadable;
    return m_entries.empty() ? Indicator::Synced : Indicator::Pending;
}

QString MutationOutboxStatusModel::subtitle() const
{
    return mutation_outbox_text::subtitle(m_loading, m_failed, count(), heldCount());
}

void MutationOutboxStatusModel::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    Q_EMIT onlineChanged();
}

void MutationOutboxStatusModel::setRevision(int revision)
{
    if (revision == m_revision)
        return;
    // Any different value counts, a lower one included; the number is only compared, never
    // interpreted.
    m_revision = revision;
    Q_EMIT revisionChanged();
    reload();
}

void MutationOutboxStatusModel::setSession(SessionData session)
{
    // Compared before the move below overwrites the kept session.
    const bool other = !sameIdentity(session, m_session);
    m_session = std::move(session);
    if (other)
        reload();
}

QCoro::Task<> MutationOutboxStatusModel::load()
{
    QPointer<MutationOutboxStatusModel> self(this);
    // Reads may overlap; the newest one sets the entries. The outbox serves the reads of one
    // identity in turn, so the newest is also the last to end.
    const unsigned long long generation = ++m_readGeneration;
    // `m_loading` starts as true, so the first read sends no signal here, and neither does a read
    // that overlaps another.
    if (!m_loading) {
        m_loading = true;
        Q_EMIT stateChanged();
    }
    // Left empty when the read throws, which keeps a failure apart from an outbox that was read
    // and holds nothing.
    std::optional<std::vector<PendingMutation>> entries;
    try {
        auto task = m_outbox.list(m_session);
        entries = co_await std::move(task);
    } catch (const std::exception &) {
        // Shown as an unreadable outbox; the next read tries again.
    }
    // `self` is tested first since the generation is a member. If read 2 starts while read 1 is
    // waiting, read 1 finds 1 != 2 and leaves the state, including `m_loading`, to read 2.
    if (!self || generation != m_readGeneration)
        co_return;
    m_failed = !entries.has_value();
    // A failed read drops the earlier entries, so `count()` becomes 0 rather than showing old
    // numbers.
    m_entries = entries ? std::move(*entries) : std::vector<PendingMutation>{};
    m_loading = false;
    Q_EMIT stateChanged();
}

std::vector<MutationOutboxEntryListModel::Row> MutationOutboxStatusModel::sheetRows() const
{
    std::vector<MutationOutboxEntryListModel::Row> rows;
    rows.reserve(m_entries.size());
    for (const PendingMutation &entry : m_entries)
        rows.push_back({entry.operationId, mutation_outbox_text::entryLabel(entry.route),
                        mutation_outbox_text::entryDetails(entry, m_context.zone), entry.requiresReview});
    return rows;
}

QCoro::Task<> MutationOutboxStatusModel::open()
{
    QPointer<MutationOutboxStatusModel> self(this);
    co_await load();
    if (!self || !m_context.sheets)
        co_return;
    // The sheet opens after a failed read as well, and then shows the failure text in place of the
    // list.
    auto *sheet = new MutationOutboxSheetModel(sheetRows(), m_failed, m_online, retrying());
    sheet->setHost(m_context.sheets);
    auto shown =
        m_context.sheets->show<MutationOutboxSheetChoice>({MutationOutboxSheetModel::source(), sheet});
    const std::optional<MutationOutboxSheetChoice> choice = co_await std::move(shown);
    // No choice means that the sheet was closed without one of its buttons.
    if (!self || !choice)
        co_return;
    if (choice->action == MutationOutboxSheetChoice::Action::retry)
        co_await retry();
    else
        co_await discard(choice->operationId);
}

QCoro::Task<> MutationOutboxStatusModel::retry()
{
    if (m_retryRunner->busy() || !m_online)
        co_return;
    // The read that follows the check is part of the task given to the runner, not a separate step
    // after it.
    auto run = m_retryRunner->run([this] { return runRetry(); });
    co_await std::move(run);
}

QCoro::Task<> MutationOutboxStatusModel::runRetry()
{
    QPointer<MutationOutboxStatusModel> self(this);
    bool checked = false;
    try {
        // Without a retry action, this is reduced to a plain read of the outbox.
        if (m_onRetry) {
            auto task = m_onRetry();
            co_await std::move(task);
        }
        // Reached only if the action did not throw.
        checked = true;
    } catch (const std::exception &) {
        // The shell's check tells the user itself; the tile only skips its read.
    }
    if (self && checked)
        co_await load();
}

QCoro::Task<> MutationOutboxStatusModel::discard(QString operationId)
{
    QPointer<MutationOutboxStatusModel> self(this);
    if (!m_context.dialogs)
        co_return;
    auto *question = new MutationOutboxDiscardDialog;
    question->setHost(m_context.dialogs);
    auto asked = m_context.dialogs->show<bool>({MutationOutboxDiscardDialog::source(), question});
    // Closing the dialog without an answer is a no.
    const std::optional<bool> answer = co_await std::move(asked);
    // Both an empty optional and false differ from true, so only an explicit yes goes on.
    if (!self || answer != true)
        co_return;
    bool removed = false;
    try {
        // Uses the session held at this moment, which `setSession()` may have replaced while the
        // question was open.
        auto task = m_outbox.discard(m_session, operationId);
        co_await std::move(task);
        removed = true;
    } catch (const std::exception &) {
        // Told below; the entries stay as the outbox holds them.
    }
    // Checked before the failure branch too, since that reads `m_context`.
    if (!self)
        co_return;
    if (!removed) {
        if (m_context.messenger)
            m_context.messenger->showSnackBar({QStringLiteral("No se pudo descartar el cambio local."),
                                               {},
                                               {},
                                               m_context.timing.discardFailureDuration});
        co_return;
    }
    // Awaited before the signal, so that whoever handles `discarded` finds the tile already
    // updated. The wait is another point where the tile can go away, hence the second check of
    // `self`.
    co_await load();
    if (self)
        Q_EMIT discarded();
}

void MutationOutboxStatusModel::reload()
{
    m_tasks->launch([&] { return load(); });
}

void MutationOutboxStatusModel::tap()
{
    m_tasks->launch([&] { return open(); });
}
