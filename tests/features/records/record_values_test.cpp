/*
 * Feeds small JSON records to the functions in record_values, record_layouts and contact_links and
 * compares the labels, texts, sections and links that come back. The lower-level steps (field
 * grouping, value formatting, answer merging, message labels) are tested directly, and the layouts
 * built from such records are then checked as a whole. Table-driven tests come in pairs: the
 * function ending in _data fills a table, and Qt Test runs its partner once per row. Each test
 * builds its own records and shares no state with the others, so their order does not matter. The
 * expected texts are Spanish and exact, so a change of wording, date format or order in the tested
 * code shows up here.
 */
#include "features/records/contact_links.h"
#include "features/records/record_detail_layout.h"
#include "features/records/record_values.h"

#include <QTest>

using namespace record_values;
using Kind = RecordDetailLayout::Kind;

// Qt Test carries table cells through Qt's meta-type system, so the types used as columns are
// declared to it. The macro must stand at global scope, which is why it comes before the unnamed
// namespace.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(RecordDetailLayout::Kind)

namespace {

// Turns JSON text into a structure, whereas Json("...") makes a text value holding the same
// characters. Many rows below depend on that difference: parsed("[1]") is a list, Json("[1]")
// would be a text that still has to be decoded.
Json parsed(const char *text)
{
    return Json::parse(text);
}

/// A JSON text of `depth` nested lists around one number.
std::string nestedLists(int depth)
{
    // The round brackets matter: they choose the count-and-character constructor, while braces
    // would make a two-character text. A depth of 2 gives "[[1]]". The depth must not be negative,
    // as the cast would turn it into a huge length.
    return std::string(std::size_t(depth), '[') + "1" + std::string(std::size_t(depth), ']');
}

// Keeps the order of the answers, so comparing the result checks the merge order as well as the
// wording.
QStringList labelsOf(const std::vector<FormAnswer> &answers)
{
    QStringList labels;
    for (const FormAnswer &answer : answers)
        labels << answer.label;
    return labels;
}

// Runs each answer through formatFormValue, so a row's expected texts cover formatting too. Index
// i here belongs to index i of labelsOf for the same answers.
QStringList shownOf(const std::vector<FormAnswer> &answers)
{
    QStringList shown;
    for (const FormAnswer &answer : answers)
        shown << formatFormValue(answer.value);
    return shown;
}

} // namespace

/// What the record details read from a record: the layout a record takes, how the generic
/// layout groups and shows fields, the merge of form answers, ticket conversations and the
/// contact links.
class RecordValuesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs the slots by name: a slot called x takes its rows from x_data, which is not
    // run as a test itself. Renaming one of a pair without the other breaks the link.
    void layoutDispatch_data();
    void layoutDispatch();
    void groupsKeepRecordOrder();
    void hiddenAndCapitalisedKeys();
    void headingFallsBackToTitle();
    void formatValue_data();
    void formatValue();
    void blankValuesVanishWithTheirSection();
    void addressFieldsOpenTheMap();
    void decodeStructured_data();
    void decodeStructured();
    void answersMerge_data();
    void answersMerge();
    void unwrapAndFormatAnswers_data();
    void unwrapAndFormatAnswers();
    void submissionLayout();
    void submissionWithoutAnswersOrName();
    void ticketLayout();
    void ticketMessageLabels_data();
    void ticketMessageLabels();
    void firstConversationListWins();
    void contactLinks_data();
    void contactLinks();
    void contactCard();
};

