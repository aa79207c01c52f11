#include "core/network/crm_api.h"
#include "core/presentation/ui_text.h"
#include "core/domain/note.h"
#include "features/records/contact_create_sheet.h"
#include "features/records/entity_activity.h"
#include "features/records/entity_budgets.h"
#include "features/records/read_only_record_detail_screen.h"
#include "features/records/record_detail_layout.h"
#include "core/domain/task.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// QTest keeps column values as meta-types, so a type needs this declaration before addColumn can
// take it, as contactBody_data does with ContactKind.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(ContactKind)

namespace {

/// A sheet that stands in for another feature's: the test closes it.
class StandInSheet : public QObject
{
    Q_OBJECT
};

/// The body keys in order.
QStringList keysOf(const Json &body)
{
    QStringList keys;
    // The list follows the order in which the body yields its keys, so comparing it with an
    // expected list checks the order as well as the names.
    for (const auto &[key, value] : body.items())
        keys << json::qs(key);
    return keys;
}

} // namespace

/// Contact creation, the client and prospect profile and its activity and budgets cards,
/// against the fake CRM.
class RecordsContactsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest runs this once, before the first test, and the configuration then holds for the whole
    // class. What must be fresh for each test belongs in init().
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    // QTest calls this before each test function and again before each data row, so rows don't
    // share an app context or registered answers.
    void init();
    void cleanup();

    void contactValidation_data();
    void contactValidation();
    void contactBody_data();
    void contactBody();
    void contactTypeChanges();
    void contactSaveClosesWithRecord();
    void contactSaveWithoutRecordFails();

    void stageColours_data();
    void stageColours();
    void profileLayout();
    void profileWithoutIdHasNoCards();

    void activityGroups();
    void activityHiddenWithoutRightsAndActivity();
    void offlineTaskStaysFirstAndInert();
    void onlineTaskReloads();
    void noteSheet();

    void budgetTexts_data();
    void budgetTexts();
    void budgetsCard();
    void budgetsFailedLoad_data();
    void budgetsFailedLoad();
    void budgetCreationPutsFirst();

private:
    SessionData session(Json capabilities = Json::object()) const;
    ContactCreateSheet *showSheet(ContactKind kind);
    ReadOnlyRecordDetailScreen *openProfile(const QString &endpoint, const Json &record, Json capabilities);
    // Registers the activity answer for a record, wrapped in "data". The path is the record's
    // endpoint plus /context, so /staff/clients/7 is served at /staff/clients/7/context. Calling
    // it again for the same endpoint changes the answer for later loads, which onlineTaskReloads
    // relies on.
    void serveContext(const QString &endpoint, const Json &data)
    {
        m_fake.on("GET", endpoint + QStringLiteral("/context"), FakeResponse::json(Json{{"data", data}}));
    }

    // Lives as long as the test object; init() resets it instead of building a new one.
    FakeCrm m_fake;
    // The CRM address of the running test. session() hands it out, so it has to be set before a
    // session is made.
    QString m_base;
    // Goes up and is not reset, so two runs never share a base path.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // The sheet most recently made by a route. Tests hand it to close() to say which sheet is
    // finished, so it has meaning only after a route has run in the same test.
    StandInSheet *m_standIn = nullptr;
    // What the last route call was asked for. Empty after init() and also when the route ran for
    // the other kind of record, so a test checks the id it expects to be set.
    std::optional<qint64> m_askedClient;
    std::optional<qint64> m_askedProspect;
};

void RecordsContactsTest::init()
{
    m_fake.reset();
    // Gives /t1 for the first run, /t2 for the next and so on. A request still under way from an
    // earlier test would carry the old prefix and so differ from this test's paths.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    m_askedClient.reset();
    m_askedProspect.reset();
    // Shared by the three routes below. It captures the test object, not the app context, and is
    // copied into each route, so it may outlive this function.
    const auto standIn = [this](std::optional<qint64> client, std::optional<qint64> prospect) {
        m_askedClient = client;
        m_askedProspect = prospect;
        m_standIn = new StandInSheet;
        return ModalRequest{QUrl(QStringLiteral("qrc:/stand-in/sheet.qml")), m_standIn};
    };
    m_app->context.routes.taskCreateSheet = [standIn](SessionData, std::optional<qint64> client,
                                                      std::optional<qint64> prospect) {
        return standIn(client, prospect);
    };
    m_app->context.routes.budgetCreateSheet = [standIn](SessionData, std::optional<qint64> client,
                                                        std::optional<qint64> prospect) {
        return standIn(client, prospect);
    };
    // The budget id goes into the client slot, so a test that opens a budget finds that id in
    // m_askedClient. The prospect slot stays empty.
    m_app->context.routes.budgetDetail = [standIn](SessionData, qint64 id, bool) { return standIn(id, {}); };
}

void RecordsContactsTest::cleanup()
{
    // Ends the app context after each test while the fake still exists. Cards that a test builds
    // on its own stack refer to the context and are gone by now, since the test function has
    // returned.
    m_app.reset();
}

