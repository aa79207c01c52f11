#pragma once

#include "core/models/session_data.h"
#include "core/presentation/app_messenger.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/modal_host.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_tasks.h"
#include "core/services/mutation_outbox.h"

#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

/// The fixed durations of the outbox status tile.
struct MutationOutboxStatusTiming
{
    /// How long "No se pudo descartar el cambio local." stays.
    std::chrono::milliseconds discardFailureDuration{std::chrono::seconds(4)};
};

/// What the outbox status tile works with. The home shell fills it with the app's facilities;
/// tests with fakes.
struct MutationOutboxStatusContext
{
    std::shared_ptr<SecureStorage> storage;
    std::shared_ptr<Clock> clock;
    /// Where the "Cambios pendientes" sheet opens.
    SheetHost *sheets = nullptr;
    /// Where the discard question is asked.
    DialogHost *dialogs = nullptr;
    /// Where a failed discard is told.
    AppMessenger *messenger = nullptr;
    /// The zone the creation times are shown in.
    QTimeZone zone = QTimeZone::systemTimeZone();
    MutationOutboxStatusTiming timing;
};

/// The texts of the outbox entries as the tile and its sheet show them.
namespace mutation_outbox_text {

/// "Tarea", "Nota", "Presupuesto" or "Cambio pendiente", by the entry's route.
[[nodiscard]] QString entryLabel(const QString &route);
/// The entry's state, " · ", its creation time in `zone`, and on a second line its last error
/// when it has one.
[[nodiscard]] QString entryDetails(const PendingMutation &entry, const QTimeZone &zone);
/// The tile's second line for a read that is running, failed, or found `count` entries of
/// which `held` are held for review.
[[nodiscard]] QString subtitle(bool loading, bool failed, int count, int held);

} // namespace mutation_outbox_text

/// One outbox entry as the "Cambios pendientes" sheet shows it.
struct MutationOutboxEntryRow
{
    QString operationId;
    QString label;
    QString details;
    bool requiresReview = false;
    [[nodiscard]] QString key() const { return operationId; }
    static const RowRoles<MutationOutboxEntryRow> &roles();
    bool operator==(const MutationOutboxEntryRow &) const = default;
};

/// The entries of the "Cambios pendientes" sheet, in queue order.
/// Roles: `operationId`, `label`, `details`, `requiresReview`.
class MutationOutboxEntryListModel : public VANTELIA_ROW_LIST_MODEL(MutationOutboxEntryRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the outbox status sheet")
public:
    enum Role { OperationIdRole = firstRole, LabelRole, DetailsRole, RequiresReviewRole };
    using Row = MutationOutboxEntryRow;

    MutationOutboxEntryListModel(std::vector<Row> rows, QObject *parent = nullptr);
};

/// What the "Cambios pendientes" sheet closes with: a new send attempt, or the discard of one
/// entry held for review.
struct MutationOutboxSheetChoice
{
    enum class Action { retry, discard };
    Action action = Action::retry;
    QString operationId; ///< the entry to discard
};

/// View-model of the "Cambios pendientes" sheet: the tile's state as it was when the sheet
/// opened. Its buttons close the sheet with the user's choice; the tile acts on it.
class MutationOutboxSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the outbox status tile")
    /// The outbox could not be read.
    Q_PROPERTY(bool failed READ failed CONSTANT)
    /// The entries, in queue order.
    Q_PROPERTY(MutationOutboxEntryListModel *entries READ entries CONSTANT)
    /// Whether the list (and the retry button) is shown.
    Q_PROPERTY(bool hasEntries READ hasEntries CONSTANT)
    /// The text under the centred icon when there is no list; empty with a list.
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    /// A retry started from an earlier sheet is still running.
    Q_PROPERTY(bool retrying READ retrying CONSTANT)
    /// "Sin conexión", "Revisión necesaria" or "Reintentar envío".
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT)
    /// Online, something that may be sent, and no retry running.
    Q_PROPERTY(bool retryEnabled READ retryEnabled CONSTANT)

public:
    MutationOutboxSheetModel(std::vector<MutationOutboxEntryListModel::Row> rows, bool failed, bool online,
                             bool retrying, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    /// The host the sheet is shown in; its buttons close it there.
    void setHost(ModalHost *host) { m_host = host; }

    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] MutationOutboxEntryListModel *entries() const { return m_entries; }
    [[nodiscard]] bool hasEntries() const { return !m_failed && m_entries->rowCount() > 0; }
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] bool retrying() const { return m_retrying; }
    [[nodiscard]] QString retryLabel() const;
    [[nodiscard]] bool retryEnabled() const;

    /// The retry button: the sheet closes asking for a new send attempt.
    Q_INVOKABLE void retry();
    /// The delete button of the row: the sheet closes asking to discard that entry (only one
    /// held for review has the button).
    Q_INVOKABLE void discard(int row);

