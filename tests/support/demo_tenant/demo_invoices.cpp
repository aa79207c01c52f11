/*
 * Plays the server side of fiscal invoices from a list in memory. A request is first matched by
 * path, then goes either to the list and creation or to one invoice by its id. Whatever creates or
 * changes an invoice passes it through the same pricing step, so line totals, subtotal, tax and
 * total are worked out here and not taken from the request. Drafts can be changed, and invoices
 * past that state can only be corrected by a new draft. New invoices go to the front and take the
 * next id from a counter.
 */
#include "demo_invoices.h"

#include "demo_record_store.h"

#include <QUrl>

#include <cmath>

namespace test_support {

namespace {

const QString basePath = QStringLiteral("/staff/fiscal-invoices");

FakeResponse message(int status, const char *text)
{
    return FakeResponse::json(Json{{"message", text}}, status);
}

double number(const Json &object, const char *key)
{
    // A missing or null member, text that is no number and an infinite or NaN text all count as 0,
    // so pricing goes on with incomplete input. Numeric text is accepted: "12.5" gives 12.5.
    const Json *value = json::member(object, key);
    if (!value || value->is_null())
        return 0;
    if (value->is_number())
        return value->get<double>();
    bool ok = false;
    const double parsed = json::text(*value).toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

double rounded(double value)
{
    // Two decimals, halves away from zero: 48.512 becomes 48.51.
    return std::round(value * 100) / 100;
}

/// The lines with their totals and the invoice's amounts, as the server works them out.
void price(Json &invoice)
{
    // Lines are rebuilt with four keys, so other keys of a line are dropped and a sent line_total
    // is ignored. Invoice 208: 1 x 180 + 4 x 12.75 = 231.00, tax at 21 % is 48.51, total 279.51.
    // Running it again on its own result gives the same amounts.
    Json lines = Json::array();
    double subtotal = 0;
    for (const Json &line : json::objectsOf(invoice, "lines")) {
        Json kept = Json::object();
        kept["description"] = line.contains("description") ? line["description"] : Json("Línea");
        kept["quantity"] = number(line, "quantity");
        kept["unit_price"] = number(line, "unit_price");
        // Each line is rounded before it is added, so the subtotal is the sum of the line totals
        // shown.
        const double total = rounded(number(line, "quantity") * number(line, "unit_price"));
        kept["line_total"] = total;
        subtotal += total;
        lines.push_back(kept);
    }
    invoice["lines"] = lines;
    // The tax is taken once on the subtotal, not per line; without a tax_rate it is 0.
    const double tax = rounded(subtotal * number(invoice, "tax_rate") / 100);
    invoice["subtotal_amount"] = rounded(subtotal);
    invoice["tax_amount"] = tax;
    invoice["total_amount"] = rounded(subtotal + tax);
}

Json line(const char *text, double quantity, double unitPrice)
{
    return Json{{"description", text}, {"quantity", quantity}, {"unit_price", unitPrice}};
}

Json sample(qint64 id, const char *series, const char *number, const char *status, const char *fiscal, Json customer,
            const char *issued, const char *description, Json lines)
{
    Json invoice{{"id", id}, {"series_code", series}, {"invoice_number", number}};
    // The customer's members become members of the invoice itself. A customer without client_id
    // leaves the invoice without that key.
    for (auto it = customer.begin(); it != customer.end(); ++it)
        invoice[it.key()] = it.value();
    invoice["verifactu_status"] = fiscal;
    invoice["description"] = description;
    invoice["tax_rate"] = 21;
    invoice["currency"] = "EUR";
    invoice["status"] = status;
    invoice["issue_date"] = issued;
    invoice["document_type"] = "FACTURA";
    invoice["lines"] = std::move(lines);
    // Pricing comes last because it reads the lines and the tax rate set above.
    price(invoice);
    return invoice;
}

Json rectifying(Json invoice, qint64 corrects, const char *code, const char *reason)
{
    // Works on its own copy and leaves the amounts as they are; a caller that changes lines has to
    // price the result itself.
    invoice["document_type"] = "RECTIFICATIVA";
    invoice["corrects_invoice_id"] = corrects;
    invoice["rectification_reason_code"] = code;
    invoice["rectification_reason_desc"] = reason;
    return invoice;
}

} // namespace

DemoInvoices::DemoInvoices()
{
    const Json soria{{"customer_name", "Talleres Soria"}, {"customer_tax_id", "B42123456"}, {"client_id", 1}};
    const Json acme{{"customer_name", "Acme Logística"}, {"customer_tax_id", "B87654321"}, {"client_id", 2}};
    const Json farmacia{{"customer_name", "Farmacia Centro"}, {"customer_tax_id", "E11223344"}, {"client_id", 3}};
    const Json bar{{"customer_name", "Bar El Puente"}, {"customer_tax_id", ""}};
    // Newest first, the order that creation keeps by inserting at the front. Invoice 206 corrects
    // 201 from this list, while 203 corrects 199, which is not in it.
    m_invoices = {
        sample(208, "F2026", "", "draft", "draft", soria, "2026-12-15", "Mantenimiento de diciembre",
               Json::array({line("Revisión mensual", 1, 180), line("Filtros de aire", 4, 12.75)})),
        sample(207, "", "", "draft", "", bar, "2026-12-14", "",
               Json::array({line("Reparación del TPV", 1, 95)})),
        rectifying(sample(206, "R2026", "", "draft", "draft", soria, "2026-12-12", "Rectificación de la F2026-0038",
                          Json::array({line("Horas de instalación", 2, -45)})),
                   201, "R4", ""),
        sample(205, "F2026", "0040", "issued", "rejected", farmacia, "2026-12-05", "Renovación de equipos",
               Json::array({line("Ordenador de mostrador", 2, 640), line("Instalación", 3, 45)})),
        sample(204, "T2026", "0003", "test", "ready", acme, "2026-12-03", "Factura de prueba",
               Json::array({line("Servicio de prueba", 1, 10)})),
        rectifying(sample(203, "R2026", "0001", "issued", "accepted_with_warnings", acme, "2026-11-28",
                          "Abono por precio erróneo", Json::array({line("Diferencia de precio", 10, -2.5)})),
                   199, "R1", "Precio unitario mal aplicado"),
        sample(202, "F2026", "0039", "issued", "accepted", acme, "2026-11-20", "Cableado de oficinas",
               Json::array({line("Cableado categoría 6", 40, 12.5), line("Armario de red", 1, 320)})),
        sample(201, "F2026", "0038", "issued", "accepted", soria, "2026-11-10", "Instalación de climatización",
               Json::array({line("Equipo split 3x1", 1, 2450), line("Horas de instalación", 12, 45)})),
    };
    // The highest sample id, so the first invoice created gets 209.
    m_lastId = 208;
}

Json *DemoInvoices::find(qint64 id)
{
    // The result points into the vector: it is valid only until an invoice is inserted.
    for (Json &invoice : m_invoices) {
        if (json::integerOf(invoice, "id") == id)
            return &invoice;
    }
    return nullptr;
}

std::optional<FakeResponse> DemoInvoices::answer(const RecordedRequest &request)
{
    // The host is there only to make a full URL, from which path() drops the query.
    const QString path = QUrl(QStringLiteral("https://demo") + request.apiPath).path();
    // The slash keeps longer names out: "/staff/fiscal-invoices-old" is not answered here.
    if (path != basePath && !path.startsWith(basePath + QLatin1Char('/')))
        return std::nullopt;
    const Json body = request.json && request.json->is_object() ? *request.json : Json::object();

    // Stays the answer for an unsupported method on the list, an id that is not a number, or more
    // than two segments after the base path.
    FakeResponse response = message(404, "Ruta no encontrada");
    if (path == basePath) {
        if (request.method == "GET")
            response = FakeResponse::json(Json{{"items", m_invoices}});
        else if (request.method == "POST")
            response = create(body);
    } else {
        // "201/rectification-draft" splits into id and action. split() yields at least one part,
        // so rest[0] exists, and value(1) is empty when there is no action.
        const QStringList rest = path.mid(basePath.size() + 1).split(QLatin1Char('/'));
        const std::optional<qint64> id = json::parseInteger(rest[0]);
        if (rest.size() <= 2 && id)
            response = onInvoice(request.method, *id, rest.value(1), body);
    }
    return response;
}

FakeResponse DemoInvoices::create(const Json &body)
{
    if (json::textOf(body, "customer_name").trimmed().isEmpty())
        return message(422, "El cliente es obligatorio.");
    // The counter moves only after the customer check, so a refused request uses up no id.
    Json invoice{{"id", ++m_lastId}, {"series_code", "F2026"}, {"invoice_number", ""}};
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() != "client_operation_id")
            invoice[it.key()] = it.value();
    }
    if (json::integerOf(invoice, "client_id") <= 0)
        invoice.erase("client_id");
    // Set after the body is copied, so a status or document type sent with the request does not
    // stick.
    invoice["status"] = "draft";
    invoice["verifactu_status"] = "draft";
    invoice["document_type"] = "FACTURA";
    price(invoice);
    m_invoices.insert(m_invoices.begin(), invoice);
    return FakeResponse::json(Json{{"data", invoice}}, 201);
}