// Builds a staff session that points at this test's base path. The default, an empty object,
// grants no rights, so a test names just the rights it is about.
SessionData RecordsContactsTest::session(Json capabilities) const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    s.capabilities = std::move(capabilities);
    return s;
}

// Puts the sheet on the stack and returns its model without waiting for a result. The tests judge
// the outcome by the stack depth and the sheet's own state. The cast gives null if the request
// carries another type of model.
ContactCreateSheet *RecordsContactsTest::showSheet(ContactKind kind)
{
    const ModalRequest request = ContactCreateSheet::request(m_app->context, session(), kind);
    auto shown = m_app->sheets->showForResult(request);
    static_cast<void>(shown);
    return qobject_cast<ContactCreateSheet *>(request.model);
}

// Serves the record at its endpoint and then opens the screen with that same record, so a load by
// the screen finds matching data. replaceAll leaves this screen as the only page, which makes a
// navigator depth of 1 mean that nothing was opened on top. A second call in one test replaces the
// first screen.
ReadOnlyRecordDetailScreen *RecordsContactsTest::openProfile(const QString &endpoint, const Json &record,
                                                             Json capabilities)
{
    m_fake.on("GET", endpoint, FakeResponse::json(Json{{"data", record}}));
    auto *screen = new ReadOnlyRecordDetailScreen(m_app->context, session(std::move(capabilities)), endpoint,
                                                  QStringLiteral("Clientes"), QStringLiteral("groups"), record);
    m_app->navigator->replaceAll({ReadOnlyRecordDetailScreen::pageSource(), screen});
    return screen;
}

// --- contact sheet

void RecordsContactsTest::contactValidation_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("documentType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("nationality");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QStringList>("refusals"); // name, number, nationality, e-mail
    // A null QString compares equal to an empty one, so this stands for "no refusal" whichever of
    // the two check() leaves in the field.
    const QString none;
    QTest::newRow("person, all fine") << "persona" << "" << " Ana " << "" << "" << "" << QStringList{none, none, none, none};
    // Both texts hold only blanks and must count as missing, so the two refusals come together
    // instead of one at a time.
    QTest::newRow("company needs name and CIF")
        << "empresa" << "cif" << "  " << " " << "" << ""
        << QStringList{"La razón social es obligatoria.", "El CIF es obligatorio.", none, none};
    QTest::newRow("person needs a name") << "persona" << "" << "" << "" << "" << ""
                                         << QStringList{"El nombre es obligatorio.", none, none, none};
    // The type is what is missing, but the message belongs to the number's slot, because the
    // number is what makes a type necessary.
    QTest::newRow("number without document type")
        << "persona" << "" << "Ana" << "123" << "" << "" << QStringList{none, "Selecciona el tipo de documento.", none, none};
    // A single blank is no nationality. The number X123 passes, so this row fails on nationality
    // alone.
    QTest::newRow("NIE needs nationality") << "autonomo" << "nie" << "Ana" << "X123" << " " << ""
                                           << QStringList{none, none, "La nacionalidad es obligatoria para NIE.", none};
    // A blank inside the address is refused, while blanks around it are trimmed, as the last row
    // shows.
    QTest::newRow("e-mail with a blank") << "persona" << "" << "Ana" << "" << "" << "ana @x.es"
                                         << QStringList{none, none, none, "Indica un correo válido."};
    QTest::newRow("e-mail without @") << "persona" << "" << "Ana" << "" << "" << "ana.x.es"
                                      << QStringList{none, none, none, "Indica un correo válido."};
    QTest::newRow("no dot after @") << "persona" << "" << "Ana" << "" << "" << "ana@xes"
                                    << QStringList{none, none, none, "Indica un correo válido."};
    QTest::newRow("a second line is no address") << "persona" << "" << "Ana" << "" << "" << "ana@x.es\nb"
                                                 << QStringList{none, none, none, "Indica un correo válido."};
    QTest::newRow("e-mail trimmed") << "persona" << "" << "Ana" << "" << "" << "  ana@x.es "
                                    << QStringList{none, none, none, none};
}

void RecordsContactsTest::contactValidation()
{
    QFETCH(QString, type);
    QFETCH(QString, documentType);
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(QString, nationality);
    QFETCH(QString, email);
    QFETCH(QStringList, refusals);
    ContactInput input;
    input.type = type;
    input.documentType = documentType;
    input.name = name;
    input.documentNumber = number;
    input.nationality = nationality;
    input.email = email;
    const ContactCreateSheet::Refusals found = ContactCreateSheet::check(input);
    // The order must match the refusals column: name, number, nationality, e-mail. The extra
    // parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE((QStringList{found.name, found.documentNumber, found.nationality, found.email}), refusals);
}

void RecordsContactsTest::contactBody_data()
{
    QTest::addColumn<ContactKind>("kind");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("documentType");
    QTest::addColumn<QStringList>("keys");
    // The two kinds differ in three keys: client_type, lead_source and lead_notes here,
    // prospect_type, source and notes in the next row. The rest, and the order, are the same.
    QTest::newRow("client company, all fields")
        << ContactKind::client << "empresa" << "cif"
        << QStringList{"name", "client_type", "document_type", "dni", "nationality", "email", "phone", "address",
                       "zip_code", "city", "province", "lead_source", "lead_notes"};
    QTest::newRow("prospect person, all fields")
        << ContactKind::prospect << "persona" << "nie"
        << QStringList{"name", "prospect_type", "document_type", "dni", "nationality", "email", "phone", "address",
                       "zip_code", "city", "province", "source", "notes"};
}

