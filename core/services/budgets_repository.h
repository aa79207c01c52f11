#pragma once

#include "budget.h"
#include "cached_collection_store.h"
#include "core/models/session_data.h"
#include "mutation_outbox.h"

#include <QByteArray>
#include <QDateTime>

#include <memory>
#include <optional>

/// What the budget editor saves: texts as the editor left them, the lines in its own format.
struct BudgetDraftInput
{
    QString title;
    QString description;
    QString footerTerms;
    std::optional<qint64> clientId;
    std::optional<qint64> prospectId;
    /// Sent as its year-month-day in its own time spec.
    QDateTime validUntil;
    /// The line objects, sent as given.
    Json items = Json::array();
};

/// The tenant's budgets: the only way the app reads and writes them. Lists keep a device copy
/// per filter, and a creation that cannot reach the server waits in the outbox, shown meanwhile
/// as a pending placeholder. Stateless: any screen may make one.
class BudgetsRepository
{
public:
    BudgetsRepository(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Clock> clock);

    /// The route creations are posted to (and queued under).
    [[nodiscard]] static QString sendPath(qint64 id);
    [[nodiscard]] static QString createRoute() { return QStringLiteral("/staff/commercial-documents"); }
    /// The list request and the device copy's name for a filter: the client's when `clientId`
    /// is 1 or more, else the prospect's when `prospectId` is, else the full list.
    [[nodiscard]] static QString listPath(std::optional<qint64> clientId, std::optional<qint64> prospectId);
    [[nodiscard]] static QString collectionName(std::optional<qint64> clientId, std::optional<qint64> prospectId);

    /// The budgets of the filter, queued creations first (those of the filter, held ones too).
    /// Without a connection (or on time-out) the device copy stands in; every other failure,
    /// a 5xx answer included, propagates.
    [[nodiscard]] QCoro::Task<CachedCollectionLoad<Budget>> load(SessionData session,
                                                                 std::optional<qint64> clientId = std::nullopt,
                                                                 std::optional<qint64> prospectId = std::nullopt) const;
    /// The items of `load`.
    [[nodiscard]] QCoro::Task<std::vector<Budget>> list(SessionData session,
                                                        std::optional<qint64> clientId = std::nullopt,
                                                        std::optional<qint64> prospectId = std::nullopt) const;
    [[nodiscard]] QCoro::Task<Budget> detail(SessionData session, qint64 id) const;
    /// Creates a draft; without a connection (or on time-out) it is queued under the id of the
    /// failed attempt and its placeholder is returned. Any other failure propagates, unqueued.
    /// `operationId` is the creation's idempotency key (see `SubmissionOperationId`); a new one
    /// when empty.
    [[nodiscard]] QCoro::Task<Budget> createDraft(SessionData session, BudgetDraftInput draft,
                                                  QString operationId) const;
    [[nodiscard]] QCoro::Task<Budget> updateDraft(SessionData session, qint64 id, BudgetDraftInput draft) const;
    /// E-mails the budget; subject and message go only when not blank. `operationId` is the
    /// send's idempotency key: a repeat with the same key e-mails the client once.
    [[nodiscard]] QCoro::Task<Budget> send(SessionData session, qint64 id, QString email, QString message,
                                           QString subject, QString operationId) const;
    /// What a failed PDF download says.
    [[nodiscard]] static QString pdfFailedText() { return QStringLiteral("No fue posible descargar el PDF."); }
    /// The budget's PDF as the server sent it; bytes that do not start as a PDF fail with
    /// `pdfFailedText`.
    [[nodiscard]] QCoro::Task<QByteArray> downloadPdf(SessionData session, qint64 id) const;

    /// The bodies the requests carry, in the server's key order.
    [[nodiscard]] static Json createBody(const BudgetDraftInput &draft);
    [[nodiscard]] static Json updateBody(const BudgetDraftInput &draft);
    [[nodiscard]] static Json sendBody(const QString &email, const QString &message, const QString &subject);

private:
    // Static: a caller's repository may be gone by the time the list has arrived.
    [[nodiscard]] static QCoro::Task<std::vector<Budget>> pendingBudgets(std::shared_ptr<MutationOutbox> outbox,
                                                                         SessionData session, qint64 clientId,
                                                                         qint64 prospectId);

    std::shared_ptr<CachedCollectionStore> m_cache;
    std::shared_ptr<MutationOutbox> m_outbox;
};