FakeResponse DemoInvoices::onInvoice(const QByteArray &method, qint64 id, const QString &action, const Json &body)
{
    Json *invoice = find(id);
    if (!invoice)
        return message(404, "La factura no existe.");
    const bool draft = json::textOf(*invoice, "status").toLower() == QLatin1String("draft");
    if (action.isEmpty() && method == "GET")
        return FakeResponse::json(Json{{"data", *invoice}});
    if (action.isEmpty() && method == "PUT") {
        if (!draft)
            return message(409, "Solo se pueden modificar borradores.");
        // A merge: members absent from the body keep their values, but "lines" is replaced as a
        // whole. Pricing must follow, since lines or tax rate may have changed.
        for (auto it = body.begin(); it != body.end(); ++it) {
            if (it.key() != "client_operation_id")
                (*invoice)[it.key()] = it.value();
        }
        // A client id of zero or below unlinks the client: the key is removed, as in a sample
        // without one.
        if (json::integerOf(*invoice, "client_id") <= 0)
            invoice->erase("client_id");
        price(*invoice);
        return FakeResponse::json(Json{{"data", *invoice}});
    }
    if (action == QLatin1String("rectification-draft") && method == "POST") {
        const bool rectification = json::textOf(*invoice, "document_type") == QLatin1String("RECTIFICATIVA");
        if (draft || rectification)
            return message(409, "Solo se rectifican facturas emitidas.");
        // For invoice 201 the lines become 1 x -2450 and 12 x -45, so the new draft has subtotal
        // -2990.00, tax -627.90 and total -3617.90.
        Json lines = Json::array();
        for (const Json &kept : json::objectsOf(*invoice, "lines")) {
            // An R4 by differences: the same lines at the inverse unit prices.
            Json negated = kept;
            negated["unit_price"] = -number(kept, "unit_price");
            lines.push_back(std::move(negated));
        }
        // A full copy, so customer, currency and tax rate carry over and the original stays
        // unchanged. The insert below may move the vector's elements, so nothing may read through
        // the invoice pointer after it.
        Json created = *invoice;
        created["id"] = ++m_lastId;
        created["series_code"] = "R2026";
        created["invoice_number"] = "";
        created["status"] = "draft";
        created["verifactu_status"] = "draft";
        created["description"] = "Rectificación de la " + json::ss(json::textOf(*invoice, "series_code")) + "-"
                                 + json::ss(json::textOf(*invoice, "invoice_number"));
        created["lines"] = lines;
        created = rectifying(created, id, "R4", "");
        // The copied totals and line totals are still the original's until this call.
        price(created);
        m_invoices.insert(m_invoices.begin(), created);
        // Only the new id is returned; the draft's contents take a GET on that id.
        return FakeResponse::json(Json{{"data", {{"id", m_lastId}}}}, 201);
    }
    return message(405, "Método no permitido.");
}

} // namespace test_support