// The rows set out the precedence: a submission key in the record decides first, and the endpoint
// counts after that.
void RecordValuesTest::layoutDispatch_data()
{
    // Columns must be added before the first row, and each row must stream its cells in this order
    // and with exactly these types. That is why the kind is streamed as Kind and not as a number.
    QTest::addColumn<Json>("record");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<Kind>("kind");
    // Holds none of the submission keys, so in the rows that use it the endpoint alone makes the
    // difference.
    const Json ticket = {{"id", 4}, {"title", "No arranca"}};
    // The value is null on purpose: the presence of the key is enough, and it outweighs a path
    // that would otherwise give the ticket layout.
    QTest::newRow("submission keys on a ticket path")
        << Json{{"id", 4}, {"response_data", nullptr}} << "/staff/tickets/4" << Kind::FormSubmission;
    QTest::newRow("submitter profile on a booking")
        << Json{{"submitter_profile", "x"}} << "/staff/bookings/2" << Kind::FormSubmission;
    QTest::newRow("schema snapshot anywhere") << Json{{"schema_snapshot", Json::array()}} << "/staff/notes/1"
                                              << Kind::FormSubmission;
    QTest::newRow("ticket") << ticket << "/staff/tickets/4" << Kind::StaffTicket;
    QTest::newRow("client") << ticket << "/staff/clients/9" << Kind::ClientProfile;
    QTest::newRow("prospect") << ticket << "/staff/prospects/9" << Kind::ClientProfile;
    QTest::newRow("capitals do not match") << ticket << "/staff/Tickets/4" << Kind::Generic;
    // The match needs the slash after the word, so the path of the ticket list does not count as a
    // single ticket.
    QTest::newRow("no slash after tickets") << ticket << "/staff/tickets" << Kind::Generic;
    QTest::newRow("booking") << ticket << "/staff/bookings/2" << Kind::Generic;
    QTest::newRow("calendar") << ticket << "/staff/calendar/task/3" << Kind::Generic;
    QTest::newRow("task") << ticket << "/staff/tasks/3" << Kind::Generic;
    QTest::newRow("note") << ticket << "/staff/notes/3" << Kind::Generic;
    QTest::newRow("submission without its keys") << ticket << "/staff/form-submissions/3" << Kind::Generic;
}

void RecordValuesTest::layoutDispatch()
{
    // QFETCH looks the column up by the variable's name, so the name and type here must match an
    // addColumn call in the _data function.
    QFETCH(Json, record);
    QFETCH(QString, endpoint);
    QFETCH(Kind, kind);
    QCOMPARE(record_layouts::chooseLayout(record, endpoint), kind);
}

void RecordValuesTest::groupsKeepRecordOrder()
{
    // Groups come in the table's order; entries within a group in the record's order.
    const Json record = parsed(
        R"({"updated_at":"2026-03-02T10:00:00","status":"open","created_at":"2026-03-01T08:30:00",
            "email":"ana@acme.es","notes":"Llamar","priority":"high"})");
    // Six keys fall into four groups of 2, 1, 2 and 1 entries. status and priority land together
    // although email and notes are among the keys between them, and updated_at stays ahead of
    // created_at because the record has it first.
    const std::vector<FieldGroup> groups = groupRecordFields(record);
    QCOMPARE(groups.size(), std::size_t(4));
    QCOMPARE(groups[0].title, QStringLiteral("Estado y seguimiento"));
    QCOMPARE(groups[0].icon, QStringLiteral("flag"));
    QCOMPARE(groups[0].accent, QColor(QStringLiteral("#C58B27")));
    QCOMPARE(groups[0].entries.size(), std::size_t(2));
    QCOMPARE(groups[0].entries[0].first, QStringLiteral("status"));
    QCOMPARE(groups[0].entries[1].first, QStringLiteral("priority"));
    QCOMPARE(groups[1].title, QStringLiteral("Contacto"));
    QCOMPARE(groups[1].accent, QColor(QStringLiteral("#72B7D3")));
    QCOMPARE(groups[2].title, QStringLiteral("Planificación"));
    QCOMPARE(groups[2].accent, QColor(QStringLiteral("#4CA878")));
    QCOMPARE(groups[2].entries[0].first, QStringLiteral("updated_at"));
    QCOMPARE(groups[2].entries[1].first, QStringLiteral("created_at"));
    QCOMPARE(groups[3].title, QStringLiteral("Contenido"));

    const RecordDetailLayout layout = record_layouts::genericRecordDetail(record, "event", "Reserva");
    // A failed QCOMPARE leaves the test at once, so the section lookups below are reached only
    // when all four titles are there.
    QCOMPARE(layout.sectionTitles(),
             (QStringList{"Estado y seguimiento", "Contacto", "Planificación", "Contenido"}));
    QCOMPARE(layout.section("Planificación")->labels(), (QStringList{"Actualizado", "Creado"}));
    QCOMPARE(layout.section("Planificación")->valueOf("Creado"), QStringLiteral("01/03/2026 · 08:30"));
    QVERIFY(layout.contacts.isEmpty()); // the generic layout has no contact card
}