void RecordsContactsTest::contactBody()
{
    QFETCH(ContactKind, kind);
    QFETCH(QString, type);
    QFETCH(QString, documentType);
    QFETCH(QStringList, keys);
    // Values are given by position, so a new or moved member in ContactInput shifts what follows
    // it. Nationality is filled in for both rows and expected in both, so body() sends it with a
    // CIF too and doesn't tie it to NIE.
    ContactInput full{type, documentType, QStringLiteral(" Ana "), QStringLiteral("X1"), QStringLiteral("Perú"),
                      QStringLiteral("a@b.es"), QStringLiteral("600"), QStringLiteral("Calle 1"), QStringLiteral("42002"),
                      QStringLiteral("Soria"), QStringLiteral("Soria"), QStringLiteral("Feria"), QStringLiteral("Nota")};
    const Json body = ContactCreateSheet::body(full, kind);
    QCOMPARE(keysOf(body), keys);
    // The input was " Ana ", so body() trims the name itself and doesn't rely on check() having
    // run.
    QVERIFY(body["name"] == "Ana");

    // Empty optional texts stay out: a person without a document sends neither key.
    ContactInput bare;
    bare.name = QStringLiteral("Ana");
    // Three blanks must count as empty, so no lead_source or source key appears. The type key is
    // expected even though bare.type is left at its default.
    bare.origin = QStringLiteral("   ");
    QCOMPARE(keysOf(ContactCreateSheet::body(bare, kind)),
             (QStringList{"name", kind == ContactKind::client ? "client_type" : "prospect_type"}));
}

void RecordsContactsTest::contactTypeChanges()
{
    ContactCreateSheet *sheet = showSheet(ContactKind::client);
    QCOMPARE(sheet->heading(), QStringLiteral("Nuevo Cliente"));
    QCOMPARE(sheet->typeField()->label(), QStringLiteral("Tipo de Cliente"));
    QCOMPARE(sheet->nameField()->label(), QStringLiteral("Nombre completo"));
    QCOMPARE(sheet->documentTypeField()->displayText(), QStringLiteral("Sin documento por ahora"));

    sheet->documentTypeField()->choose(2); // NIE
    QVERIFY(sheet->nationalityShown());
    // Both fields are filled so that the change to DNI shows which one is cleared: the nationality
    // goes with its hidden field, the number stays.
    sheet->nationalityField()->setText(QStringLiteral("Perú"));
    sheet->documentNumberField()->setText(QStringLiteral("X1"));
    sheet->documentTypeField()->choose(1); // DNI
    QVERIFY(!sheet->nationalityShown());
    QCOMPARE(sheet->nationalityField()->text(), QString());
    QCOMPARE(sheet->documentNumberField()->text(), QStringLiteral("X1"));

    // A company has a single document type, so the choice is made for the user. The X1 typed for a
    // person must not be left behind as a CIF, hence the empty number below.
    sheet->typeField()->choose(1); // Empresa
    QCOMPARE(sheet->nameField()->label(), QStringLiteral("Razón social"));
    QCOMPARE(sheet->documentTypeField()->value(), QStringLiteral("cif"));
    QCOMPARE(sheet->documentTypeField()->options().size(), 1);
    QCOMPARE(sheet->documentNumberField()->label(), QStringLiteral("CIF"));
    QCOMPARE(sheet->documentNumberField()->hint(), QStringLiteral("A12345678"));
    QCOMPARE(sheet->documentNumberField()->text(), QString());
    // Back at a person, cif is no longer on offer, so the document type must return to none
    // instead of keeping the company's value.
    sheet->typeField()->choose(0);
    QCOMPARE(sheet->documentTypeField()->value(), QString());
}

void RecordsContactsTest::contactSaveClosesWithRecord()
{
    // The 100 ms delay keeps the save running while the checks below look at saving() and the
    // locked fields and try a second save. With an instant answer the sheet could be finished too
    // early.
    m_fake.on("POST", QStringLiteral("/staff/prospects"),
              FakeResponse::json(Json{{"data", {{"id", 9}, {"name", "Ana"}}}}).afterHeaders(100ms));
    ContactCreateSheet *sheet = showSheet(ContactKind::prospect);
    const QPointer<ContactCreateSheet> guard(sheet);
    sheet->nameField()->setText(QStringLiteral("  Ana "));
    sheet->originField()->setText(QStringLiteral("Web"));
    // Starts the save without waiting for it, unlike syncWait(sheet->submit()) in the next test.
    // That is what makes the state in between visible.
    sheet->save();
    QVERIFY(sheet->saving());
    QVERIFY(!sheet->typeField()->enabled());
    QVERIFY(!sheet->documentTypeField()->enabled());
    sheet->notesDone(); // a second save while one runs: nothing
    // The sheet closes once the answer holds a record. From here on the test looks at the recorded
    // requests and no longer at the sheet.
    QTRY_COMPARE(m_app->sheets->depth(), 0);
    const std::vector<RecordedRequest> posts = m_fake.requestsTo(QStringLiteral("/staff/prospects"));
    // One request for two attempts shows that the second attempt was dropped and not queued.
    QCOMPARE(posts.size(), std::size_t(1));
    QVERIFY(posts[0].json);
    QVERIFY(json::textOf(*posts[0].json, "name") == QStringLiteral("Ana"));
    QVERIFY(json::textOf(*posts[0].json, "source") == QStringLiteral("Web"));
}

