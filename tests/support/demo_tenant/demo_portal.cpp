/*
 * Serves a fixed set of portal records from memory and lets one kind of them, the budgets, change
 * through a posted decision. The constructor parses the samples into member vectors; answer()
 * matches the method and path and passes the request to listOf() for a collection, detailOf() for
 * one record or decide() for a decision. Lists leave out the detail fields, so a caller asks for
 * the record itself to get them. decide() writes into the same budgets that later answers read, so
 * a decision lasts as long as the object.
 */
#include "demo_portal.h"

#include "demo_record_store.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace test_support {

namespace {

// The pages range from a full record to one with neither summary nor book. Steps vary too: title
// and body, body alone, title alone, and a body that is present but empty.
std::vector<Json> samplePages()
{
    return {
        Json::parse(
            R"({"id": 1, "title": "Cómo descargar tus facturas", "summary": "Las facturas de los últimos doce meses, en PDF.",
            "book_title": "Guía del portal", "article_title": "Facturación",
            "content_text": "Desde el portal puedes descargar cualquier factura emitida en los últimos doce meses.\nSi necesitas una anterior, abre un ticket.",
            "steps": [
              {"title": "Abre «Mis facturas»", "body": "Está en el menú principal del portal."},
              {"title": "Elige el mes", "body": "Las facturas aparecen de la más reciente a la más antigua."},
              {"body": "Pulsa en descargar: el PDF se guarda en tu equipo."},
              {"title": "Guarda una copia"}
            ]})"),
        Json::parse(
            R"({"id": 2, "title": "Horario de soporte en festivos", "summary": "", "book_title": "Guía del portal",
            "content_text": "Los festivos nacionales atendemos solo incidencias urgentes, de 10:00 a 14:00.",
            "steps": []})"),
        Json::parse(R"({"id": 3, "title": "Primeros pasos con la nueva tienda",
            "content_text": "Todo lo que necesitas para abrir la tienda el primer día.",
            "steps": [
              {"title": "Enciende la caja", "body": "El botón está en la parte trasera."},
              {"title": "Comprueba la conexión", "body": ""},
              {"title": "Haz una venta de prueba", "body": "Anúlala después desde el menú de la caja."}
            ]})"),
    };
}

// Only the first meeting is complete: the second has no start or description, the third no title,
// end or place. upcomingMeetings() counts these rows whatever their dates, so a new row raises
// that figure.
std::vector<Json> sampleMeetings()
{
    return {
        Json::parse(R"({"id": 1, "title": "Revisión trimestral del contrato", "start_at": "2026-12-18 10:00",
            "end_at": "2026-12-18 11:00", "location": "Oficina central, sala 2",
            "description": "Repaso de las incidencias del trimestre y de la renovación."})"),
        Json::parse(R"({"id": 2, "title": "Visita técnica a la tienda", "end_at": "2026-12-21 13:00",
            "location": "Calle Mayor 12, Madrid"})"),
        Json::parse(
            R"({"id": 3, "start_at": "2027-01-12 09:30", "description": "Presentación del nuevo catálogo."})"),
    };
}

// Amounts and quantities come both as text and as numbers. The line totals add up to the budget's
// total by hand, so change them together: for 41, 1380.00 + 143.05 + 319.85 = 1842.90. Only 41 and
// 42 are "sent" and open to decide(); 43 and 44 lead to its 409.
std::vector<Json> sampleBudgets()
{
    return {
        Json::parse(
            R"({"id": 41, "title": "Renovación del equipo de caja", "status": "sent", "total": "1842.90",
            "currency": "EUR", "valid_until": "2027-01-15",
            "description": "Sustitución de los dos terminales de caja y su instalación.",
            "items": [
              {"concept": "Terminal de caja táctil", "qty": 2, "unit_price": "690.00", "line_total": "1380.00"},
              {"concept": "Instalación y configuración", "qty": "1", "unit_price": 143.05, "line_total": 143.05},
              {"concept": "Mantenimiento del primer año", "qty": 1, "unit_price": "319.85", "line_total": "319.85"}
            ],
            "footer_terms": "Pago a 30 días desde la instalación. Precios con IVA incluido."})"),
        Json::parse(
            R"({"id": 42, "title": "Ampliación de la red wifi", "status": "sent", "total": 486.2, "currency": "EUR",
            "items": [
              {"concept": "Punto de acceso", "qty": 2, "unit_price": 168.1, "line_total": 336.2},
              {"qty": 1, "unit_price": 150, "line_total": 150}
            ],
            "footer_terms": "La instalación se hará fuera del horario de apertura."})"),
        Json::parse(
            R"({"id": 43, "title": "Mantenimiento anual", "status": "accepted", "total": "960.00", "currency": "EUR",
            "valid_until": "2026-11-30",
            "items": [{"concept": "Cuota anual de mantenimiento", "qty": 12, "unit_price": "80.00", "line_total": "960.00"}]})"),
        Json::parse(
            R"({"id": 44, "title": "Licencias de software", "status": "expired", "total": "1250", "currency": "USD",
            "items": [{"concept": "Licencia anual por puesto", "qty": 5, "unit_price": "250", "line_total": "1250", "currency": "EUR"}]})"),
    };
}

