/*
 * Fills a DemoRecordStore with the demo tenant's starting records for the staff and the portal.
 * seedSampleRecords() is the way in: it pairs each set of rows with its path, list shape and
 * hooks. The store calls those hooks later, on requests; noteFields() and the task lambdas then
 * turn the ids a form sends into people and step names, from the same staffMembers() and taskSteps
 * that the samples rely on. Task dates are counted from the current day, so they differ between
 * runs on different days.
 */
#include "demo_sample_data.h"

#include "demo_expenses.h"

#include <QDate>
#include <QDateTime>

namespace test_support {

namespace {

// The tickets mix several ways of writing the same thing: "cerrado" and "closed", "alta" and
// "high", and staff replies marked by a staff_name alone, by 1 or by "1". Ticket 7 has no client
// name and an empty conversation.
std::vector<Json> staffTickets()
{
    // The list keeps this order, from 12 down to 7; a ticket created later is appended after 7 and
    // gets the number 13.
    return {
        Json::parse(R"({"id": 12, "title": "La impresora de recepción no imprime", "status": "pending",
            "priority": "high", "client_name": "Talleres Soria", "client_email": "soporte@talleres-soria.es",
            "client_phone": "+34 975 11 22 33", "assigned_to": "Luis Martín",
            "description": "Desde ayer la impresora muestra un error de papel aunque la bandeja está llena.",
            "messages": [
                {"message": "¿Podéis enviarnos una foto del mensaje de error?", "staff_name": "Luis Martín",
                 "created_at": "2026-03-02T10:05:00"},
                {"message": "Adjunto la foto. El error es E-203.", "is_staff_reply": false,
                 "created_at": "2026-03-02T11:40:00"},
                {"message": "Gracias, pasamos mañana a las 9:00.", "is_staff_reply": 1,
                 "created_at": "2026-03-02T12:10:00"}]})"),
        Json::parse(R"({"id": 11, "title": "Factura de febrero con el IVA mal calculado", "status": "en_espera",
            "priority": "medium", "client_name": "Acme Logística", "client_email": "admin@acme-logistica.es",
            "description": "Dos líneas del detalle aplican el 10 % en lugar del 21 %.",
            "messages": [{"message": "Revisamos las líneas y os enviamos la rectificativa.", "staff_name": "Ana Ruiz",
                          "created_at": "2026-03-01T16:20:00"}]})"),
        Json::parse(R"({"id": 10, "title": "Cambio de contraseña del portal", "status": "cerrado", "priority": "low",
            "client_name": "Farmacia Centro", "description": "No llega el correo para cambiar la contraseña.",
            "messages": [{"message": "Reenviado; estaba en la carpeta de spam.", "staff_name": "Luis Martín",
                          "created_at": "2026-02-27T09:00:00"}]})"),
        Json::parse(R"({"id": 9, "title": "Alta de un nuevo usuario", "status": "closed", "priority": "urgent",
            "client_name": "Farmacia Centro", "description": "Necesitamos un acceso para la nueva farmacéutica.",
            "messages": [{"message": "Usuario creado.", "is_staff_reply": "1", "created_at": "2026-02-25T13:30:00"}]})"),
        Json::parse(R"({"id": 8, "title": "El TPV se reinicia solo", "status": "urgente", "priority": "alta",
            "client_name": "Bar El Puente", "client_phone": "600 222 333",
            "description": "Se reinicia a media tarde, cuando hay más clientes.",
            "messages": [{"message": "¿Qué versión aparece en la pantalla de inicio?", "staff_name": "Ana Ruiz",
                          "created_at": "2026-03-03T17:45:00"}]})"),
        Json::parse(R"({"id": 7, "title": "Consulta sobre la cuota de mantenimiento", "status": "open",
            "priority": "normal", "description": "¿La cuota incluye las visitas de sábado?", "messages": []})"),
    };
}