void RecordValuesTest::hiddenAndCapitalisedKeys()
{
    const Json record = parsed(
        R"({"id":3,"name":"Ana","title":"T","subject":"S","guest_name":"G","client_id":5,"CLIENT_ID":5,
            "Form_Id":2,"data":{"a":1},"DATA":"x","Status":"open","ticket_number":"T-9","empty":"",
            "nothing":null,"none":[],"zero":0})");
    // Sixteen keys go in and three come out: one under "Relaciones", then Status and zero.
    // Identifiers and nested data go whatever their capitals, title-like keys such as name and
    // subject go too, and so do the empty text, null and empty list. The number 0 is a real value
    // and stays.
    const std::vector<FieldGroup> groups = groupRecordFields(record);
    QCOMPARE(groups.size(), std::size_t(2));
    QCOMPARE(groups[0].title, QStringLiteral("Relaciones"));
    QCOMPARE(groups[0].entries.size(), std::size_t(1));
    QCOMPARE(groups[1].title, QStringLiteral("Información adicional"));
    QCOMPARE(groups[1].icon, QStringLiteral("info"));
    QStringList keys;
    for (const auto &[key, value] : groups[1].entries)
        keys << key;
    // "Status" with a capital is no status; the technical test lower-cases the key.
    QCOMPARE(keys, (QStringList{"Status", "zero"}));
}

void RecordValuesTest::headingFallsBackToTitle()
{
    // The subject is not taken as heading, so the title passed in is used. As subject and id are
    // both hidden keys, no field is left to make a section.
    const RecordDetailLayout subjectOnly =
        record_layouts::genericRecordDetail(Json{{"subject", "Revisión"}, {"id", 2}}, "event", "Reserva");
    QCOMPARE(subjectOnly.heading, QStringLiteral("Reserva"));
    QCOMPARE(subjectOnly.headerIcon, QStringLiteral("event"));
    QVERIFY(subjectOnly.shownSections.isEmpty());
    // A name of blanks is passed over, and the number 7 in title becomes text. The search ends
    // there, so the e-mail is not reached.
    QCOMPARE(recordTitle(Json{{"name", "  "}, {"title", 7}, {"email", "a@b.es"}}, "x"), QStringLiteral("7"));
    QCOMPARE(recordTitle(Json{{"guest_name", " Luis "}}, "x"), QStringLiteral("Luis"));
    // Takes the first key in the given list whose value shows as something: null and blanks are
    // skipped, and 3.50 shows as "3.5".
    QCOMPARE(value(Json{{"a", nullptr}, {"b", " "}, {"c", 3.50}}, {"a", "b", "c"}), QStringLiteral("3.5"));
    // QCOMPARE treats a null and an empty QString as equal, so this accepts either one.
    QCOMPARE(value(Json{{"a", nullptr}}, {"a", "missing"}), QString());
}

void RecordValuesTest::formatValue_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("key"); // "-": without a key
    QTest::addColumn<QString>("shown");
    // Blanks are trimmed to nothing. The layouts rely on this empty result to leave the field out.
    QTest::newRow("blanks only") << Json("   ") << "notes" << "";
    QTest::newRow("zero") << Json(0) << "quantity" << "0";
    QTest::newRow("false") << Json(false) << "active" << "false";
    // Parsed as a floating-point number, it keeps its ".0" when shown and so differs from the
    // whole number 3.
    QTest::newRow("real keeps its text") << Json::parse("3.0") << "total" << "3.0";
    QTest::newRow("date under a key") << Json("2026-02-03T21:40:00") << "due_at" << "03/02/2026 · 21:40";
    QTest::newRow("nested object") << parsed(R"({"a":1,"b":[true]})") << "extra"
                                   << "{\n  \"a\": 1,\n  \"b\": [\n    true\n  ]\n}";
    // With a key, JSON text is only trimmed. The next row shows the other path: without a key the
    // text is decoded and printed with an indent of two, with b still before a as written.
    QTest::newRow("JSON text under a key stays") << Json(R"( ["x","y"] )") << "tags" << R"(["x","y"])";
    QTest::newRow("JSON text without a key") << Json(R"( {"b":2,"a":1} )") << "-" << "{\n  \"b\": 2,\n  \"a\": 1\n}";
    // When decoding fails, the trimmed text itself is shown, so bad JSON neither throws nor
    // disappears.
    QTest::newRow("broken JSON text") << Json(" {nope} ") << "-" << "{nope}";
    QTest::newRow("plain text without a key") << Json("  hola ") << "-" << "hola";
    QTest::newRow("number without a key") << Json(12) << "-" << "12";
    QTest::newRow("list without a key") << parsed("[]") << "-" << "[]";
    // Deeper than the parser accepts: shown as the text it is, without a crash.
    QTest::newRow("65 deep") << Json(nestedLists(65)) << "-" << QString::fromStdString(nestedLists(65));
}

