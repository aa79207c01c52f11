/*
 * Fetches, creates, edits, e-mails and downloads budgets over the CRM API, with a fallback for
 * lists and creations when there is no connection. A list answer is stored as raw objects and
 * decoded afterwards, so the device copy goes through the same decoding when it stands in. A
 * creation that cannot reach the server goes to the outbox, and later lists turn that entry back
 * into a placeholder. Coroutines that need the cache or the outbox after a suspension hold their
 * own shared pointer, because the repository may be destroyed meanwhile.
 */
#include "budgets_repository.h"

#include "core/network/crm_api.h"

namespace {

const QString budgetPath = QStringLiteral("/staff/commercial-documents/budget/");

// Absent, zero and negative ids all become 0, so callers can test the result as a plain condition.
qint64 positive(std::optional<qint64> id)
{
    return id && *id > 0 ? *id : 0;
}

// The date is taken without any zone conversion, so the day sent is the one the editor held. An
// invalid date gives an empty text.
QString dayOf(const QDateTime &date)
{
    return date.date().toString(Qt::ISODate).left(10);
}

std::vector<Budget> decoded(const std::vector<Json> &objects)
{
    std::vector<Budget> budgets;
    budgets.reserve(objects.size());
    for (const Json &object : objects) {
        Budget budget = Budget::fromJson(object);
        // Dropped here and not before caching, so a fresh answer and its device copy give the same
        // list.
        if (budget.id > 0)
            budgets.push_back(std::move(budget));
    }
    return budgets;
}

/// The answer's "data" when it is an object; otherwise the answer was no budget.
Budget budgetFrom(const Json &answer, const char *missing)
{
    const Json *data = json::member(answer, "data");
    if (!data || !data->is_object())
        throw CrmApiException(QString::fromUtf8(missing), CrmApiErrorKind::invalidResponse);
    return Budget::fromJson(*data);
}

// A time-out counts as offline although the server may have done the work; createDraft therefore
// queues under the id it already sent.
bool isOffline(const CrmApiException &failure)
{
    return failure.kind() == CrmApiErrorKind::network || failure.kind() == CrmApiErrorKind::timeout;
}

/// The first line object of a body's lines; an empty object when there is none.
Json firstLine(const Json &items)
{
    if (items.is_array() && !items.empty() && items.front().is_object())
        return items.front();
    // Lookups in the empty object find nothing, so the callers end up with their default concept
    // and a price of 0.
    return Json::object();
}

} // namespace

// Members are initialised in the order the class declares them, m_cache before m_outbox. The cache
// must copy the two pointers first, since the outbox moves them away; with the declarations
// swapped the cache would get null pointers.
BudgetsRepository::BudgetsRepository(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Clock> clock)
    : m_cache(std::make_shared<CachedCollectionStore>(storage, clock)),
      m_outbox(std::make_shared<MutationOutbox>(std::move(storage), std::move(clock)))
{}

QString BudgetsRepository::listPath(std::optional<qint64> clientId, std::optional<qint64> prospectId)
{
    QString path = QStringLiteral("/staff/commercial-documents?document_type=budget&limit=50");
    // At most one filter is added: client 7 with prospect 3 gives only "&client_id=7".
    if (const qint64 c = positive(clientId))
        path += QStringLiteral("&client_id=") + QString::number(c);
    else if (const qint64 p = positive(prospectId))
        path += QStringLiteral("&prospect_id=") + QString::number(p);
    return path;
}

// The order of precedence must stay that of listPath, or the answer for one filter would be stored
// under the name of another.
QString BudgetsRepository::collectionName(std::optional<qint64> clientId, std::optional<qint64> prospectId)
{
    if (const qint64 c = positive(clientId))
        return QStringLiteral("budgets_client_") + QString::number(c);
    if (const qint64 p = positive(prospectId))
        return QStringLiteral("budgets_prospect_") + QString::number(p);
    return QStringLiteral("budgets");
}

