/*
 * Plays the server side of a budgets API from memory, seeded with sample records. Each request is
 * matched on its path, then goes either to the collection (list, create) or to one budget (read,
 * edit, send, PDF). Handlers read and change the same stored list, so an edit shows up in later
 * answers. Line and budget totals are computed here whenever a budget is seeded, created or
 * edited, so totals supplied by a client do not survive.
 */
#include "demo_budgets.h"

#include "demo_record_store.h"

#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace test_support {

namespace {

const QString basePath = QStringLiteral("/staff/commercial-documents");

FakeResponse message(int status, const char *text)
{
    return FakeResponse::json(Json{{"message", text}}, status);
}

// Accepts a JSON number or a numeric string, since form fields may arrive as text. A missing key,
// unparsable text such as "abc" or a non-finite parsed value counts as 0, which keeps the price
// arithmetic going.
double number(const Json &object, const char *key)
{
    const Json *value = json::member(object, key);
    if (!value)
        return 0;
    if (value->is_number())
        return value->get<double>();
    bool ok = false;
    const double parsed = json::text(*value).toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

double rounded(double value)
{
    return std::round(value * 100) / 100;
}

/// The lines as the server keeps them, each with its total, and the budget's total.
void price(Json &budget)
{
    // Lines are copied into a new array and swapped in at the end, so a budget without items ends
    // up with an empty array and a total of 0.
    Json lines = Json::array();
    double total = 0;
    for (const Json &line : json::objectsOf(budget, "items")) {
        Json kept = line;
        // Discount comes off before tax is added: 4 x 25.5 with 10 % off is 91.8, and 21 % tax
        // makes 111.078, kept as 111.08.
        const double base = number(line, "qty") * number(line, "unit_price")
                            * (1 - number(line, "line_discount_pct") / 100);
        const double lineTotal = rounded(base * (1 + number(line, "tax_percent") / 100));
        kept["line_total"] = lineTotal;
        // The total sums the already rounded lines, so it agrees with the line totals a reader
        // sees: 871.2 + 111.08 = 982.28 for budget 106.
        total += lineTotal;
        lines.push_back(kept);
    }
    budget["items"] = lines;
    budget["total"] = rounded(total);
}

Json line(const char *text, double qty, double unitPrice, double tax = 21, double discount = 0)
{
    return Json{{"concept", text},
                {"qty", qty},
                {"unit_price", unitPrice},
                {"tax_percent", tax},
                {"line_discount_pct", discount}};
}

// Merges the contact's keys into the top level of the budget, so the same helper serves clients
// and prospects. Pricing comes last because it needs the items in place.
Json sample(qint64 id, const char *title, const char *status, Json contact, const char *validUntil, Json lines,
            const char *description = "")
{
    Json budget{{"id", id}, {"document_type", "budget"}, {"title", title}, {"status", status}, {"currency", "EUR"}};
    for (auto it = contact.begin(); it != contact.end(); ++it)
        budget[it.key()] = it.value();
    budget["valid_until"] = validUntil;
    budget["description"] = description;
    budget["footer_terms"] = "Validez de 30 días. Pago a 30 días desde la aceptación.";
    budget["items"] = std::move(lines);
    price(budget);
    return budget;
}

/// A PDF text keeps to Latin-1 and escapes its delimiters.
QByteArray pdfText(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        // Works on UTF-16 units: anything from 0x80 up becomes '?', so "Cámaras" comes out as
        // "C?maras", and a character outside the basic plane gives two marks.
        const char latin = c.unicode() < 0x80 ? char(c.unicode()) : '?';
        if (latin == '(' || latin == ')' || latin == '\\')
            out += '\\';
        out += latin;
    }
    return out;
}

} // namespace

DemoBudgets::DemoBudgets()
{
    const Json client{{"client_id", 1}, {"client_name", "Talleres Soria"}, {"client_email", "compras@talleres-soria.es"}};
    const Json prospect{{"prospect_id", 4}, {"prospect_name", "García S.L."}, {"prospect_email", "info@garcia-sl.es"}};
    const Json acme{{"client_id", 2}, {"client_name", "Acme Logística"}, {"client_email", "admin@acme-logistica.es"}};
    const Json farmacia{{"client_id", 3}, {"client_name", "Farmacia Centro"}};
    m_budgets = {
        sample(106, "Mantenimiento anual de la nave", "draft", client, "2027-01-31",
               Json::array({line("Revisión trimestral", 4, 180), line("Desplazamientos", 4, 25.5, 21, 10)}),
               "Incluye cuatro visitas de revisión y los desplazamientos."),
        sample(105, "Instalación de climatización", "sent", prospect, "2027-01-15",
               Json::array({line("Equipo split 3x1", 1, 2450), line("Mano de obra", 12, 38)})),
        sample(104, "Renovación del cableado de oficinas", "accepted", acme, "2026-12-20",
               Json::array({line("Cableado categoría 6", 40, 12.5), line("Armario de red", 1, 320)})),
        sample(103, "Cámaras de seguridad", "rejected", farmacia, "2026-11-30",
               Json::array({line("Cámara IP exterior", 3, 145)})),
        sample(102, "Sustitución de luminarias", "cancelled", client, "2026-10-31",
               Json::array({line("Panel LED 60x60", 24, 39.9)})),
        sample(101, "Auditoría energética", "en_revision", acme, "2027-02-28",
               Json::array({line("Informe de auditoría", 1, 950, 21, 5)})),
    };
    // Must be at least the highest seeded id, because creation increments it first: the next
    // budget gets 107.
    m_lastId = 106;
}