void RecordValuesTest::formatValue()
{
    QFETCH(Json, value);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    // The namespace must be spelled out: inside this class the plain name formatValue finds the
    // test slot first and hides the function. The "-" row marker picks the overload without a key.
    QCOMPARE(key == QLatin1String("-") ? record_values::formatValue(value) : record_values::formatValue(value, key),
             shown);
}

void RecordValuesTest::blankValuesVanishWithTheirSection()
{
    // A text of blanks is no empty value, but shows as nothing, so its field and then its
    // section go.
    QVERIFY(!isEmpty(Json(" ")));
    // Empty text, null, an empty list and an empty object all count as empty; the next line keeps
    // 0 and false out of that set, since both are real answers.
    QVERIFY(isEmpty(Json("")) && isEmpty(Json()) && isEmpty(Json::array()) && isEmpty(Json::object()));
    QVERIFY(!isEmpty(Json(0)) && !isEmpty(Json(false)));
    // In the raw string "\t" reaches the JSON parser as an escape and becomes a tab. Both status
    // fields are then blank, so their whole section goes and the e-mail's section is the one left.
    const RecordDetailLayout layout = record_layouts::genericRecordDetail(
        parsed(R"({"status":"  ","priority":"\t","email":"ana@acme.es"})"), "person", "Cliente");
    QCOMPARE(layout.sectionTitles(), QStringList{"Contacto"});
}