void RecordsContactsTest::contactSaveWithoutRecordFails()
{
    // The status is a success but "data" is an empty list and not a record. The sheet must treat
    // that as a failure, since it has nothing to hand back as its result.
    m_fake.on("POST", QStringLiteral("/staff/clients"), FakeResponse::json(Json{{"data", Json::array()}}));
    ContactCreateSheet *sheet = showSheet(ContactKind::client);
    sheet->nameField()->setText(QStringLiteral("Ana"));
    syncWait(sheet->submit());
    // The sheet stays open with the typed name and is no longer saving, so the user can try again
    // without entering everything anew.
    QCOMPARE(m_app->sheets->depth(), 1);
    QCOMPARE(sheet->errorText(), QStringLiteral("El CRM no devolvió el registro creado."));
    QVERIFY(!sheet->saving());
    QCOMPARE(sheet->nameField()->text(), QStringLiteral("Ana"));

    // A refused field sends nothing.
    const std::size_t sent = m_fake.requestsTo(QStringLiteral("/staff/clients")).size();
    // The name is still valid, so the e-mail alone stops this attempt. Its message appears at the
    // field, and the request count must stay where it was.
    sheet->emailField()->setText(QStringLiteral("mal"));
    syncWait(sheet->submit());
    QCOMPARE(sheet->emailField()->errorText(), QStringLiteral("Indica un correo válido."));
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/staff/clients")).size(), sent);
}

// --- profile

void RecordsContactsTest::stageColours_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("colour");
    // This text contains "cliente" and, within "inactivo", also "activo", both of which mean
    // green. The test for the inactive stage therefore has to come before those two, and it has to
    // ignore case.
    QTest::newRow("inactivo beats cliente") << "Cliente INACTIVO" << "#b43831";
    QTest::newRow("activo") << "Activo" << "#4ca878";
    QTest::newRow("cliente") << "cliente" << "#4ca878";
    QTest::newRow("perdido") << "Perdido" << "#b43831";
    // A stage without a known word falls back to amber, the same colour as an empty stage in the
    // next row.
    QTest::newRow("lead") << "new_lead" << "#c58b27";
    QTest::newRow("empty") << "" << "#c58b27";
}

void RecordsContactsTest::stageColours()
{
    QFETCH(QString, stage);
    QFETCH(QString, colour);
    // QColor::name() gives lower-case #rrggbb, so the expected colours must be written that way.
    QCOMPARE(record_layouts::stageColor(stage).name(), colour);
}

void RecordsContactsTest::profileLayout()
{
    // The record mixes keys the profile knows with two it has no section for, client_id and
    // lead_source. The value of lead_source is a string that itself contains JSON.
    const Json record = Json::parse(R"({"id": 7, "first_name": "Ana", "last_name": "Gil", "phone": " 600 1 ",
        "client_type": "Empresa", "lifecycle_stage": "cliente", "address": "Calle 1", "city": "Soria",
        "country": "España", "nif": "B1", "created_at": "2026-01-02T10:00:00Z", "client_id": 3,
        "lead_source": "{\"canal\":\"web\"}"})");
    const RecordDetailLayout layout = record_layouts::clientProfileDetail(record, QStringLiteral("cliente"));
    QVERIFY(layout.profile());
    QCOMPARE(layout.heading, QStringLiteral("Cliente"));
    QCOMPARE(layout.heroType, QStringLiteral("Empresa"));
    QCOMPARE(layout.heroStage, QStringLiteral("cliente"));
    QCOMPARE(layout.contacts.size(), 2);
    // This also guards the lines below: a failed QCOMPARE leaves the test, so the sections looked
    // up next do exist and their pointers are not null.
    QCOMPARE(layout.sectionTitles(), (QStringList{"Contacto", "Perfil", "Registro", "Información adicional"}));
    const DetailSection *contact = layout.section(QStringLiteral("Contacto"));
    // The address is joined from the parts that are present. The record has no postcode or
    // province, and their absence must leave no empty place between the commas.
    QCOMPARE(contact->valueOf(QStringLiteral("Dirección")), QStringLiteral("Calle 1, Soria, España"));
    QVERIFY(contact->fields.back().opensMap());
    QCOMPARE(layout.section(QStringLiteral("Perfil"))->valueOf(QStringLiteral("Tipo de cliente")),
             QStringLiteral("Empresa"));
    QCOMPARE(layout.section(QStringLiteral("Perfil"))->valueOf(QStringLiteral("NIF / DNI")), QStringLiteral("B1"));
    // The timestamp is expected exactly as it came, with no change of format or time zone.
    QCOMPARE(layout.section(QStringLiteral("Registro"))->valueOf(QStringLiteral("Creado")),
             QStringLiteral("2026-01-02T10:00:00Z"));
    const DetailSection *extra = layout.section(QStringLiteral("Información adicional"));
    // Keys that no other section uses end up here under their general labels, so an unknown key
    // from the CRM is still shown.
    QCOMPARE(extra->labels(), (QStringList{UiText::fieldLabel("client_id"), UiText::fieldLabel("lead_source")}));
    // The line break shows that the JSON inside the string was unpacked and laid out; the raw
    // string holds none.
    QVERIFY(extra->valueOf(UiText::fieldLabel("lead_source")).contains(QLatin1Char('\n')));
    // The name parts are profile keys: shown nowhere.
    for (const DetailSection &section : layout.shownSections + layout.laterSections) {
        // Both lists are searched, since a name part hidden among the later sections would count
        // as shown too.
        for (const DetailField &field : section.fields)
            QVERIFY(field.value != QLatin1String("Ana") && field.value != QLatin1String("Gil"));
    }
    // The heading stays "Cliente" for a prospect as well; the second argument doesn't change it.
    QCOMPARE(record_layouts::clientProfileDetail(Json{{"id", 1}}, QStringLiteral("prospecto")).heading,
             QStringLiteral("Cliente"));
}