// A message's text is under "message_text" in the first two tickets and under "message" in the
// third, and the staff flag is a boolean or a 0 or 1. Tickets created through the store use
// "message_text" and a boolean.
std::vector<Json> portalTickets()
{
    return {
        Json::parse(R"({"id": 1, "title": "No puedo descargar la factura de marzo", "status": "answered_staff",
            "priority": "normal", "messages": [
                {"is_staff_reply": false, "message_text": "Al pulsar en descargar la factura de marzo sale un error."},
                {"is_staff_reply": true, "message_text": "Ya está corregido: prueba de nuevo desde https://demo.vantelia.test/facturas o escríbenos a facturas@demo.vantelia.test. Si te corre prisa, llámanos al 975 11 22 33."},
                {"is_staff_reply": 0, "message_text": "Ahora sí funciona, gracias."}]})"),
        Json::parse(R"({"id": 2, "title": "Cambio de la dirección de envío", "status": "open", "priority": "low",
            "messages": [{"is_staff_reply": false, "message_text": "Desde abril enviad los pedidos a la nueva tienda."}]})"),
        Json::parse(R"({"id": 3, "title": "Alta de un segundo usuario", "status": "closed", "priority": "high",
            "messages": [
                {"is_staff_reply": false, "message": "Necesitamos un acceso para la nueva administrativa."},
                {"is_staff_reply": 1, "message": "Creado. Le llegará un correo con sus datos de acceso."}]})"),
    };
}

// A message's actor comes in three forms: an object with type and name, a plain text, and none at
// all. The first topic's preview repeats its second message, not its last; the second topic has no
// preview.
std::vector<Json> portalChatTopics()
{
    return {
        Json::parse(R"({"id": 1, "title": "Instalación de la nueva tienda", "last_message_preview": "El lunes a las 9:00 pasa el técnico.",
            "channel_name": "obras", "messages": [
                {"actor": {"type": "client", "name": "Marta Gil"}, "body_text": "¿Cuándo podéis venir a instalar los equipos?"},
                {"actor": {"type": "staff", "name": "Luis Romero"}, "body_text": "El lunes a las 9:00 pasa el técnico."},
                {"body_text": "Aviso automático: la visita ha quedado programada."}]})"),
        Json::parse(R"({"id": 2, "title": "Facturación", "channel_name": "facturacion", "messages": [
                {"actor": {"type": "staff", "name": "Ana Martín"}, "body_text": "Os enviamos las facturas el día 1 de cada mes."},
                {"actor": "sistema", "body_text": "Se ha compartido este tema con el cliente."}]})"),
    };
}

// The two responses differ in shape. The first wraps its schema in "fields" and has the answers at
// the top level; the second has a bare schema array and puts the answers under "answers". An
// answer is a label with a value, a text or a list; "comentarios" has no field in the schema, and
// the heading has no id.
std::vector<Json> formSubmissions()
{
    // The schema and the answers arrive as JSON text, as the CRM stores them.
    return {
        Json::parse(R"({"id": 31, "form_id": 1, "submitter_name": "Ana Ruiz", "submitter_email": "ana.ruiz@acme.es",
            "submitter_phone": "+34 600 111 222", "submitted_at": "2026-03-01T09:15:00",
            "source_label": "Formulario web", "relation_status": "linked_client",
            "schema_snapshot": "{\"fields\":[{\"id\":\"servicio\",\"label\":\"Servicio\"},{\"type\":\"heading\",\"label\":\"Datos de la obra\"},{\"id\":\"address\",\"label\":\"Dirección de la obra\"},{\"id\":\"dias\",\"label\":\"Días preferidos\"}]}",
            "response_data": "{\"servicio\":{\"label\":\"Mantenimiento\",\"value\":\"mnt\"},\"address\":\"Av. Valladolid 8, Soria\",\"dias\":[\"lunes\",\"jueves\"],\"comentarios\":\"Llamar por la tarde\"}"})"),
        Json::parse(R"({"id": 30, "form_id": 1, "name": "Jorge Pardo", "email": "jorge.pardo@correo.es",
            "submitted_at": "2026-02-27T17:02:00",
            "schema_snapshot": "[{\"id\":\"servicio\",\"label\":\"Servicio\"},{\"id\":\"presupuesto\",\"label\":\"Presupuesto aproximado\"}]",
            "response_data": "{\"answers\":{\"servicio\":\"Instalación\",\"presupuesto\":\"2.000 €\"}}"})"),
    };
}