QCoro::Task<CachedCollectionLoad<Budget>> BudgetsRepository::load(SessionData session,
                                                                  std::optional<qint64> clientId,
                                                                  std::optional<qint64> prospectId) const
{
    const qint64 c = positive(clientId);
    const qint64 p = positive(prospectId);
    const QString collection = collectionName(clientId, prospectId);
    // Kept before the first suspension: the object may go while the request runs.
    const std::shared_ptr<CachedCollectionStore> cache = m_cache;
    const std::shared_ptr<MutationOutbox> outbox = m_outbox;
    // Stays empty only when the request failed offline. The fallback runs after the try block
    // because co_await is not allowed inside a catch handler.
    std::optional<std::vector<Json>> received;
    try {
        const Json answer = co_await CrmApi::requestJson(session, QStringLiteral("GET"), listPath(clientId, prospectId));
        // The list is taken from "items", or from "data" when "items" is missing or null. An
        // answer with neither counts as an empty list, not as a failure.
        const Json *list = json::member(answer, "items");
        if (!list || list->is_null())
            list = json::member(answer, "data");
        received = list ? json::objects(*list) : std::vector<Json>{};
    } catch (const CrmApiException &failure) {
        if (!isOffline(failure))
            throw;
    }
    CachedCollectionLoad<Budget> result;
    std::vector<Budget> stored;
    if (received) {
        // Passed as a copy, since the objects are decoded on the next line. The store swallows a
        // failed storage write, so that does not cost the caller the list.
        co_await cache->write(session, collection, *received);
        stored = decoded(*received);
    } else {
        const std::optional<CachedCollectionSnapshot> snapshot = co_await cache->readSnapshot(session, collection);
        result.fromCache = true;
        // With no device copy the result holds only queued creations, still marked as coming from
        // the cache and without a savedAt.
        if (snapshot) {
            stored = decoded(snapshot->items);
            result.savedAt = snapshot->savedAt;
        }
    }
    // Read after the request has ended, so a creation queued while it ran is included, online or
    // not.
    result.items = co_await pendingBudgets(outbox, session, c, p);
    for (Budget &budget : stored)
        result.items.push_back(std::move(budget));
    co_return result;
}

QCoro::Task<std::vector<Budget>> BudgetsRepository::pendingBudgets(std::shared_ptr<MutationOutbox> outbox,
                                                                   SessionData session, qint64 clientId,
                                                                   qint64 prospectId)
{
    const std::vector<PendingMutation> entries = co_await outbox->list(session);
    std::vector<Budget> pending;
    for (const PendingMutation &entry : entries) {
        // Other document types may be posted to the same route, so the body's document_type has to
        // match as well.
        if (entry.method != QLatin1String("POST") || entry.route != createRoute()
            || json::textOf(entry.body, "document_type") != QLatin1String("budget"))
            continue;
        // A filter of 0 lets every entry pass. The default of -1 cannot equal a positive id, so an
        // entry without the key is left out.
        if (clientId > 0 && json::integerOf(entry.body, "client_id", -1) != clientId)
            continue;
        if (prospectId > 0 && json::integerOf(entry.body, "prospect_id", -1) != prospectId)
            continue;
        // Only the first line feeds the placeholder: a unit_price of 100 there shows a total of
        // 121 even if more lines follow. A body without items passes a null value, which firstLine
        // turns into an empty object.
        const Json line = firstLine(json::member(entry.body, "items") ? *json::member(entry.body, "items") : Json());
        pending.push_back(Budget::pending(
            json::optionalTextOf(line, "concept").value_or(QStringLiteral("Linea")), entry.localState(),
            json::optionalTextOf(entry.body, "title").value_or(Budget::untitled()),
            budget_json::decimalOf(line, "unit_price")));
    }
    co_return pending;
}

// Drops fromCache and savedAt, so a caller that must tell a device copy from a fresh answer needs
// load.
QCoro::Task<std::vector<Budget>> BudgetsRepository::list(SessionData session, std::optional<qint64> clientId,
                                                         std::optional<qint64> prospectId) const
{
    CachedCollectionLoad<Budget> loaded = co_await load(std::move(session), clientId, prospectId);
    co_return std::move(loaded.items);
}

// Has no device copy to fall back on: an offline failure reaches the caller.
QCoro::Task<Budget> BudgetsRepository::detail(SessionData session, qint64 id) const
{
    const Json answer = co_await CrmApi::requestJson(session, QStringLiteral("GET"), budgetPath + QString::number(id));
    co_return budgetFrom(answer, "El CRM no devolvió el presupuesto.");
}

Json BudgetsRepository::createBody(const BudgetDraftInput &draft)
{
    Json body = Json::object();
    body["document_type"] = "budget";
    body["title"] = json::ss(draft.title);
    body["status"] = "draft";
    body["currency"] = "EUR";
    // An id that is not positive leaves its key out of the body, which is also what the filter in
    // pendingBudgets relies on.
    if (const qint64 c = positive(draft.clientId))
        body["client_id"] = c;
    if (const qint64 p = positive(draft.prospectId))
        body["prospect_id"] = p;
    body["description"] = json::ss(draft.description);
    body["footer_terms"] = json::ss(draft.footerTerms);
    body["valid_until"] = json::ss(dayOf(draft.validUntil));
    body["items"] = draft.items;
    return body;
}