void RecordsContactsTest::profileWithoutIdHasNoCards()
{
    // The right to read budgets is granted here, so the missing id is what keeps the budgets card
    // away, not a lack of rights.
    ReadOnlyRecordDetailScreen *screen = openProfile(QStringLiteral("/staff/clients/0"), Json{{"name", "Ana"}},
                                                     Json{{"proposals", {{"read", true}}}});
    // The cards may appear only when loading ends, so checking for their absence earlier would
    // prove nothing.
    QTRY_VERIFY(!screen->snapshot().waiting);
    QCOMPARE(screen->layout().kind, RecordDetailLayout::Kind::ClientProfile);
    QVERIFY(!screen->activity());
    QVERIFY(!screen->budgets());

    ReadOnlyRecordDetailScreen *withId = openProfile(QStringLiteral("/staff/prospects/5"),
                                                     Json{{"id", 5}, {"name", "Ana"}}, Json::object());
    QTRY_VERIFY(!withId->snapshot().waiting);
    // The activity card exists without any right. Whether it is visible is a separate question,
    // answered by its shown().
    QVERIFY(withId->activity());
    QVERIFY(!withId->budgets()); // no right to read budgets
    // The record has no profile fields, and a section with nothing in it is left out instead of
    // shown empty.
    QVERIFY(!withId->layout().section(QStringLiteral("Perfil")));
}

void RecordsContactsTest::activityGroups()
{
    // The answer is partly malformed on purpose: notes is a string, the last ticket is a number
    // and the booking has id 0. The card must keep the usable entries and not fail as a whole.
    serveContext(QStringLiteral("/staff/clients/7"), Json::parse(R"({
        "tasks": [{"id": 1, "title": "Llamar", "status": "in_progress", "due_at": "2026-12-20T10:00:00"}],
        "notes": "not a list",
        "tickets": [{"id": 1, "title": "A"}, {"id": 2, "title": "B"}, {"id": 3, "title": "C"}, {"id": 4, "title": "D"}, 5],
        "bookings": [{"id": 0, "guest_name": "Elena", "starts_at": "2026-03-10T09:30:00"}]})"));
    ReadOnlyRecordDetailScreen *screen =
        openProfile(QStringLiteral("/staff/clients/7"), Json{{"id", 7}, {"name", "Ana"}}, Json::object());
    // The card can still be null while the record loads, so the pointer is tested first in the
    // same condition.
    QTRY_VERIFY(screen->activity() && !screen->activity()->loading());
    EntityActivity *activity = screen->activity();
    QVERIFY(activity->shown());
    const QList<ActivityGroup> groups = activity->groups();
    // Tasks, tickets and bookings remain. The notes value is no list and gives no group.
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups[0].header, QStringLiteral("Tareas (1)"));
    QCOMPARE(groups[0].rows[0].text,
             QStringLiteral("Llamar · ") + UiText::value(QStringLiteral("status"), Json("in_progress")));
    // Five entries came, but the number 5 is not a ticket, so four count. Three are shown, which
    // leaves 4 - 3 = 1 for the "more" text.
    QCOMPARE(groups[1].header, QStringLiteral("Tickets (4)"));
    QCOMPARE(groups[1].rows.size(), 3);
    QCOMPARE(groups[1].more, QStringLiteral("+ 1 más"));
    QCOMPARE(groups[2].rows[0].text,
             QStringLiteral("Elena · ") + UiText::value(QStringLiteral("starts_at"), Json("2026-03-10T09:30:00")));
    // Id 0 names no stored record, so the row is shown but leads nowhere. openRow must respect
    // that as well, not just the flag.
    QVERIFY(!groups[2].rows[0].opens);

    activity->openRow(2, 0); // id 0: nothing
    // Depth 1 is the profile page itself, so no page was opened on top.
    QCOMPARE(m_app->navigator->depth(), 1);
}