void RecordValuesTest::addressFieldsOpenTheMap()
{
    // The three labels show that the match ignores case and the accent, works in Spanish and
    // English, and accepts further words around the address word.
    QVERIFY(isAddressLabel(QStringLiteral("Dirección")));
    QVERIFY(isAddressLabel(QStringLiteral("DIRECCION fiscal")));
    QVERIFY(isAddressLabel(QStringLiteral("Billing address")));
    QVERIFY(!isAddressLabel(QStringLiteral("Ciudad")));
    const RecordDetailLayout layout = record_layouts::genericRecordDetail(
        parsed(R"({"address":"C/ Mayor 1 #2, Soria","city":"Soria"})"), "person", "Cliente");
    const DetailSection *more = layout.section(QStringLiteral("Información adicional"));
    // Ends the test on a null section before it is dereferenced; the size check after it guards
    // the two indexes in the same way.
    QVERIFY(more);
    QCOMPARE(more->fields.size(), 2);
    QCOMPARE(more->fields[0].label, QStringLiteral("Dirección"));
    QVERIFY(more->fields[0].opensMap());
    // Compared with the link builder's own result, so this row checks that the full value is
    // handed over, "#2" included. The escaping itself is checked in contactLinks.
    QCOMPARE(more->fields[0].mapLink, contact_links::mapSearchLink(QStringLiteral("C/ Mayor 1 #2, Soria")));
    QVERIFY(!more->fields[1].opensMap());
}

void RecordValuesTest::decodeStructured_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<Json>("decoded");
    QTest::newRow("object") << parsed(R"({"a":1})") << parsed(R"({"a":1})");
    QTest::newRow("list") << parsed("[1]") << parsed("[1]");
    QTest::newRow("JSON text") << Json(R"(  {"a":[1]} )") << parsed(R"({"a":[1]})");
    // Text is parsed whatever it holds, so "12" becomes the number 12. A value that is already a
    // number or boolean gives null instead, as the rows for 3 and true show.
    QTest::newRow("JSON text of a number") << Json("12") << Json(12);
    QTest::newRow("blank text") << Json("  ") << Json();
    QTest::newRow("not JSON") << Json("hola") << Json();
    QTest::newRow("number") << Json(3) << Json();
    QTest::newRow("boolean") << Json(true) << Json();
    // This row and the next pin both sides of the depth limit: 64 nested lists are decoded, 65
    // give null as if the text were not JSON.
    QTest::newRow("64 deep") << Json(nestedLists(64)) << Json::parse(nestedLists(64));
    QTest::newRow("65 deep") << Json(nestedLists(65)) << Json();
}

void RecordValuesTest::decodeStructured()
{
    QFETCH(Json, value);
    QFETCH(Json, decoded);
    // Qualified for the same reason as in formatValue: the slot of the same name would hide the
    // function.
    QVERIFY(record_values::decodeStructured(value) == decoded);
}

void RecordValuesTest::answersMerge_data()
{
    QTest::addColumn<Json>("record");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("shown");
    // response_data is JSON text here and is decoded first. Its inner answers give a = "interno",
    // then its own entry a = "propio" replaces that. With no schema, the label "A" is made from
    // the key.
    QTest::newRow("own entries after the inner answers")
        << Json{{"response_data", R"({"answers":{"a":"interno"},"a":"propio"})"}} << QStringList{"A"}
        << QStringList{"propio"};
    QTest::newRow("sources in order") << parsed(R"({"response_data":{"b":"primero"},"answers":{"b":"segundo"}})")
                                      << QStringList{"B"} << QStringList{"segundo"};
    // values is merged after response_data, so x goes from "1" to "3", but it keeps its first
    // position ahead of y.
    QTest::newRow("a replaced key keeps its place")
        << parsed(R"({"response_data":{"x":"1","y":"2"},"values":{"x":"3"}})") << QStringList{"X", "Y"}
        << QStringList{"3", "2"};
    // The heading type matches in any capitals and makes no question. Its stored value is
    // therefore claimed by no question and follows after the schema's answers, labelled "Intro"
    // from its key and not "Bienvenida".
    QTest::newRow("heading skipped, its value left over")
        << parsed(R"({"schema_snapshot":[{"type":"HeAdInG","id":"intro","label":"Bienvenida"},
                                          {"id":"nombre","label":"Nombre completo"}],
                      "response_data":{"intro":"texto","nombre":"Ana"}})")
        << QStringList{"Nombre completo", "Intro"} << QStringList{"Ana", "texto"};
    // Nothing is stored under the id f1, so the answer is found under the name city. It then
    // counts as used and does not come back as a leftover.
    QTest::newRow("answered from the name")
        << parsed(R"({"schema":{"fields":[{"id":"f1","name":"city","title":"Ciudad"}]},
                      "response_data":{"city":"Soria"}})")
        << QStringList{"Ciudad"} << QStringList{"Soria"};
    // These questions have no id or name to look up, so the value they carry themselves is the
    // answer. The second one is empty and is dropped.
    QTest::newRow("own value without a key")
        << parsed(R"({"schema_snapshot":"[{\"label\":\"Acepta\",\"value\":\"sí\"},{\"label\":\"Vacío\",\"value\":\"\"}]"})")
        << QStringList{"Acepta"} << QStringList{"sí"};
    // A null fields entry does not end the search: the nested schema list is used. A question
    // without label or title shows its id unchanged, "q", while leftover keys get a capital.
    QTest::newRow("schema under schema") << parsed(R"({"schema_snapshot":{"fields":null,"schema":[{"id":"q"}]},
                                                       "answers":{"q":"sí"}})")
                                         << QStringList{"q"} << QStringList{"sí"};
    // A label that is present but blank gives "Respuesta" and does not fall back to the title. In
    // the Ciudad row the label is absent, and there the title is used.
    QTest::newRow("empty label") << parsed(R"({"schema":[{"id":"q","label":"  ","title":"Pregunta"}],"answers":{"q":1}})")
                                 << QStringList{"Respuesta"} << QStringList{"1"};
    QTest::newRow("technical and empty leftovers dropped")
        << parsed(R"({"response_data":{"client_id":3,"messages":"x","vacío":"","lista":[],"nota":"ok"}})")
        << QStringList{"Nota"} << QStringList{"ok"};
    QTest::newRow("inner answers as text") << parsed(R"({"data":{"values":"{\"k\":\"v\"}"}})") << QStringList{"K"}
                                           << QStringList{"v"};
    // "nada" is no JSON and "[1,2]" decodes to a list. Only an object has keys to merge, so both
    // sources add nothing.
    QTest::newRow("text that is no object") << parsed(R"({"response_data":"nada","answers":"[1,2]"})")
                                            << QStringList{} << QStringList{};
}