private:
    [[nodiscard]] bool allHeld() const;

    MutationOutboxEntryListModel *m_entries;
    bool m_failed;
    bool m_online;
    bool m_retrying;
    QPointer<ModalHost> m_host;
};

/// The fixed texts of the question asked before an entry is discarded.
struct MutationOutboxDiscardDialogLabels
{
    Q_GADGET
    QML_VALUE_TYPE(mutationOutboxDiscardDialogLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)

public:
    QString title = QStringLiteral("Descartar cambio local");
    QString text = QStringLiteral("Este cambio pendiente se eliminará del dispositivo y no se enviará al CRM.");
};

/// View-model of the question asked before an entry is discarded.
class MutationOutboxDiscardDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the outbox status tile")
    Q_PROPERTY(MutationOutboxDiscardDialogLabels labels READ labels CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] static QUrl source();
    /// The host the dialog is shown in; an answer closes it there.
    void setHost(ModalHost *host) { m_host = host; }

    [[nodiscard]] static MutationOutboxDiscardDialogLabels labels() { return {}; }

    /// "Descartar" (true) or "Cancelar" (false).
    Q_INVOKABLE void answer(bool discard);

private:
    QPointer<ModalHost> m_host;
};

/// View-model of `MutationOutboxStatus`, the home shell's "Sincronización" tile: how many
/// creations wait in the offline outbox and how many of them need review, with a sheet that
/// lists them, asks for a new send attempt through the shell's connection check and discards
/// entries held for review. It reads the outbox itself and never sends.
class MutationOutboxStatusModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    /// A read of the outbox is running.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    /// The last read failed.
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    /// A retry started from the sheet is running.
    Q_PROPERTY(bool retrying READ retrying NOTIFY retryingChanged)
    /// Entries last read.
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
    /// Of them, the ones held for review.
    Q_PROPERTY(int heldCount READ heldCount NOTIFY stateChanged)
    /// The icon at the start of the tile.
    Q_PROPERTY(Indicator indicator READ indicator NOTIFY stateChanged)
    /// The tile's second line.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)
    /// The home shell is not in offline mode.
    Q_PROPERTY(bool online READ online WRITE setOnline NOTIFY onlineChanged)
    /// Raised by the home shell to make the tile read again.
    Q_PROPERTY(int revision READ revision WRITE setRevision NOTIFY revisionChanged)

public:
    /// Spinner, unreadable outbox (lock), nothing pending (cloud done), entries waiting.
    enum class Indicator { Loading, Unreadable, Synced, Pending };
    Q_ENUM(Indicator)

    /// The home shell's connection check with its announcement, which also replays the outbox.
    using RetryAction = std::function<QCoro::Task<>()>;

    MutationOutboxStatusModel(MutationOutboxStatusContext context, SessionData session,
                              QObject *parent = nullptr);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] bool retrying() const { return m_retryRunner->busy(); }
    [[nodiscard]] int count() const { return int(m_entries.size()); }
    [[nodiscard]] int heldCount() const;
    [[nodiscard]] Indicator indicator() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] const std::vector<PendingMutation> &entries() const { return m_entries; }
    [[nodiscard]] const SessionData &session() const { return m_session; }

    [[nodiscard]] bool online() const { return m_online; }
    void setOnline(bool online);
    [[nodiscard]] int revision() const { return m_revision; }
    /// A different revision reads again.
    void setRevision(int revision);
    /// A session of another identity (destination, server, audience, user) reads again; a new
    /// session of the same identity only replaces the one kept.
    void setSession(SessionData session);
    void setOnRetry(RetryAction onRetry) { m_onRetry = std::move(onRetry); }

    /// Reads the outbox; a failed read shows as `failed`. Never fails.
    QCoro::Task<> load();
    /// The tap: reads again, opens the sheet and carries out what it closed with.
    QCoro::Task<> open();
    /// Runs the shell's connection check and reads again; nothing while one runs or offline.
    QCoro::Task<> retry();
    /// Asks, discards the entry, reads again and tells the owner; a failure shows a snack bar.
    QCoro::Task<> discard(QString operationId);

    // Entry points of the QML component; they never fail.
    /// The tile appeared.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void tap();

Q_SIGNALS:
    void stateChanged();
    void retryingChanged();
    void onlineChanged();
    void revisionChanged();
    /// An entry was discarded and the tile has read again: the tasks, notes and budgets
    /// sections are to be recreated.
    void discarded();

private:
    [[nodiscard]] std::vector<MutationOutboxEntryListModel::Row> sheetRows() const;
    QCoro::Task<> runRetry();

    MutationOutboxStatusContext m_context;
    MutationOutbox m_outbox;
    SessionData m_session;
    RetryAction m_onRetry;
    MobileMutationRunner *m_retryRunner;
    ScreenTasks *m_tasks;
    std::vector<PendingMutation> m_entries;
    unsigned long long m_readGeneration = 0;
    bool m_loading = true;
    bool m_failed = false;
    bool m_online = true;
    int m_revision = 0;
};