void RecordsContactsTest::activityHiddenWithoutRightsAndActivity()
{
    // The failed load must still end the loading state. With no rights and no entries the card
    // then has nothing to offer and hides.
    m_fake.on("GET", QStringLiteral("/staff/clients/8/context"), FakeResponse::json(Json{{"message", "x"}}, 500));
    ReadOnlyRecordDetailScreen *screen =
        openProfile(QStringLiteral("/staff/clients/8"), Json{{"id", 8}, {"name", "Ana"}}, Json::object());
    QTRY_VERIFY(screen->activity() && !screen->activity()->loading());
    QVERIFY(!screen->activity()->shown());

    // The context path still answers with the error, since openProfile replaces only the record's
    // answer. The right to create notes is thus the one thing that makes the card visible now.
    ReadOnlyRecordDetailScreen *notes = openProfile(QStringLiteral("/staff/clients/8"), Json{{"id", 8}},
                                                    Json{{"notes", {{"create", true}}}});
    QTRY_VERIFY(notes->activity() && !notes->activity()->loading());
    QVERIFY(notes->activity()->shown());
    QVERIFY(notes->activity()->canCreateNote());
    // The rights are judged one by one: creating notes doesn't allow creating tasks.
    QVERIFY(!notes->activity()->canCreateTask());
    QVERIFY(!notes->activity()->hasActivity());
}

void RecordsContactsTest::offlineTaskStaysFirstAndInert()
{
    serveContext(QStringLiteral("/staff/prospects/3"),
                 Json::parse(R"({"tasks": [{"id": 9, "title": "Vieja", "status": "por_hacer"}]})"));
    ReadOnlyRecordDetailScreen *screen = openProfile(QStringLiteral("/staff/prospects/3"), Json{{"id", 3}},
                                                     Json{{"tasks", {{"create", true}}}});
    QTRY_VERIFY(screen->activity() && !screen->activity()->loading());
    EntityActivity *activity = screen->activity();
    activity->createTask();
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    // A prospect's profile fills only the prospect argument, so the new task can't be tied to a
    // client with the same number.
    QVERIFY(!m_askedClient);
    QVERIFY(m_askedProspect == std::optional<qint64>(3));
    Task pending;
    pending.title = QStringLiteral("Nueva");
    pending.priority = QStringLiteral("alta");
    // Having a local state marks the task as saved on this device but not yet in the CRM. It has
    // no id from the server.
    pending.localState = LocalMutationState{QDateTime::currentDateTime()};
    // Counted before the sheet closes, so the comparison below shows whether closing it caused
    // another load. A reload would be pointless, since the CRM doesn't know the task yet.
    const std::size_t loads = m_fake.requestsTo(QStringLiteral("/staff/prospects/3/context")).size();
    // The std::any must hold exactly a Task, as a std::any gives its content back only under its
    // exact type.
    m_app->sheets->close(m_standIn, std::any(pending));
    QTRY_VERIFY(!activity->tasks()->busy());
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/staff/prospects/3/context")).size(), loads);
    // A copy, so its first row can still be compared after the reload has rebuilt the groups.
    const ActivityGroup tasks = activity->groups().front();
    // One task from the CRM plus the pending one makes two.
    QCOMPARE(tasks.header, QStringLiteral("Tareas (2)"));
    // The status text says that the task waits for synchronisation, whatever status the task
    // itself carries.
    QCOMPARE(tasks.rows[0].text, QStringLiteral("Nueva · ") + UiText::value(QStringLiteral("status"),
                                                                             Json("Pendiente de sincronización")));
    QVERIFY(!tasks.rows[0].opens);
    QVERIFY(tasks.rows[1].opens);

    // Still first after a reload.
    syncWait(activity->reload());
    // The CRM's answer still lists only task 9, so the card has to keep the pending task itself
    // and put it in front again.
    QCOMPARE(activity->groups().front().rows[0].text, tasks.rows[0].text);
}

void RecordsContactsTest::onlineTaskReloads()
{
    // Starts with no activity, so what shows up later can come only from the creation.
    serveContext(QStringLiteral("/staff/clients/4"), Json::object());
    ReadOnlyRecordDetailScreen *screen = openProfile(QStringLiteral("/staff/clients/4"), Json{{"id", 4}},
                                                     Json{{"tasks", {{"create", true}}}});
    QTRY_VERIFY(screen->activity() && !screen->activity()->loading());
    EntityActivity *activity = screen->activity();
    QVERIFY(!activity->hasActivity());
    activity->createTask();
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    QVERIFY(m_askedClient == std::optional<qint64>(4));
    // Changed while the sheet is open: the card sees this list only if it loads again after the
    // sheet closes.
    serveContext(QStringLiteral("/staff/clients/4"),
                 Json::parse(R"({"tasks": [{"id": 12, "title": "Hecha", "status": "por_hacer"}]})"));
    Task saved;
    saved.id = 12;
    saved.title = QStringLiteral("Hecha");
    // This task has an id and no local state, so it counts as stored in the CRM and the card
    // fetches the list anew.
    m_app->sheets->close(m_standIn, std::any(saved));
    QTRY_VERIFY(!activity->tasks()->busy());
    QVERIFY(activity->hasActivity());
    // One row and not two: the saved task must not be added on top of the reloaded list that
    // already contains it.
    QCOMPARE(activity->groups().front().rows.size(), 1);
    QVERIFY(activity->groups().front().rows[0].opens);
}

