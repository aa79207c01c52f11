/*
 * Fills a record store with contacts, web forms, form responses and bookings, each registered as a
 * named kind with its sample records and a function that shapes its list. The helpers at the top
 * build the JSON, and addDemoContacts hands it to the store. Clients and prospects also get
 * contextAction, which derives their linked activity from the id on each request instead of
 * storing it. Some samples repeat ids and values of others, so those have to be changed together.
 */
#include "demo_contacts.h"

namespace test_support {

namespace {

// The type's field name is a parameter because clients use client_type and prospects
// prospect_type. A null type leaves the field out; the other texts are stored directly and must
// not be null. The dates are the same for each contact, so sorting by them cannot tell contacts
// apart.
Json contact(qint64 id, const char *name, const char *typeKey, const char *type, const char *stage,
             const char *city, const char *province, const char *email, const char *phone)
{
    Json record{{"id", id}, {"name", name}};
    if (type)
        record[typeKey] = type;
    record["lifecycle_stage"] = stage;
    record["email"] = email;
    record["phone"] = phone;
    record["city"] = city;
    record["province"] = province;
    record["country"] = "España";
    record["created_at"] = "2026-01-12T10:00:00Z";
    record["updated_at"] = "2026-11-30T16:45:00Z";
    return record;
}

std::vector<Json> clients()
{
    const char *t = "client_type";
    // The type wording is not uniform: clients 4, 6 and 12 have autónomo, Autónomo and autonomo,
    // while 5 and 11 have no type at all.
    std::vector<Json> list{
        contact(1, "Talleres Soria", t, "Sociedad limitada", "Cliente activo", "Soria", "Soria",
                "compras@talleres-soria.es", "975 221 100"),
        contact(2, "Acme Logística", t, "Empresa", "Cliente", "Zaragoza", "Zaragoza", "admin@acme-logistica.es",
                "976 300 200"),
        contact(3, "Farmacia Centro", t, "Empresa", "Cliente activo", "Logroño", "La Rioja", "info@farmaciacentro.es",
                "941 500 600"),
        contact(4, "José Núñez", t, "autónomo", "Cliente", "Ávila", "Ávila", "jose.nunez@correo.es", "600 111 222"),
        contact(5, "María Peña Jiménez", t, nullptr, "Nuevo", "Cáceres", "Cáceres", "maria.pena@correo.es",
                "600 222 333"),
        contact(6, "Óscar Ibáñez", t, "Autónomo", "Cliente inactivo", "León", "León", "oscar@ibanez.es",
                "600 333 444"),
        contact(7, "Lucía Gómez", t, "Persona", "Cliente", "Málaga", "Málaga", "lucia.gomez@correo.es", "600 444 555"),
        contact(8, "Cafetería Güell", t, "Sociedad", "Cliente activo", "Barcelona", "Barcelona", "hola@cafeguell.es",
                "933 100 200"),
        contact(9, "Andrés Muñoz", t, "freelance", "Perdido", "Córdoba", "Córdoba", "andres.munoz@correo.es",
                "600 555 666"),
        contact(10, "Construcciones Ébano", t, "Company", "Cliente", "Jaén", "Jaén", "obra@ebano.es", "953 700 800"),
        contact(11, "Inés Martín", t, nullptr, "Cliente", "Segovia", "Segovia", "ines.martin@correo.es",
                "600 666 777"),
        contact(12, "Ramón Ortiz", t, "autonomo", "Cliente activo", "Cádiz", "Cádiz", "ramon@ortiz.es", "600 777 888"),
        contact(13, "Clínica Dental Álvarez", t, "Empresa", "Cliente", "Oviedo", "Asturias", "citas@dentalalvarez.es",
                "985 100 300"),
        contact(14, "Begoña Ruiz", t, "Persona", "Nuevo", "Bilbao", "Bizkaia", "begona.ruiz@correo.es",
                "600 888 999"),
        contact(15, "Ferretería Águeda", t, "Sociedad limitada", "Cliente", "Toledo", "Toledo",
                "ventas@ferreteria-agueda.es", "925 400 500"),
    };
    // These are positions, not ids: list[0] is client 1 and list[3] is client 4. A contact
    // inserted at the front would move the details below to the wrong clients.
    list[0]["address"] = "Polígono Las Casas, calle C 12";
    list[0]["postal_code"] = "42005";
    list[0]["cif"] = "B42123456";
    list[0]["marketing_consent_status"] = "granted";
    list[0]["lead_source"] = "Feria de Soria";
    list[0]["client_id"] = 1;
    // The invoice form's client picker reads a tax id as "dni" or, when that is empty, "tax_id".
    list[0]["dni"] = "B42123456";
    // Client 2 has no dni key and client 3 has a null one, which covers both ways the field can be
    // empty; client 1 has it filled.
    list[1]["tax_id"] = "B87654321";
    list[2]["dni"] = nullptr;
    list[2]["tax_id"] = "E11223344";
    list[3]["notes"] = "Prefiere llamadas por la tarde.";
    return list;
}

std::vector<Json> prospects()
{
    const char *t = "prospect_type";
    // Prospect 4 has the same id as client 4. They belong to separate kinds, so an id identifies a
    // contact only together with its kind.
    return {
        contact(4, "García S.L.", t, "Sociedad limitada", "Lead", "Burgos", "Burgos", "info@garcia-sl.es",
                "947 200 300"),
        contact(16, "Álvaro Sánchez", t, "autónomo", "Contactado", "Huelva", "Huelva", "alvaro@sanchez.es",
                "600 123 987"),
        contact(17, "Nuria Castaño", t, nullptr, "Nuevo", "Lugo", "Lugo", "nuria.castano@correo.es", "600 987 123"),
        contact(18, "Hermanos Íñiguez", t, "Empresa", "Propuesta", "Pamplona", "Navarra", "info@iniguez.es",
                "948 100 200"),
        contact(19, "Eugenia Ríos", t, "Persona", "Perdido", "Huesca", "Huesca", "eugenia.rios@correo.es",
                "600 246 135"),
        contact(20, "Pingüino Frío S.A.", t, "Sociedad anónima", "Lead", "Teruel", "Teruel", "hola@pinguinofrio.es",
                "978 300 400"),
        contact(21, "Tomás Úbeda", t, "Freelance", "Contactado", "Almería", "Almería", "tomas@ubeda.es",
                "600 135 246"),
        contact(22, "Raúl Peñalver", t, "Autónomo", "Nuevo", "Murcia", "Murcia", "raul@penalver.es", "600 864 213"),
    };
}

Json row(qint64 id, const char *titleKey, const char *title, const char *metaKey, const char *meta)
{
    return Json{{"id", id}, {titleKey, title}, {metaKey, meta}};
}

// Every activity group for the first contact of each list (its tasks four rows), one task for
// the others whose id is even, nothing for the rest.
Json context(const Json &record)
{
    const qint64 id = json::integerOf(record, "id");
    Json data = Json::object();
    // The id alone is tested, so client 4 gets this full set just as prospect 4 does.
    if (id == 1 || id == 4) {
        data["tasks"] = Json::array({row(101, "title", "Revisar contrato anual", "status", "en_progreso"),
                                     row(102, "title", "Llamar para renovar", "status", "por_hacer"),
                                     row(103, "title", "Enviar catálogo", "priority", "alta"),
                                     row(104, "title", "Visita técnica", "due_at", "2026-12-20T10:00:00")});
        data["notes"] = Json::array({row(1, "title", "Llamar a Talleres Soria antes de las 12", "category", "Urgente")});
        data["tickets"] = Json::array({row(12, "title", "La impresora de recepción no imprime", "status", "pending"),
                                       row(8, "title", "El TPV se reinicia solo", "status", "urgente")});
        data["form_submissions"] =
            Json::array({row(31, "form_name", "Solicitud de presupuesto", "submitted_at", "2026-11-02T09:15:00Z")});
        // Repeats the service and start of booking 3 registered below; change both together.
        data["bookings"] = Json::array({row(3, "service_name", "Revisión anual", "starts_at", "2026-03-10T09:30:00")});
    } else if (id % 2 == 0) {
        // Client 2 gets this one task. Client 3 matches neither branch, so its data is an empty
        // object without any group keys.
        data["tasks"] = Json::array({row(105, "title", "Primer contacto", "status", "por_hacer")});
    }
    return Json{{"data", data}};
}

// Gives none for any other action or method. The record is read, not changed, and the request body
// is ignored.
std::optional<Json> contextAction(Json &record, const QString &action, const QByteArray &method, const Json &)
{
    if (action != QLatin1String("context") || method != "GET")
        return std::nullopt;
    return context(record);
}

/// The one response to form 2, the satisfaction survey.
Json surveyResponse()
{
    // The form_id has to stay 2, to match the kind that lists this response under that form. Each
    // call builds a new object, so the two kinds that hold it have separate copies, both with id
    // 7.
    return Json{{"id", 7},
                {"form_id", 2},
                {"submitter_name", "Lucía Gómez"},
                {"submitter_email", "lucia.gomez@correo.es"},
                {"submitted_at", "2026-11-20T18:05:00Z"},
                {"response_data", {{"valoracion", "Muy buena"}, {"comentario", "Rápidos y amables."}}}};
}

// The store's records, and then the elements that no record store holds.
DemoKind::ListAnswer withExtras(Json extras)
{
    // The extras are captured by copy because the returned function outlives this call. The query
    // is ignored, so filters do not narrow the list. Two records and one extra give three
    // elements, the extra last.
    return [extras](const std::vector<Json> &records, const QUrlQuery &) {
        Json list = Json::array();
        for (const Json &record : records)
            list.push_back(record);
        for (const Json &extra : extras)
            list.push_back(extra);
        return Json{{"data", list}};
    };
}

} // namespace

void addDemoContacts(DemoRecordStore &store)
{
    // Designated initializers must follow the order in which DemoKind declares its fields, so a
    // field added here has to go in its place.
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("clients"),
        .list = DemoKind::inData,
        .newRecord = {},
        .records = clients(),
        .action = contextAction,
    });
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("prospects"),
        .list = DemoKind::inData,
        .newRecord = {},
        .records = prospects(),
        .action = contextAction,
    });
    // The extra is a bare text, so a reader of this list cannot assume that each element is an
    // object. The records differ too: form 1 has a name and a count, form 2 a title and a status.
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("forms"),
        .list = withExtras(Json::array({"Formulario antiguo sin registro"})),
        .newRecord = {},
        .records = {Json{{"id", 1}, {"name", "Solicitud de presupuesto"}, {"submissions_count", 2}},
                    Json{{"id", 2}, {"title", "Encuesta de satisfacción"}, {"status", "active"}}},
    });
    // The form's id is part of the kind's name, which ties this list to form 2.
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("forms/2/submissions"),
        .list = DemoKind::inData,
        .newRecord = {},
        .records = {surveyResponse()},
    });
    // Each response is also read on its own path, whichever form it answers.
    std::vector<Json> responses = store.records(QStringLiteral("staff"), QStringLiteral("form-submissions"));
    // The vector is a local copy of what the store returned for this name, so the survey response
    // reaches the store through the add below. Responses from elsewhere must be registered before
    // this function runs to be carried over.
    responses.push_back(surveyResponse());
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("form-submissions"),
        .list = DemoKind::inData,
        .newRecord = {},
        .records = std::move(responses),
    });
    // The extra booking, with id 0, ends the list but is not among the records. Booking 3 is
    // written as JSON text, which is parsed at run time and throws if malformed, so the compiler
    // does not catch a slip there.
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("bookings"),
        .list = withExtras(Json::array({Json{{"id", 0}, {"guest_name", "Reserva sin confirmar"},
                                             {"status", "pending"}, {"starts_at", "2026-12-22T12:00:00"}}})),
        .newRecord = {},
        .records = {Json::parse(R"({"id": 3, "guest_name": "Elena Gil", "status": "confirmed",
            "starts_at": "2026-03-10T09:30:00", "ends_at": "2026-03-10T10:15:00",
            "guest_email": "elena.gil@correo.es", "guest_phone": "600 123 456", "service_name": "Revisión anual",
            "resource_name": "Sala 2", "address": "Calle Mayor 14, 42002 Soria",
            "notes": "Prefiere que la llamen antes.", "client_id": 44, "deposit_paid": false})"),
                    Json{{"id", 5}, {"guest_name", "Óscar Ibáñez"}, {"status", "confirmed"},
                         {"service_name", "Consulta inicial"}, {"starts_at", "2026-12-18T16:00:00"}}},
    });
}

} // namespace test_support