Json BudgetsRepository::updateBody(const BudgetDraftInput &draft)
{
    Json body = Json::object();
    body["title"] = json::ss(draft.title);
    body["description"] = json::ss(draft.description);
    body["footer_terms"] = json::ss(draft.footerTerms);
    // Unlike in createBody, the key is sent even without an id, with 0 as its value.
    body["client_id"] = draft.clientId.value_or(0);
    body["prospect_id"] = draft.prospectId.value_or(0);
    body["valid_until"] = json::ss(dayOf(draft.validUntil));
    body["items"] = draft.items;
    return body;
}

Json BudgetsRepository::sendBody(const QString &email, const QString &message, const QString &subject)
{
    Json body = Json::object();
    // The address is sent even when blank, while a blank subject or message leaves its key out.
    body["to_email"] = json::ss(email.trimmed());
    body["source"] = "mobile_app";
    if (!subject.trimmed().isEmpty())
        body["subject"] = json::ss(subject.trimmed());
    if (!message.trimmed().isEmpty())
        body["message"] = json::ss(message.trimmed());
    return body;
}

QCoro::Task<Budget> BudgetsRepository::createDraft(SessionData session, BudgetDraftInput draft,
                                                   QString operationId) const
{
    const std::shared_ptr<MutationOutbox> outbox = m_outbox;
    // Built once, so the queued entry holds exactly what the failed attempt sent.
    const Json body = createBody(draft);
    // The same id online and in the queue: a queued replay of a creation the server did commit
    // is a repeat.
    if (operationId.isEmpty())
        operationId = CrmApi::newClientOperationId();
    try {
        const Json answer = co_await CrmApi::requestJson(session, QStringLiteral("POST"), createRoute(), body,
                                                         operationId);
        // An answer without a budget object throws inside this try block. Its kind is
        // invalidResponse, so the handler passes it on and nothing is queued.
        co_return budgetFrom(answer, "El CRM no devolvió el presupuesto creado.");
    } catch (const CrmApiException &failure) {
        if (!isOffline(failure))
            throw;
    }
    // Reached only after an offline failure. The placeholder is returned once the entry is in the
    // outbox, whose state it carries.
    const PendingMutation entry = co_await outbox->enqueue(session, body, createRoute(), operationId);
    const Json line = firstLine(draft.items);
    co_return Budget::pending(json::optionalTextOf(line, "concept").value_or(QStringLiteral("Línea")),
                              entry.localState(), draft.title, budget_json::decimalOf(line, "unit_price"));
}

// Edits are not queued: without a connection the failure goes to the caller and the change stays
// with the editor.
QCoro::Task<Budget> BudgetsRepository::updateDraft(SessionData session, qint64 id, BudgetDraftInput draft) const
{
    const Json answer = co_await CrmApi::requestJson(session, QStringLiteral("PUT"), budgetPath + QString::number(id),
                                                     updateBody(draft));
    co_return budgetFrom(answer, "El CRM no devolvió el presupuesto actualizado.");
}

QString BudgetsRepository::sendPath(qint64 id)
{
    return budgetPath + QString::number(id) + QStringLiteral("/send-email");
}

QCoro::Task<Budget> BudgetsRepository::send(SessionData session, qint64 id, QString email, QString message,
                                            QString subject, QString operationId) const
{
    // The operation id goes out as given; unlike createDraft, no new one is made when it is empty.
    // An offline failure is not queued either.
    const Json answer = co_await CrmApi::requestJson(session, QStringLiteral("POST"), sendPath(id),
                                                     sendBody(email, message, subject), operationId);
    co_return budgetFrom(answer, "El CRM no devolvió el estado del envío.");
}

QCoro::Task<QByteArray> BudgetsRepository::downloadPdf(SessionData session, qint64 id) const
{
    // Kept whole in memory and not cached. An empty answer fails the check below too, as it lacks
    // the five leading bytes.
    QByteArray bytes = co_await CrmApi::downloadBytes(session, budgetPath + QString::number(id) + QStringLiteral("/pdf"));
    // Any answer below 400 arrives here: an HTML page served with 200 is no PDF to share.
    if (!bytes.startsWith("%PDF-"))
        throw CrmApiException(pdfFailedText(), CrmApiErrorKind::invalidResponse);
    co_return bytes;
}