void RecordsContactsTest::noteSheet()
{
    const ModalRequest request =
        EntityNoteSheet::request(m_app->context, session(), std::optional<qint64>(7), std::nullopt);
    auto shown = m_app->sheets->showForResult(request);
    static_cast<void>(shown);
    auto *sheet = qobject_cast<EntityNoteSheet *>(request.model);
    // The content is filled in and the title holds only blanks, so the title alone causes the
    // refusal, and nothing may be sent.
    sheet->titleField()->setText(QStringLiteral("   "));
    sheet->contentField()->setText(QStringLiteral("Algo"));
    syncWait(sheet->submit());
    QCOMPARE(sheet->errorText(), QStringLiteral("Indica un título y el contenido."));
    QVERIFY(m_fake.requestsTo(QStringLiteral("/staff/notes")).empty());

    m_fake.on("POST", QStringLiteral("/staff/notes"), FakeResponse::json(Json{{"message", "Sin permiso"}}, 403));
    sheet->titleField()->setText(QStringLiteral(" Visita "));
    syncWait(sheet->submit());
    QCOMPARE(m_app->sheets->depth(), 1);
    QVERIFY(!sheet->errorText().isEmpty());
    // Only the difference from the validation message is checked, so the error must come from the
    // refused request while its wording stays open.
    QVERIFY(sheet->errorText() != QStringLiteral("Indica un título y el contenido."));
    // The field keeps the blanks the user typed. Trimming happens for the request alone, as the
    // last checks show.
    QCOMPARE(sheet->titleField()->text(), QStringLiteral(" Visita "));

    // Takes the place of the 403 for the same path, so the same open sheet can now succeed on a
    // further attempt.
    m_fake.on("POST", QStringLiteral("/staff/notes"),
              FakeResponse::json(Json{{"data", {{"id", 30}, {"title", "Visita"}, {"content", "Algo"}}}}));
    syncWait(sheet->submit());
    QCOMPARE(m_app->sheets->depth(), 0);
    // The refused attempt went to the same path, so the last request is the one that closed the
    // sheet.
    const RecordedRequest post = m_fake.requestsTo(QStringLiteral("/staff/notes")).back();
    QVERIFY(post.json);
    QVERIFY(json::textOf(*post.json, "title") == QStringLiteral("Visita"));
    QVERIFY(json::integerOf(*post.json, "client_id") == 7);
}

// --- budgets card

void RecordsContactsTest::budgetTexts_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("colour");
    // Labels are found without regard to case, so "ACCEPTED" and "Rejected" are translated. A
    // status without a label of its own is shown as received, such as "aceptado" in lower case.
    QTest::newRow("ACCEPTED") << "ACCEPTED" << "Aceptado" << "#4ca878";
    QTest::newRow("aceptado") << "aceptado" << "aceptado" << "#4ca878";
    // Label and colour are decided separately: this status has no translation but still gets the
    // red of a refusal.
    QTest::newRow("cancelled as received") << "cancelled" << "cancelled" << "#b43831";
    QTest::newRow("rejected") << "Rejected" << "Rechazado" << "#b43831";
    QTest::newRow("draft") << "draft" << "Borrador" << "#c58b27";
    QTest::newRow("sent") << "sent" << "Enviado" << "#c58b27";
    // Two spellings lead to the same label, this one and PENDING_SYNC in the next row.
    QTest::newRow("pending") << "pendiente_sincronizacion" << "Pendiente de sincronización" << "#c58b27";
    QTest::newRow("pending_sync") << "PENDING_SYNC" << "Pendiente de sincronización" << "#c58b27";
    QTest::newRow("empty") << "" << "Sin estado" << "#c58b27";
}

void RecordsContactsTest::budgetTexts()
{
    QFETCH(QString, status);
    QFETCH(QString, label);
    QFETCH(QString, colour);
    QCOMPARE(profile_budget_texts::statusLabel(status), label);
    // The colour is asked for with the raw status, not with the label just compared.
    QCOMPARE(profile_budget_texts::statusColor(status).name(), colour);
}