void RecordValuesTest::answersMerge()
{
    QFETCH(Json, record);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, shown);
    const std::vector<FormAnswer> answers = formAnswers(record);
    QCOMPARE(labelsOf(answers), labels);
    QCOMPARE(shownOf(answers), shown);
}

void RecordValuesTest::unwrapAndFormatAnswers_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<QString>("shown");
    // A choice stored with both parts shows its readable label, not the stored code "m".
    QTest::newRow("label before value") << parsed(R"({"value":"m","label":"Mañana"})") << "Mañana";
    // The empty value is passed over and the single other entry, "T2", stands in for it.
    QTest::newRow("empty value, one more entry") << parsed(R"({"value":"","code":"T2"})") << "T2";
    // The empty text is skipped and answer is itself an object, so unwrapping has to go on inside
    // it to reach "Sí".
    QTest::newRow("text and answer") << parsed(R"({"text":"","answer":{"label":"Sí"}})") << "Sí";
    QTest::newRow("list of texts") << parsed(R"(["uno", "", ["dos"]])") << "uno, dos";
    // Values are collected in order through nested lists and objects, trimmed and joined with ",
    // ". The null is dropped, but false is an answer and stays.
    QTest::newRow("object values") << parsed(R"({"x":[" a ",null],"y":{"z":false}})") << "a, false";
    QTest::newRow("number") << Json(2.50) << "2.5";
    QTest::newRow("text") << Json("  sí  ") << "sí";
}

void RecordValuesTest::unwrapAndFormatAnswers()
{
    QFETCH(Json, answer);
    QFETCH(QString, shown);
    QCOMPARE(formatFormValue(unwrapFormValue(answer)), shown);
}

void RecordValuesTest::submissionLayout()
{
    // Schema and answers both arrive as JSON text, as the layout must accept. The divider makes no
    // field, comentario is in no question and so comes last, and the null submitted_at makes
    // "Recibida" fall back to created_at.
    const Json record = parsed(R"({
        "id": 31, "submitter_name": " Ana Ruiz ", "email": "ana@acme.es", "mobile": "+34 600 111 222",
        "submitted_at": null, "created_at": "2026-03-01T09:15:00", "source_label": "Web",
        "relation_status": "linked_client",
        "schema_snapshot": "{\"fields\":[{\"id\":\"servicio\",\"label\":\"Servicio\"},{\"type\":\"divider\"},{\"id\":\"address\",\"label\":\"Dirección\"}]}",
        "response_data": "{\"servicio\":{\"label\":\"Mantenimiento\",\"value\":\"mnt\"},\"address\":\"C/ Sol 2\",\"comentario\":\"Urgente\"}"
    })");
    const RecordDetailLayout layout = record_layouts::formSubmissionDetail(record);
    QCOMPARE(layout.kind, Kind::FormSubmission);
    QCOMPARE(layout.heading, QStringLiteral("Respuesta de Ana Ruiz"));
    // The phone number gives two actions, call and WhatsApp, and the e-mail gives the third.
    QCOMPARE(layout.contacts.size(), 3);
    QCOMPARE(layout.sectionTitles(), (QStringList{"Datos enviados", "Información de la respuesta"}));
    const DetailSection *answers = layout.section("Datos enviados");
    QCOMPARE(answers->labels(), (QStringList{"Servicio", "Dirección", "Comentario"}));
    QCOMPARE(answers->valueOf("Servicio"), QStringLiteral("Mantenimiento"));
    QVERIFY(answers->fields[1].opensMap());
    const DetailSection *about = layout.section("Información de la respuesta");
    QCOMPARE(about->labels(), (QStringList{"Contacto", "Correo", "Teléfono", "Recibida", "Origen", "Vinculación"}));
    QCOMPARE(about->valueOf("Recibida"), QStringLiteral("01/03/2026 · 09:15"));
    QCOMPARE(about->valueOf("Origen"), QStringLiteral("Web"));
    QVERIFY(!about->valueOf("Vinculación").isEmpty());
}