/// The staff directory the pickers choose from.
std::vector<Json> staffMembers()
{
    // Notes and tasks refer to people by these ids, and the sample notes repeat the names by hand,
    // so a change here has to be made there too.
    return {
        Json{{"id", 1}, {"name", "Ana Martín"}, {"email", "ana@demo.vantelia.test"}},
        Json{{"id", 2}, {"name", "Luis Romero"}, {"email", "luis@demo.vantelia.test"}},
        Json{{"id", 3}, {"name", "Carmen Ortega"}, {"email", "carmen@demo.vantelia.test"}},
        Json{{"id", 4}, {"name", "Jorge Pardo"}, {"email", "jorge@demo.vantelia.test"}},
    };
}

/// A note as the CRM keeps it: "assignee_ids" become the people with their names.
Json noteFields(const Json &body)
{
    // Used for both creating and updating. Everything but "assignee_ids" is copied as sent, so the
    // bare ids do not reach the stored note.
    Json fields = Json::object();
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() != "assignee_ids")
            fields[it.key()] = it.value();
    }
    // Without an "assignee_ids" array no "assignees" key is written, so an update leaves the
    // people as they were; an empty array writes an empty list and clears them. [3, 2] becomes
    // Carmen Ortega and then Luis Romero, in the order sent, and an id outside the directory is
    // dropped.
    if (const Json *ids = json::member(body, "assignee_ids"); ids && ids->is_array()) {
        Json assignees = Json::array();
        for (const Json &id : *ids) {
            for (const Json &member : staffMembers()) {
                if (json::integer(id) == json::integerOf(member, "id"))
                    assignees.push_back(Json{{"id", member["id"]}, {"name", member["name"]}});
            }
        }
        fields["assignees"] = assignees;
    }
    return fields;
}

// Sample rows enter the store as they stand, without passing through noteFields(), so their people
// are already written out with id and name. Notes 2 and 8 have an empty list of them, notes 4 and
// 7 no list at all.
std::vector<Json> staffNotes()
{
    // The categories reach every colour: red, amber, and the three the id picks for the rest.
    return {
        Json::parse(R"({"id": 1, "title": "Llamar a Talleres Soria antes de las 12", "category": "Urgente",
            "content": "Confirmar la visita del técnico para la impresora de recepción.",
            "assignees": [{"id": 2, "name": "Luis Romero"}]})"),
        Json::parse(R"({"id": 2, "title": "Boletín trimestral para clientes", "category": "Idea",
            "content": "Resumir las novedades del portal y los nuevos horarios de soporte.", "assignees": []})"),
        Json::parse(R"({"id": 3, "title": "Horario de verano", "category": "General",
            "content": "Del 1 de julio al 31 de agosto abrimos de 8:00 a 15:00.",
            "assignees": [{"id": 2, "name": "Luis Romero"}, {"id": 3, "name": "Carmen Ortega"}]})"),
        Json::parse(R"({"id": 4, "title": "Claves de la wifi de invitados", "category": "General",
            "content": "Red Vantelia-Invitados; la clave se cambia cada lunes en recepción."})"),
        Json::parse(R"({"id": 5, "title": "Acta de la reunión de equipo", "category": "General",
            "content": "Asistentes: Ana, Luis, Carmen y Jorge.\n\n1. Revisamos los tickets abiertos de la semana: quedan dos pendientes del cliente y uno urgente del TPV de Bar El Puente, que Luis atenderá el jueves a primera hora.\n2. Facturación: la rectificativa de Acme Logística sale el lunes; Carmen revisa antes las líneas con IVA reducido.\n3. Vacaciones: cada uno envía sus fechas antes del día 15 para cuadrar las guardias de agosto.\n4. Formación: el martes a las 16:00 sesión sobre el nuevo módulo de visitas.\n\nPróxima reunión: el lunes que viene a las 9:30 en la sala 2.",
            "assignees": [{"id": 1, "name": "Ana Martín"}, {"id": 2, "name": "Luis Romero"},
                          {"id": 3, "name": "Carmen Ortega"}, {"id": 4, "name": "Jorge Pardo"}]})"),
        Json::parse(R"({"id": 6, "title": "Migración del almacén", "category": "Proyecto",
            "content": "Inventario el día 20, traslado el 22 y 23, apertura el 24.",
            "assignees": [{"id": 4, "name": "Jorge Pardo"}]})"),
        Json::parse(R"({"id": 7, "title": "Renovar el certificado del servidor", "category": "Proyecto urgente",
            "content": "Caduca a final de mes; pedir la renovación al proveedor."})"),
        Json::parse(R"({"id": 8, "title": "Proveedores de papelería", "category": "General",
            "content": "Comparar los precios de tres proveedores antes de repetir el pedido.", "assignees": []})"),
    };
}