void RecordsContactsTest::budgetsCard()
{
    Json items = Json::array();
    // Five budgets are one more than the card shows, and the empty currency makes the card choose
    // one itself.
    for (int id = 1; id <= 5; ++id)
        items.push_back(Json{{"id", id}, {"title", "P" + std::to_string(id)}, {"status", "sent"}, {"total", 12.5},
                             {"currency", ""}});
    m_fake.on("GET", QStringLiteral("/staff/commercial-documents"), FakeResponse::json(Json{{"data", items}}));
    auto *card = new EntityBudgets(m_app->context, session(Json{{"proposals", {{"read", true}}}}), 7,
                                   QStringLiteral("cliente"));
    // The card has no parent here, so this pointer deletes it at the end of the test, before
    // cleanup() drops the app context it was given.
    const std::unique_ptr<EntityBudgets> owner(card);
    QTRY_VERIFY(!card->loading());
    const RecordedRequest request = m_fake.requestsTo(QStringLiteral("/staff/commercial-documents")).front();
    // The word "cliente" decides which filter is used; the id alone doesn't say whether 7 is a
    // client or a prospect.
    QVERIFY(request.apiPath.contains(QStringLiteral("client_id=7")));
    QVERIFY(card->shown());
    QVERIFY(!card->canCreate());
    const QList<ProfileBudgetRow> rows = card->shownRows();
    // Four rows are shown, so 5 - 4 = 1 goes into the "more" text.
    QCOMPARE(rows.size(), 4);
    // The total 12.5 is written with two decimals, and the empty currency becomes EUR.
    QCOMPARE(rows[0].subtitle, QStringLiteral("Enviado · 12.50 EUR"));
    QCOMPARE(card->more(), QStringLiteral("+ 1 presupuestos más"));

    card->open(1);
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    QVERIFY(m_askedClient == std::optional<qint64>(2));
    m_app->sheets->dismiss();
    // open() goes on after the sheet has gone, so the test waits for it to finish before the card
    // is deleted.
    QTRY_VERIFY(!card->tasks()->busy());
}

void RecordsContactsTest::budgetsFailedLoad_data()
{
    QTest::addColumn<bool>("canWrite");
    QTest::newRow("read only: hidden") << false;
    QTest::newRow("write: empty card") << true;
}

void RecordsContactsTest::budgetsFailedLoad()
{
    QFETCH(bool, canWrite);
    m_fake.on("GET", QStringLiteral("/staff/commercial-documents"), FakeResponse::json(Json{{"message", "x"}}, 500));
    const Json rights = canWrite ? Json{{"proposals", {{"read", true}, {"write", true}}}}
                                 : Json{{"proposals", {{"read", true}}}};
    // The card gets the same failed answer in both rows, so the write right is what decides
    // between hiding and an empty card with an add button.
    EntityBudgets card(m_app->context, session(rights), 7, QStringLiteral("prospecto"));
    QTRY_VERIFY(!card.loading());
    QCOMPARE(card.shown(), canWrite);
    QCOMPARE(card.empty(), true);
    QCOMPARE(card.canCreate(), canWrite);
}

void RecordsContactsTest::budgetCreationPutsFirst()
{
    m_fake.on("GET", QStringLiteral("/staff/commercial-documents"),
              FakeResponse::json(Json{{"data", Json::array({Json{{"id", 1}, {"title", "Viejo"}}})}}));
    EntityBudgets card(m_app->context, session(Json{{"proposals", {{"read", true}, {"write", true}}}}), 4,
                       QStringLiteral("prospecto"));
    QTRY_VERIFY(!card.loading());
    const std::size_t loads = m_fake.requestsTo(QStringLiteral("/staff/commercial-documents")).size();
    card.create();
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    QVERIFY(m_askedProspect == std::optional<qint64>(4));
    // Id 0 together with a local state describes a budget that exists only on this device so far.
    Budget pending = Budget::fromJson(Json{{"id", 0}, {"title", "Nuevo"}, {"status", "pendiente_sincronizacion"}});
    pending.localState = LocalMutationState{QDateTime::currentDateTime()};
    m_app->sheets->close(m_standIn, std::any(pending));
    QTRY_VERIFY(!card.tasks()->busy());
    // The pending budget joins the loaded one without replacing it, and it takes the first place.
    QCOMPARE(card.budgets().size(), std::size_t(2));
    QCOMPARE(card.shownRows()[0].title, QStringLiteral("Nuevo"));
    QVERIFY(!card.shownRows()[0].opens);
    // Only the part before the first separator is compared, so the amount shown after it stays out
    // of this test.
    QCOMPARE(card.shownRows()[0].subtitle.section(QStringLiteral(" · "), 0, 0),
             QStringLiteral("Pendiente de sincronización"));
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/staff/commercial-documents")).size(), loads);
    // Row 0 is the pending budget. Opening it must do nothing, since there is no stored budget to
    // show.
    card.open(0);
    QCOMPARE(m_app->sheets->depth(), 0);

    // Without the budget editor built, the add button stays away.
    m_app->context.routes.budgetCreateSheet = {};
    // A new card is built after the route is emptied. It has the write right, so the missing route
    // alone takes the button away. The next init() sets the route again on a new context.
    EntityBudgets unbuilt(m_app->context, session(Json{{"proposals", {{"read", true}, {"write", true}}}}), 4,
                          QStringLiteral("prospecto"));
    QVERIFY(!unbuilt.canCreate());
    // The card is on the stack and has started a load, so the test lets that finish before the
    // card goes out of scope.
    QTRY_VERIFY(!unbuilt.loading());
}

// Supplies main(). The include after it brings in the moc output, which classes with Q_OBJECT need
// when they are declared in a .cpp; StandInSheet and the test class are both such classes.
QTEST_MAIN(RecordsContactsTest)
#include "records_contacts_test.moc"