void RecordValuesTest::submissionWithoutAnswersOrName()
{
    // An empty response_data still gives the answers section, with a message in place of fields.
    // It is the exception to the rule that a section without fields vanishes.
    const RecordDetailLayout layout =
        record_layouts::formSubmissionDetail(parsed(R"({"response_data":{},"submitter_email":"ana@acme.es"})"));
    QCOMPARE(layout.heading, QStringLiteral("Respuesta recibida"));
    QCOMPARE(layout.contacts.size(), 1);
    QCOMPARE(layout.contacts[0].label, QStringLiteral("Correo"));
    // The e-mail alone makes no "Información de la respuesta".
    QCOMPARE(layout.sectionTitles(), QStringList{"Datos enviados"});
    const DetailSection *answers = layout.section("Datos enviados");
    QVERIFY(answers->fields.isEmpty());
    QCOMPARE(answers->emptyMessage, QStringLiteral("Esta respuesta no contiene campos rellenados."));
}

void RecordValuesTest::ticketLayout()
{
    // Of the four messages two are kept: the text entry is no object and the third has only
    // blanks. The last one shows that body also serves as message text and that 0 in
    // is_staff_reply means the client wrote it.
    const Json record = parsed(R"({
        "id": 12, "title": "La impresora no imprime", "status": "in_progress", "priority": "high",
        "client_name": "Talleres Soria", "client_phone": "975 111 222", "assigned_to": "Luis",
        "description": "Desde ayer no imprime.", "internal_code": "X",
        "messages": [{"message":"¿Está encendida?","staff_name":"Luis","created_at":"2026-03-02T10:05:00"},
                     "no es objeto", {"message":"  "}, {"body":"Sí, lo está.","is_staff_reply":0}]
    })");
    const RecordDetailLayout layout = record_layouts::staffTicketDetail(record);
    QCOMPARE(layout.kind, Kind::StaffTicket);
    QCOMPARE(layout.heading, QStringLiteral("La impresora no imprime"));
    QCOMPARE(layout.headerIcon, QStringLiteral("confirmation_number"));
    QCOMPARE(layout.contacts.size(), 2);
    QCOMPARE(layout.sectionTitles(), (QStringList{"Solicitud", "Conversación", "Seguimiento"}));
    QCOMPARE(layout.section("Solicitud")->valueOf("Mensaje"), QStringLiteral("Desde ayer no imprime."));
    QCOMPARE(layout.section("Conversación")->labels(),
             (QStringList{"Luis · 02/03/2026 · 10:05", "Cliente"}));
    const DetailSection *followUp = layout.section("Seguimiento");
    // These come in the layout's own order, and internal_code gets no field here: unlike the
    // generic layout, this section does not list unknown keys.
    QCOMPARE(followUp->labels(), (QStringList{"Estado", "Prioridad", "Asignado a", "Cliente", "Teléfono"}));
    QCOMPARE(followUp->accent, QColor(QStringLiteral("#C58B27")));

    // Nothing but a title: the heading, and no section at all.
    const RecordDetailLayout bare = record_layouts::staffTicketDetail(Json{{"subject", "S"}});
    QCOMPARE(bare.heading, QStringLiteral("Ticket"));
    QVERIFY(bare.shownSections.isEmpty());
    QVERIFY(bare.contacts.isEmpty());
}

void RecordValuesTest::ticketMessageLabels_data()
{
    QTest::addColumn<Json>("message");
    QTest::addColumn<QString>("label");
    QTest::newRow("staff reply as text") << Json{{"is_staff_reply", "1"}} << "Equipo";
    QTest::newRow("staff reply as number") << Json{{"is_staff_reply", 1}} << "Equipo";
    QTest::newRow("staff reply as true") << Json{{"is_staff_reply", true}} << "Equipo";
    QTest::newRow("not a staff reply") << Json{{"is_staff_reply", false}} << "Cliente";
    // The order of lookup decides, not the order in the record: user_name wins although name is
    // written first.
    QTest::newRow("author first") << Json{{"name", "Ana"}, {"user_name", " Luis "}} << "Luis";
    // The null created_at is skipped, sent_at is taken and date is not reached. The time shows as
    // 08:00, as written, in spite of the Z.
    QTest::newRow("first non-null date")
        << Json{{"created_at", nullptr}, {"sent_at", "2026-01-05T08:00:00Z"}, {"date", "2026-01-06"}}
        << "Cliente · 05/01/2026 · 08:00";
    // Only null moves the search on to the next key. An empty text is taken as the date and shows
    // as nothing, so the label is left with the author alone.
    QTest::newRow("an empty date stops the search") << Json{{"created_at", ""}, {"sent_at", "2026-01-05"}}
                                                    << "Cliente";
}

