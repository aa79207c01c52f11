/*
 * Sends the invoice requests through `CrmApi` and turns the JSON answers into `FiscalInvoice` and
 * `FiscalClient` values. The two list methods accept an answer without a list and return nothing,
 * while the methods for one invoice throw an `invalidResponse` error when "data" is no object.
 * Creating a rectification takes two requests in a row, the creation and a read of the new draft;
 * the other methods make one. Both creating calls pass the caller's operation id along.
 */
#include "invoices_repository.h"

#include "core/network/crm_api.h"
#include "core/network/submission_operation_id.h"

namespace {

const QString invoicePath = QStringLiteral("/staff/fiscal-invoices/");

/// The object elements of the answer's "items", else its "data" (a null "items" counts as none).
std::vector<Json> listOf(const Json &answer)
{
    // An empty "items" list is still the answer, even if "data" holds entries.
    const Json *list = json::member(answer, "items");
    if (!list || list->is_null())
        list = json::member(answer, "data");
    return list ? json::objects(*list) : std::vector<Json>{};
}

FiscalInvoice invoiceFrom(const Json &answer, const char *missing)
{
    // `missing` is the message for the user, so each caller words it for its own operation; the
    // literals hold accented letters, hence the UTF-8 conversion.
    const Json *data = json::member(answer, "data");
    if (!data || !data->is_object())
        throw CrmApiException(QString::fromUtf8(missing), CrmApiErrorKind::invalidResponse);
    return FiscalInvoice::fromJson(*data);
}

Json updateBody(const InvoiceDraftInput &draft, const QString &code, const QString &reason)
{
    // Built on `draftBody`, so a key added there reaches creation and rewriting alike.
    Json body = InvoicesRepository::draftBody(draft);
    body["rectification_reason_code"] = json::ss(code);
    body["rectification_reason_desc"] = json::ss(reason);
    return body;
}

} // namespace

Json InvoicesRepository::draftBody(const InvoiceDraftInput &draft)
{
    Json lines = Json::array();
    for (const FiscalInvoiceLine &line : draft.lines)
        lines.push_back(line.toJson());
    Json body = Json::object();
    body["customer_name"] = json::ss(draft.customerName);
    body["customer_tax_id"] = json::ss(draft.customerTaxId);
    body["client_id"] = draft.clientId.value_or(0);
    body["description"] = json::ss(draft.description);
    body["tax_rate"] = draft.taxRate;
    // The ISO text begins with the date, so its first ten characters are enough:
    // 2024-03-05T14:30:00 gives "2024-03-05". Nothing is converted to UTC first, which could move
    // the day.
    body["issue_date"] = json::ss(draft.issueDate.toString(Qt::ISODate).left(10));
    body["currency"] = "EUR";
    body["lines"] = std::move(lines);
    return body;
}

QCoro::Task<std::vector<FiscalInvoice>> InvoicesRepository::list(SessionData session) const
{
    const Json answer = co_await CrmApi::requestJson(session, QStringLiteral("GET"), listPath());
    const std::vector<Json> objects = listOf(answer);
    std::vector<FiscalInvoice> invoices;
    invoices.reserve(objects.size());
    for (const Json &object : objects)
        invoices.push_back(FiscalInvoice::fromJson(object));
    co_return invoices;
}

QCoro::Task<std::vector<FiscalClient>> InvoicesRepository::clients(SessionData session) const
{
    const Json answer = co_await CrmApi::requestJson(session, QStringLiteral("GET"), clientsPath());
    std::vector<FiscalClient> clients;
    for (const Json &object : listOf(answer)) {
        FiscalClient client = FiscalClient::fromJson(object);
        // An entry without a readable id comes out of `FiscalClient::fromJson` with id 0, which is
        // also what `draftBody` sends for no client. Offered in the picker, it would be saved as a
        // draft without a link.
        if (client.id > 0)
            clients.push_back(std::move(client));
    }
    co_return clients;
}

QCoro::Task<FiscalInvoice> InvoicesRepository::detail(SessionData session, qint64 id) const
{
    const Json answer = co_await CrmApi::requestJson(session, QStringLiteral("GET"), invoicePath + QString::number(id));
    co_return invoiceFrom(answer, "El CRM no devolvió el detalle de la factura.");
}

QCoro::Task<FiscalInvoice> InvoicesRepository::createDraft(SessionData session, InvoiceDraftInput draft,
                                                           QString operationId) const
{
    const Json answer = co_await CrmApi::requestJson(session, QStringLiteral("POST"), listPath(),
                                                     draftBody(draft), operationId);
    co_return invoiceFrom(answer, "El CRM no devolvió el borrador.");
}

QCoro::Task<FiscalInvoice> InvoicesRepository::updateDraft(SessionData session, qint64 id, InvoiceDraftInput draft,
                                                           QString rectificationReasonCode,
                                                           QString rectificationReasonDesc) const
{
    const Json answer =
        co_await CrmApi::requestJson(session, QStringLiteral("PUT"), invoicePath + QString::number(id),
                                     updateBody(draft, rectificationReasonCode, rectificationReasonDesc));
    co_return invoiceFrom(answer, "El CRM no devolvió el borrador actualizado.");
}

QCoro::Task<FiscalInvoice> InvoicesRepository::createRectificationDraft(SessionData session, qint64 id,
                                                                        QString operationId) const
{
    const Json answer = co_await CrmApi::requestJson(session, QStringLiteral("POST"), rectificationPath(id),
                                                     Json::object(), operationId);
    const Json *data = json::member(answer, "data");
    // Only the new id is taken from this answer. A missing "data", one that is no object and an
    // unusable id all end up as 0 or less and raise the same error.
    const qint64 created = data && data->is_object() ? json::integerOf(*data, "id", 0) : 0;
    if (created <= 0)
        throw CrmApiException(QStringLiteral("El CRM no devolvió la rectificativa."),
                              CrmApiErrorKind::invalidResponse);
    // The creation stays outside this block, so its own errors propagate unchanged.
    try {
        auto read = detail(std::move(session), created);
        co_return co_await std::move(read);
    } catch (const CrmApiException &failure) {
        // By now the draft exists on the server, so a failed read is thrown as `ReadBackFailure`,
        // letting a caller tell it from a creation that failed.
        throw ReadBackFailure(failure);
    }
}