// The pointer refers to the stored element itself, so writes through it change the list. Don't
// hold it across an insertion or removal; null means no budget has that id.
Json *DemoBudgets::find(qint64 id)
{
    for (Json &budget : m_budgets) {
        if (json::integerOf(budget, "id") == id)
            return &budget;
    }
    return nullptr;
}

std::optional<FakeResponse> DemoBudgets::answer(const RecordedRequest &request)
{
    // The scheme and host only make the request path a full URL, so that QUrl can separate path
    // from query.
    const QUrl url(QStringLiteral("https://demo") + request.apiPath);
    const QString path = url.path();
    // The slash in the prefix test keeps out sibling paths that merely begin with the same text.
    // An empty optional means the request is not for this class, unlike a 404, which is an actual
    // answer.
    if (path != basePath && !path.startsWith(basePath + QLatin1Char('/')))
        return std::nullopt;
    // A missing or non-object body becomes an empty object, so the handlers can look up keys
    // without checking first.
    const Json body = request.json && request.json->is_object() ? *request.json : Json::object();

    FakeResponse response = message(404, "Ruta no encontrada");
    if (path == basePath) {
        if (request.method == "GET")
            response = list(url.query(QUrl::FullyDecoded));
        else if (request.method == "POST")
            response = create(body);
    } else {
        // For ".../budget/106/pdf" the pieces are "budget", "106" and "pdf". The size is tested
        // before the id is read, and a missing third piece yields an empty action, meaning the
        // budget itself.
        const QStringList rest = path.mid(basePath.size() + 1).split(QLatin1Char('/'));
        const std::optional<qint64> id = rest.size() >= 2 ? json::parseInteger(rest[1]) : std::nullopt;
        if (rest.size() <= 3 && rest[0] == QLatin1String("budget") && id)
            response = onBudget(request.method, *id, rest.value(2), body);
    }
    return response;
}

FakeResponse DemoBudgets::list(const QString &query) const
{
    const QUrlQuery parameters(query);
    const QString client = parameters.queryItemValue(QStringLiteral("client_id"));
    const QString prospect = parameters.queryItemValue(QStringLiteral("prospect_id"));
    Json items = Json::array();
    for (const Json &budget : m_budgets) {
        // An empty or absent parameter filters nothing; when both are given, a budget has to match
        // both. Ids are compared as text because query values are strings.
        if (!client.isEmpty() && json::textOf(budget, "client_id") != client)
            continue;
        if (!prospect.isEmpty() && json::textOf(budget, "prospect_id") != prospect)
            continue;
        items.push_back(budget);
    }
    return FakeResponse::json(Json{{"items", items}});
}

FakeResponse DemoBudgets::create(const Json &body)
{
    if (json::textOf(body, "document_type") != QLatin1String("budget"))
        return message(422, "Tipo de documento no admitido.");
    if (json::textOf(body, "title").trimmed().isEmpty())
        return message(422, "El título es obligatorio.");
    // The counter moves only after validation, so a rejected request uses up no id.
    Json budget{{"id", ++m_lastId}};
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() != "client_operation_id")
            budget[it.key()] = it.value();
    }
    // Set after the body is copied, so a status sent by the client cannot override it.
    budget["status"] = "draft";
    price(budget);
    // New budgets go to the front, matching the seeded order of highest id first.
    m_budgets.insert(m_budgets.begin(), budget);
    return FakeResponse::json(Json{{"data", budget}}, 201);
}

FakeResponse DemoBudgets::onBudget(const QByteArray &method, qint64 id, const QString &action, const Json &body)
{
    Json *budget = find(id);
    if (!budget)
        return message(404, "El presupuesto no existe.");
    if (action.isEmpty() && method == "GET")
        return FakeResponse::json(Json{{"data", *budget}});
    if (action.isEmpty() && method == "PUT") {
        if (json::textOf(*budget, "status") != QLatin1String("draft"))
            return message(409, "Solo se editan los borradores.");
        // Only these keys can be edited, and one left out of the body keeps its stored value.
        for (const char *key : {"title", "description", "footer_terms", "valid_until", "items"}) {
            if (const Json *value = json::member(body, key))
                (*budget)[key] = *value;
        }
        // Contact ids work differently from the fields above: one that is absent or not positive
        // is erased, which lets a budget move from a client to a prospect.
        for (const char *key : {"client_id", "prospect_id"}) {
            if (json::integerOf(body, key) > 0)
                (*budget)[key] = json::integerOf(body, key);
            else
                budget->erase(key);
        }
        price(*budget);
        return FakeResponse::json(Json{{"data", *budget}});
    }
    // No mail goes out here. A non-blank address is enough, and the lasting effect is the stored
    // status, which then blocks further edits.
    if (action == QLatin1String("send-email") && method == "POST") {
        if (json::textOf(body, "to_email").trimmed().isEmpty())
            return message(422, "Indica un correo válido.");
        (*budget)["status"] = "sent";
        return FakeResponse::json(Json{{"data", *budget}});
    }
    if (action == QLatin1String("pdf") && method == "GET")
        return FakeResponse::raw(200, "application/pdf", pdfFor(json::textOf(*budget, "title")));
    return message(405, "Operación no admitida.");
}

QByteArray DemoBudgets::pdfFor(const QString &title)
{
    const QByteArray content = "BT /F1 18 Tf 72 760 Td (" + pdfText(title) + ") Tj ET";
    // Position decides the object number, counting from 1, and references such as "4 0 R" are
    // written into the text. Reordering or inserting entries means renumbering them.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, because the cross-reference table
        // needs the byte where "N 0 obj" starts.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The count is one above the number of objects, here 6, because entry 0 is the head of the
    // free list.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, hence the zero padding to ten digits and the space
    // before the newline.
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace test_support