void RecordValuesTest::ticketMessageLabels()
{
    QFETCH(Json, message);
    QFETCH(QString, label);
    QCOMPARE(ticketMessageLabel(message), label);
}

void RecordValuesTest::firstConversationListWins()
{
    // An empty list is still a list, so it ends the search and replies is not looked at. In the
    // next case "no" does not decode to a list, so the search goes on to comments, which does.
    QVERIFY(ticketMessages(parsed(R"({"messages":[],"replies":[{"text":"hola"}]})")).empty());
    const std::vector<Json> fromText = ticketMessages(parsed(R"({"messages":"no","comments":"[{\"text\":\"hola\"}]"})"));
    QCOMPARE(fromText.size(), std::size_t(1));
    QCOMPARE(ticketMessageText(fromText.front()), QStringLiteral("hola"));
}

void RecordValuesTest::contactLinks_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<QByteArray>("whatsApp");
    QTest::addColumn<QByteArray>("mail");
    // The call link drops the blanks but keeps the plus and the hyphen; the WhatsApp link keeps
    // digits only.
    QTest::newRow("plus, blanks and a hyphen")
        << "+34 600 111-222" << "ana@acme.es" << QByteArray("tel:+34600111-222")
        << QByteArray("https://wa.me/34600111222") << QByteArray("mailto:ana@acme.es");
    // Left raw, "#" and "?" would start a fragment or a query and cut the value short, so they
    // become %23 and %3F. "&" has no such role in a path and stays. The digits alone give 600123.
    QTest::newRow("delimiters stay part of the value")
        << "600#1?2&3" << "a+b&c?d#e@acme.es" << QByteArray("tel:600%231%3F2&3")
        << QByteArray("https://wa.me/600123") << QByteArray("mailto:a+b&c%3Fd%23e@acme.es");
    // The percent sign becomes %25; otherwise "%41" would be read as an encoded "A".
    QTest::newRow("a percent sign is literal") << "%41" << "%41@x.es" << QByteArray("tel:%2541")
                                               << QByteArray("https://wa.me/41") << QByteArray("mailto:%2541@x.es");
}

void RecordValuesTest::contactLinks()
{
    QFETCH(QString, phone);
    QFETCH(QString, email);
    QFETCH(QByteArray, call);
    QFETCH(QByteArray, whatsApp);
    QFETCH(QByteArray, mail);
    QCOMPARE(contact_links::callLink(phone).toEncoded(), call);
    // path() returns the decoded text, so this proves the round trip: what the phone app receives
    // is the number as typed, less its blanks.
    QCOMPARE(contact_links::callLink(phone).path(), QString(phone).remove(QLatin1Char(' ')));
    QCOMPARE(contact_links::whatsAppLink(phone).toEncoded(), whatsApp);
    QCOMPARE(contact_links::mailLink(email).toEncoded(), mail);
    QCOMPARE(contact_links::mailLink(email).path(), email);

    // In the query a blank is written as "+", so a typed plus has to become %2B to stay distinct:
    // "3+4" gives "3%2B4". "&" and "#" are escaped as they would end the query value.
    const QUrl map = contact_links::mapSearchLink(QStringLiteral("C/ Mayor 1 #2 & 3+4, Soria?"));
    QCOMPARE(map.toEncoded(),
             QByteArray("https://www.google.com/maps/search/?api=1&query=C%2F+Mayor+1+%232+%26+3%2B4%2C+Soria%3F"));
}

void RecordValuesTest::contactCard()
{
    QVERIFY(record_layouts::contactActions(QString(), QString()).isEmpty());
    // Both parameters are texts, so swapped arguments would still compile: the e-mail comes first,
    // then the phone, although the phone's actions lead the list.
    const QList<ContactAction> both = record_layouts::contactActions("ana@acme.es", "600 111 222");
    QCOMPARE(both.size(), 3);
    QCOMPARE(both[0].label, QStringLiteral("Llamar"));
    QCOMPARE(both[1].label, QStringLiteral("WhatsApp"));
    QCOMPARE(both[2].label, QStringLiteral("Correo"));
}

// Starts the tests with a QCoreApplication, so no display is needed; QColor is a plain value and
// works without a GUI application. As the Q_OBJECT class lives in this .cpp, the moc output has to
// be included after it, under the source file's own name.
QTEST_GUILESS_MAIN(RecordValuesTest)
#include "record_values_test.moc"