// stepNamed() looks the names up here and the task list sends the steps along with its items. Each
// entry needs an "id" and a "name", since a const Json must not be indexed with a key it lacks.
const Json taskSteps = Json::parse(R"([{"id": 1, "name": "Por hacer", "sort_order": 1},
    {"id": 2, "name": "En curso", "sort_order": 2}, {"id": 3, "name": "Revisión", "sort_order": 3}])");

// Keeps the order of the ids: [1, 2] becomes Ana Martín and then Luis Romero. JSON values are
// compared, so the text "2" does not find member 2, and unknown ids drop out.
Json assigneesOf(const Json &ids)
{
    Json assignees = Json::array();
    // A value that is not an array counts as no ids; a bare number would otherwise be walked as a
    // list of one.
    for (const Json &id : ids.is_array() ? ids : Json::array()) {
        for (const Json &member : staffMembers()) {
            if (member["id"] == id)
                assignees.push_back(Json{{"id", member["id"]}, {"name", member["name"]}});
        }
    }
    return assignees;
}

// An id that no step has gives null, the same step_name a task outside every step carries.
Json stepNamed(qint64 id)
{
    for (const Json &step : taskSteps) {
        if (step["id"] == id)
            return step["name"];
    }
    return nullptr;
}

/// The staff's tasks, due on days counted from the day the tenant starts: overdue, today,
/// tomorrow, in three days, later and undated; one done and one outside every step.
std::vector<Json> staffTasks()
{
    // Read once, so that the tasks of one set cannot count from different days if midnight passes
    // while they are built.
    const QDate start = QDate::currentDate();
    // Turns an offset in days into a date text, at 18:00 unless an hour is given: from 10 March
    // 2026, day(-2) is "2026-03-08T18:00:00".
    const auto day = [&](int days, int hour = 18) {
        return json::ss(QDateTime(start.addDays(days), QTime(hour, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    };
    struct Sample
    {
        const char *title;
        const char *priority;
        int step; // 0: none
        // Days from the start, negative when overdue. An undated task needs nullopt, because 0
        // means today.
        std::optional<int> due;
        std::vector<int> assignees;
        std::vector<std::pair<const char *, const char *>> labels;
        // With the defaults here and below, a row may stop after its labels and is then still to
        // do, with no description.
        const char *status = "por_hacer";
        const char *description = "";
    };
    // A row's status agrees with its step as the "step" action would set it: 2 is "en_progreso", 3
    // is "review", 1 or none is "por_hacer". The monthly report, done but still in step 3, is the
    // exception. Nothing checks this, so a new row has to follow it by hand. Label colours come
    // with and without "#", and in three or six digits.
    const std::vector<Sample> samples = {
        {"Llamar a Talleres Soria por la impresora", "alta", 2, -2, {1}, {{"Soporte", "#B43831"}}, "en_progreso",
         "<p>Confirmar la visita del técnico&nbsp;<b>antes de las 12:00</b>.</p>"},
        {"Enviar la rectificativa de febrero", "alta", 1, -1, {2}, {{"Facturación", "C58B27"}}},
        {"Preparar la visita a Ferretería López", "media", 1, 0, {1, 2}, {{"Comercial", "#4CA878"}}},
        {"Revisar el contrato de mantenimiento", "media", 3, 0, {3}, {{"Legal", "72B7D3"}}, "review"},
        {"Actualizar el catálogo de primavera", "baja", 2, 1, {2}, {{"Marketing", "#8E44AD"}}, "en_progreso"},
        {"Cerrar el presupuesto de Panadería Sol", "alta", 1, 1, {1}, {{"Comercial", "#4CA878"}}},
        {"Formación del nuevo técnico", "media", 2, 3, {3, 1}, {}, "en_progreso"},
        {"Pedir material para la obra de la calle Mayor", "media", 1, 3, {2}, {{"Compras", "#ABC"}}},
        {"Renovar el seguro de la furgoneta", "baja", 1, 6, {1}, {}},
        {"Auditoría de accesos del portal", "alta", 3, 9, {3}, {{"Seguridad", "#B43831"}}, "review"},
        {"Reunión trimestral con Acme Logística", "media", 1, 12, {1, 2, 3}, {{"Cliente clave", "#1F6FEB"}}},
        {"Revisar las horas extra de noviembre", "baja", 2, 15, {2}, {}, "en_progreso"},
        {"Ordenar el almacén", "baja", 1, std::nullopt, {}, {}},
        {"Buscar proveedor de tóner", "media", 1, std::nullopt, {2}, {{"Compras", "#ABC"}}},
        {"Publicar la oferta de empleo", "media", 2, 20, {3}, {{"RR. HH.", "E67E22"}}, "en_progreso"},
        {"Comprobar las copias de seguridad", "alta", 3, 2, {1}, {{"Sistemas", "#34495E"}}, "review"},
        {"Enviar felicitación a los clientes", "baja", 1, 30, {}, {{"Marketing", "#8E44AD"}}},
        {"Cambiar las baterías del SAI", "media", 1, -5, {3}, {}},
        {"Responder a la reclamación de Bar El Puente", "alta", 2, 0, {2}, {{"Soporte", "#B43831"}}, "en_progreso"},
        {"Cuadrar la caja de diciembre", "media", 1, 4, {1}, {{"Facturación", "C58B27"}}},
        {"Instalar el nuevo router en la oficina", "baja", 3, 5, {3}, {}, "review"},
        {"Archivar los albaranes de 2025", "baja", 1, std::nullopt, {}, {}},
        {"Preparar la demo del portal para clientes", "media", 2, 8, {1, 3}, {{"Producto", "#1F6FEB"}}, "en_progreso"},
        {"Enviar el informe mensual", "media", 3, -3, {2}, {{"Dirección", "#4CA878"}}, "realizada"},
        {"Idea: encuesta de satisfacción", "baja", 0, std::nullopt, {}, {{"Ideas", "ff00ff"}}},
    };
    std::vector<Json> tasks;
    // Incremented before use, so the 25 rows get 101 to 125 and the next task created is 126. A
    // row put in the middle renumbers those after it.
    qint64 id = 100;
    for (const Sample &sample : samples) {
        Json labels = Json::array();
        for (const auto &[name, color] : sample.labels)
            labels.push_back(Json{{"name", name}, {"color", color}});
        // assigneesOf() compares JSON values, so the ids become JSON here and take the same way as
        // those of a request.
        Json ids = Json::array();
        for (int member : sample.assignees)
            ids.push_back(member);
        // The start is two days before today or, for an overdue task, two days before the due day:
        // due in 6 gives min(6, 0) - 2 = -2, due at -5 gives -7. Creation is on day -7 at 8:00 and
        // starts are at 9:00, so a due day before -5 would put the start ahead of the creation.
        // Undated tasks get null for both dates.
        Json task{{"id", ++id},
                  {"title", sample.title},
                  {"status", sample.status},
                  {"priority", sample.priority},
                  {"description", sample.description},
                  {"start_at", sample.due ? Json(day(std::min(*sample.due, 0) - 2, 9)) : Json(nullptr)},
                  {"due_at", sample.due ? Json(day(*sample.due)) : Json(nullptr)},
                  {"created_at", day(-7, 8)},
                  {"step_id", sample.step > 0 ? Json(sample.step) : Json(nullptr)},
                  {"step_name", sample.step > 0 ? stepNamed(sample.step) : Json(nullptr)},
                  {"labels", labels},
                  {"assignees", assigneesOf(ids)}};
        tasks.push_back(std::move(task));
    }
    return tasks;
}

/// A task's dates as the store keeps them: an empty text is no date.
void dropEmptyDates(Json &task)
{
    // contains() has to come first, because indexing a non-const Json adds a missing key. A date
    // that is absent stays absent; only an empty text becomes null.
    for (const char *key : {"start_at", "due_at"}) {
        if (task.contains(key) && task[key] == "")
            task[key] = nullptr;
    }
}

// The initialisers below stand in the order in which DemoKind declares its fields, as the language
// requires of designated initialisers. changedFields is left unset, so an update's fields are
// merged as sent and put right afterwards in edited.
void addTasks(DemoRecordStore &store)
{
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("tasks"),
        .list = [](const std::vector<Json> &records,
                   const QUrlQuery &) { return Json{{"items", Json(records)}, {"steps", taskSteps}}; },
        .newRecord =
            [](const Json &body) {
                // Title, priority, description and dates stay as sent. Status, step and labels are
                // overwritten whatever the body says, so a new task starts in step 1 with no
                // labels.
                Json task = body;
                task["status"] = "por_hacer";
                task["step_id"] = 1;
                task["step_name"] = stepNamed(1);
                task["labels"] = Json::array();
                // The people are looked up before the ids are erased below; a body without ids
                // gives an empty list.
                task["assignees"] = assigneesOf(body.value("assignee_ids", Json::array()));
                task["created_at"] =
                    json::ss(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
                task.erase("assignee_ids");
                dropEmptyDates(task);
                return task;
            },
        .records = staffTasks(),
        .edited =
            [](Json &task) {
                // This runs after the merge, when the sent ids already lie in the stored task
                // beside the old "assignees". They replace the old people and are then removed, so
                // answers do not show them; an edit without ids keeps the people.
                if (task.contains("assignee_ids")) {
                    task["assignees"] = assigneesOf(task["assignee_ids"]);
                    task.erase("assignee_ids");
                }
                dropEmptyDates(task);
            },
        .action = [](Json &task, const QString &action, const QByteArray &method,
                     const Json &body) -> std::optional<Json> {
            // Only the status changes: a completed task keeps its step.
            if (action == QLatin1String("complete") && method == "POST") {
                task["status"] = "realizada";
                return Json{{"message", "Tarea completada."}};
            }
            if (action == QLatin1String("step") && method == "PATCH") {
                // A step_id of 0, or none in the body, takes the task out of every step, which is
                // stored as null in both fields.
                const qint64 step = json::integerOf(body, "step_id", 0);
                task["step_id"] = step > 0 ? Json(step) : Json(nullptr);
                task["step_name"] = step > 0 ? stepNamed(step) : Json(nullptr);
                // A finished task can be moved without being reopened. For the others the step
                // decides: moving to 3 gives "review", and leaving every step gives "por_hacer".
                if (task["status"] != "realizada")
                    task["status"] = step == 2 ? "en_progreso" : step == 3 ? "review" : "por_hacer";
                return Json{{"data", {{"status", task["status"]}, {"step_id", task["step_id"]},
                                      {"step_name", task["step_name"]}}}};
            }
            // A known action with another method, such as GET on "complete", ends here too, and
            // the store answers it with a 404.
            return std::nullopt;
        },
    });
}

} // namespace

// Seeding a store again puts the kinds added below back to their samples, since add() replaces a
// kind already registered. The order of these calls does not affect routing, because kindOf()
// looks for the longest path.
void seedSampleRecords(DemoRecordStore &store)
{
    addTasks(store);
    addDemoExpenses(store);
    // The client's support tickets: the list reads id, title, status and priority, the detail
    // its conversation (the staff's answers hold links to tap). A new ticket is open, its first
    // message the one it was sent with; replies are added by the tenant (DemoTenant).
    store.add({
        .audience = QStringLiteral("portal"),
        .name = QStringLiteral("tickets"),
        .list = DemoKind::inDataItems,
        .newRecord =
            [](const Json &body) {
                // The record is built anew, so fields of the body not named here are dropped.
                // {"subject": "Envío", "message": "No llega"} becomes an open ticket titled
                // "Envío", with priority "normal" and one client message; on the fresh samples it
                // gets id 4. Missing texts become empty ones.
                return Json{
                    {"title", body.value("subject", Json(""))},
                    {"status", "open"},
                    {"priority", body.value("priority", Json("normal"))},
                    {"messages", Json::array({Json{{"is_staff_reply", false},
                                                   {"message_text", body.value("message", Json(""))}}})}};
            },
        .records = portalTickets(),
    });
    // The chat topics the staff share with the client; one names only its channel. Messages
    // posted are added by the tenant.
    store.add({
        .audience = QStringLiteral("portal"),
        .name = QStringLiteral("chat/topics"),
        .list = DemoKind::inDataItems,
        .newRecord = {},
        .records = portalChatTopics(),
    });

    // The staff's support tickets, one per colour of the cards (closed and solved codes in
    // Spanish green, in English blue, waiting amber, urgent red), each with its conversation.
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("tickets"),
        .list = DemoKind::inItems,
        .newRecord = {},
        .records = staffTickets(),
    });
    // The staff's notes, and the directory their editor shares them with.
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("notes"),
        .list = DemoKind::inItems,
        .newRecord = noteFields,
        .records = staffNotes(),
        .changedFields = noteFields,
    });
    // These rows are the store's own copy. noteFields() and assigneesOf() search staffMembers()
    // instead, so a member added or renamed through a request does not show up in the people of
    // notes and tasks.
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("members"),
        .list = DemoKind::inItems,
        .newRecord = {},
        .records = staffMembers(),
    });
    // A booking the section list opens in the generic record layout.
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("bookings"),
        .list = DemoKind::inData,
        .newRecord = {},
        .records = {Json::parse(R"({"id": 3, "guest_name": "Elena Gil", "status": "confirmed",
            "starts_at": "2026-03-10T09:30:00", "ends_at": "2026-03-10T10:15:00",
            "guest_email": "elena.gil@correo.es", "guest_phone": "600 123 456", "service_name": "Revisión anual",
            "resource_name": "Sala 2", "address": "Calle Mayor 14, 42002 Soria",
            "notes": "Prefiere que la llamen antes.", "client_id": 44, "deposit_paid": false})")},
    });
    // A web form with its responses: the list under the form, each response also on its own path.
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("forms"),
        .list = DemoKind::inData,
        .newRecord = {},
        .records = {Json{{"id", 1}, {"name", "Solicitud de presupuesto"}, {"submissions_count", 2}}},
    });
    // The form's id is part of the name, so this kind serves form 1 only. Without it the request
    // would fall to "forms" with two path parts left and, as that kind has no action, get no
    // answer. The submissions_count of 2 above is fixed and has to match the number of rows.
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("forms/1/submissions"),
        .list = DemoKind::inData,
        .newRecord = {},
        .records = formSubmissions(),
    });
    // A second, separate copy of the responses: deleting 31 here leaves it in the list under the
    // form.
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("form-submissions"),
        .list = DemoKind::inData,
        .newRecord = {},
        .records = formSubmissions(),
    });
}

} // namespace test_support