std::vector<Json> sampleContracts()
{
    return {
        Json::parse(
            R"({"id": 7, "service_label": "Luz · Tienda Calle Mayor", "status": "Activo", "company": "Iberluz Energía",
            "reference": "ES0021000012345678AB", "started_at": "2024-03-01", "renewal_due_at": "2027-03-01",
            "cancelled_at": "2027-04-30"})"),
        Json::parse(
            R"({"id": 8, "service_label": "Gas · Almacén", "status": "Pendiente de alta", "company": "",
            "reference": "", "started_at": "2026-12-01"})"),
    };
}

// Takes the object by value, so the keys go from a copy and the stored row keeps them for
// detailOf(). Erasing a key the object lacks does nothing, which lets one key list serve rows with
// different fields.
Json withoutKeys(Json object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        object.erase(key);
    return object;
}

FakeResponse listOf(const std::vector<Json> &rows, std::initializer_list<const char *> detailKeys)
{
    Json items = Json::array();
    for (const Json &row : rows)
        items.push_back(withoutKeys(row, detailKeys));
    return FakeResponse::json(Json{{"data", {{"items", items}}}});
}

FakeResponse detailOf(const std::vector<Json> &rows, qint64 id)
{
    for (const Json &row : rows) {
        if (json::integerOf(row, "id") == id)
            return FakeResponse::json(Json{{"data", row}});
    }
    return FakeResponse::json(Json{{"message", "Registro no encontrado."}}, 404);
}

} // namespace

DemoPortal::DemoPortal()
    : m_pages(samplePages()), m_meetings(sampleMeetings()), m_budgets(sampleBudgets()),
      m_contracts(sampleContracts())
{}

std::optional<FakeResponse> DemoPortal::answer(const RecordedRequest &request)
{
    // Both patterns must match the whole path, so "/portal/budgets/41/decision" is not taken for a
    // detail. The limit of nine digits keeps toLongLong() from overflowing; a longer id matches
    // nothing and gets no answer.
    static const QRegularExpression detail(
        QRegularExpression::anchoredPattern(QStringLiteral("/portal/(knowledge/pages|budgets)/(\\d{1,9})")));
    static const QRegularExpression decision(
        QRegularExpression::anchoredPattern(QStringLiteral("/portal/budgets/(\\d{1,9})/decision")));
    // The scheme and host only complete the URL so that QUrl can part the path from the query:
    // "/portal/modules/energia/contract?id=7" is compared without "?id=7".
    const QUrl url(QStringLiteral("https://demo") + request.apiPath);
    const QString path = url.path();

    if (request.method == "POST") {
        const QRegularExpressionMatch match = decision.match(path);
        if (!match.hasMatch())
            return std::nullopt;
        return decide(request, match.captured(1).toLongLong());
    }
    if (request.method != "GET")
        return std::nullopt;
    if (path == QLatin1String("/portal/knowledge/pages"))
        return listOf(m_pages, {"content_text", "steps"});
    if (path == QLatin1String("/portal/meetings"))
        return listOf(m_meetings, {});
    if (path == QLatin1String("/portal/budgets"))
        return listOf(m_budgets, {"items", "footer_terms", "description"});
    if (path == QLatin1String("/portal/modules/energia/contracts"))
        return listOf(m_contracts, {"reference", "started_at", "renewal_due_at", "cancelled_at"});
    // This detail takes its id from the query, not from the path. When no integer comes out of it
    // the id is 0, which no sample contract has, so the answer is a 404.
    if (path == QLatin1String("/portal/modules/energia/contract")) {
        const std::optional<qint64> id =
            json::parseInteger(QUrlQuery(url).queryItemValue(QStringLiteral("id")));
        return detailOf(m_contracts, id.value_or(0));
    }
    const QRegularExpressionMatch match = detail.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 id = match.captured(2).toLongLong();
    return detailOf(match.captured(1) == QLatin1String("budgets") ? m_budgets : m_pages, id);
}

FakeResponse DemoPortal::decide(const RecordedRequest &request, qint64 id)
{
    // A body that is absent or not an object leaves the choice empty, and the next check refuses
    // it like an unknown word.
    const QString choice =
        request.json && request.json->is_object() ? json::textOf(*request.json, "decision") : QString();
    // The checks go from the request to the record: 422 for the decision, 404 for the budget, 409
    // for its status. Nothing is written before all have passed, so a refused request leaves the
    // budget as it was.
    if (choice != QLatin1String("accept") && choice != QLatin1String("reject"))
        return FakeResponse::json(Json{{"message", "La decisión no es válida."}}, 422);
    const auto found = std::find_if(m_budgets.begin(), m_budgets.end(),
                                    [id](const Json &budget) { return json::integerOf(budget, "id") == id; });
    if (found == m_budgets.end())
        return FakeResponse::json(Json{{"message", "Registro no encontrado."}}, 404);
    // A budget can be decided once: accepting 41 makes it "accepted", and a second decision on 41
    // stops here.
    if (json::textOf(*found, "status") != QLatin1String("sent"))
        return FakeResponse::json(Json{{"message", "Este presupuesto ya no está pendiente de tu decisión."}},
                                  409);
    (*found)["status"] = choice == QLatin1String("accept") ? "accepted" : "rejected";
    return FakeResponse::json(Json{{"data", *found}});
}

} // namespace test_support
