/*
 * Drives the module screens without a window, against a fake CRM that records what it is asked. A
 * test first builds a module description as JSON, registers the answers it wants on the fake, then
 * opens a list, a form or the section body and reads the resulting models and the recorded
 * requests. Answers have to be registered before the screen that asks for them is opened, because
 * a list loads without further prompting. The fake, the base URL and the app context are shared
 * members that are set up anew around a test run, so data rows do not see one another's requests.
 * Loads and saves are asynchronous: syncWait finishes a returned task, while the QTRY macros spin
 * the event loop until a state is reached.
 */
#include "core/network/crm_api.h"
#include "core/network/crm_api_exception.h"
#include "core/presentation/ui_text.h"
#include "features/modules/generic_module_form_screen.h"
#include "features/modules/generic_module_list_screen.h"
#include "features/modules/generic_module_repository.h"
#include "features/modules/generic_module_screen.h"
#include "features/modules/modules_routes.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// Lets Json be a test data column: rights_data() adds one and rights() fetches it back, which goes
// through Qt's metatype system.
Q_DECLARE_METATYPE(Json)

namespace {

// Both paths are made of the slug and operation ids that moduleJson() writes; change them together
// or the fake no longer recognises the requests.
const char listPath[] = "/staff/modules/visitas/list";
const char savePath[] = "/staff/modules/visitas/save";

/// The "visitas" module with a save operation of the given methods (none: no such operation).
Json moduleJson(const Json &saveMethods, const QString &saveOperation = QStringLiteral("save"))
{
    Json operations = Json::array({Json{{"id", "list"}, {"methods", Json::array({"GET"})}}});
    // Only a null leaves the operation out. An empty array would still add a "save" operation, one
    // without methods.
    if (!saveMethods.is_null())
        operations.push_back(Json{{"id", "save"}, {"methods", saveMethods}});
    Json status{{"key", "estado"}, {"label", "Estado"}, {"type", "select"}};
    status["options"] = Json::array({Json{{"value", "pendiente"}, {"label", "Pendiente"}},
                                     Json{{"value", "hecha"}, {"label", "Hecha"}}});
    // There are five columns so that a card has more to show than it displays: cardsAndSearch()
    // expects the title's column to be skipped and the next three shown, leaving "extra" out. The
    // list's column key is "status", while the form's select is "estado", so the two do not share
    // a value.
    Json module = Json::parse(R"({
        "slug":"visitas","title":"Visitas","screen_type":"list_v1",
        "ui":{"list":{"operation":"list","item_id":"id","title_field":"cliente",
                      "subtitle_fields":["direccion","ciudad"],"empty_label":"No hay visitas.",
                      "columns":[{"key":"cliente","label":"Cliente"},{"key":"motivo","label":"Motivo"},
                                 {"key":"importe","label":"Importe"},{"key":"status","label":"Estado"},
                                 {"key":"extra","label":"Extra"}]},
              "form":{"submit_label":"Guardar visita","fields":[
                      {"key":"cliente","label":"Cliente","required":true},
                      {"key":"importe","label":"Importe","type":"currency"}]}}})");
    module["operations"] = operations;
    // The name is set apart from the operations above, so a test can point the form at an
    // operation that does not exist, such as "otra".
    module["ui"]["form"]["save_operation"] = json::ss(saveOperation);
    // The select goes last, which fixes the field order as cliente 0, importe 1, estado 2. Tests
    // reach fields by these positions.
    module["ui"]["form"]["fields"].push_back(status);
    return module;
}

StaffMobileModule module(const Json &saveMethods = Json::array({"PUT", "POST"}),
                         const QString &saveOperation = QStringLiteral("save"))
{
    return StaffMobileModule::fromJson(moduleJson(saveMethods, saveOperation));
}

/// A form-only module whose fields are `fields`.
StaffMobileModule formModule(const Json &fields, const Json &methods = Json::array({"POST"}))
{
    // There is no "list" under "ui", which is what makes the section body show a form for this
    // module.
    Json object = Json::parse(R"({"slug":"solicitudes","title":"Solicitud","screen_type":"form_v1",
                                  "ui":{"form":{"save_operation":"enviar"}}})");
    object["operations"] = Json::array({Json{{"id", "enviar"}, {"methods", methods}}});
    object["ui"]["form"]["fields"] = fields;
    return StaffMobileModule::fromJson(object);
}

// The rows differ on purpose. Row 1 has an empty ciudad and a status code, row 2 has an amount to
// round and no subtitle values, and row 3 holds "ABC" in capitals inside motivo. Row 4 has no
// cliente, and its "abc" sits under a key that is no column.
const char rows[] = R"({"items":[
    {"id":1,"cliente":"Ferretería López","direccion":"Calle Mayor 12","ciudad":"","motivo":"Revisión",
     "importe":120.0,"status":"pending","extra":"x"},
    {"id":2,"cliente":"xabcx","motivo":"Catálogo","importe":5.256},
    {"id":3,"cliente":"Panadería","motivo":"Entrega xABCx","importe":7},
    {"id":4,"titulo":"solo abc aquí"}
]})";

} // namespace

/// The module screens: display values, the repository's requests, the list's rights, cards and
/// search, the form's controls, validation and values, saving, and the section body.
class ModulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test, and routes CrmApi through the fake transport; without it
    // the repository's requests would not reach m_fake.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void displayValue_data();
    void displayValue();
    void listReadsItemsElseData_data();
    void listReadsItemsElseData();
    void listWithoutGetAsksNothing();
    void saveReadsItemElseDataAndNeedsAMethod();
    void serverPiecesStayOneSegment();
    void rights_data();
    void rights();
    void cardsAndSearch();
    void failedLoadAndReloadKeepRows();
    void validationAndValues_data();
    void validationAndValues();
    void selectValueNoOptionHas();
    void untouchedEditSendsTheRecordsOwnValues();
    void pushedFormSavesAndListReloads();
    void failedSaveKeepsTheForm();
    void sectionBodyPicksItsView();
    void formInPlaceEmptiesAndKeepsItsDescription();

private:
    SessionData session() const;
    SectionContext section(SectionLink *link) const;
    GenericModuleListScreen *openList(const StaffMobileModule &shown);
    GenericModuleFormScreen *openForm(const StaffMobileModule &shown, std::optional<Json> record = std::nullopt);
    // Call it before opening the list. A later call replaces the answer for the next load, which
    // is how the failed load recovers.
    void serveRows(const char *answer = rows) { m_fake.on("GET", listPath, FakeResponse::raw(200, "application/json", answer)); }

    FakeCrm m_fake;
    QString m_base;
    // Not reset between tests, so that init() gives a new base path for each run: "/t1", then
    // "/t2" and so on.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
};

// QtTest calls this before each test function and again before each data row. The base has to be
// known before session() is called, since that copies it into the CRM address.
void ModulesTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
}

void ModulesTest::cleanup()
{
    // Runs after failed tests too, where a QCOMPARE has returned early, so the context is torn
    // down here and not at the end of each test.
    m_app.reset();
}

SessionData ModulesTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

// The context carries the link as a plain pointer, so the caller's link has to outlive the screen
// built from it.
SectionContext ModulesTest::section(SectionLink *link) const
{
    SectionContext context;
    context.session = session();
    context.key = QStringLiteral("module:visitas");
    context.screen = QStringLiteral("GenericModuleScreen");
    context.link = link;
    return context;
}

// The list becomes the only page, at depth 1. Tests finish with one screen before they open the
// next, because replaceAll() drops the pages that were there.
GenericModuleListScreen *ModulesTest::openList(const StaffMobileModule &shown)
{
    auto *list = new GenericModuleListScreen(m_app->context, session(), shown);
    m_app->navigator->replaceAll({QUrl(QStringLiteral("qrc:/stand-in/list.qml")), list});
    return list;
}

GenericModuleFormScreen *ModulesTest::openForm(const StaffMobileModule &shown, std::optional<Json> record)
{
    auto *form = new GenericModuleFormScreen(m_app->context, session(), shown, std::move(record),
                                             GenericModuleFormScreen::Placement::pushed);
    // A bare QObject stands in for the list below the form, giving the pushed form a page to
    // return to when a save succeeds.
    m_app->navigator->replaceAll({QUrl(QStringLiteral("qrc:/stand-in/list.qml")), new QObject});
    m_app->navigator->open({GenericModuleFormScreen::pageSource(), form});
    return form;
}

void ModulesTest::displayValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole real") << "5.0" << "x" << "5";
    QTest::newRow("real with two decimals") << "5.25" << "x" << "5.25";
    QTest::newRow("real rounded") << "5.256" << "x" << "5.26";
    QTest::newRow("real with one decimal") << "12.5" << "x" << "12.50";
    QTest::newRow("real with an exponent") << "1e3" << "x" << "1000";
    QTest::newRow("integer") << "5" << "x" << "5";
    QTest::newRow("text of a real") << "\"5.0\"" << "x" << "5.0";
    QTest::newRow("boolean") << "true" << "x" << "Sí";
    QTest::newRow("null") << "null" << "x" << "";
    // Here the key decides as well as the value: "status" translates the code. The expected text
    // comes from UiText, so a change of wording there does not break this row.
    QTest::newRow("status code") << "\"pending\"" << "status" << UiText::status(QStringLiteral("pending"));
    QTest::newRow("date") << "\"2026-12-21\"" << "visit_date" << UiText::dateTime(QStringLiteral("2026-12-21"));
}

void ModulesTest::displayValue()
{
    QFETCH(QString, value);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    QCOMPARE(generic_module::displayValue(*json::parse(value), key), shown);
}

void ModulesTest::listReadsItemsElseData_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("count");
    // The 2, the "x" and the null are dropped. The two equal objects both stay, as nothing removes
    // duplicates, so the count is 2.
    QTest::newRow("items, objects only") << R"({"items":[{"id":1},2,"x",{"id":1},null]})" << 2;
    // A null "items" counts as absent, so "data" is read instead.
    QTest::newRow("null items, data") << R"({"items":null,"data":[{"a":1}]})" << 1;
    QTest::newRow("data object holding items") << R"({"data":{"items":[{"a":1},{"a":2},{"a":3}]}})" << 3;
    // A present "items" of the wrong type does not fall back: the one record under "data" is
    // ignored and the count is 0.
    QTest::newRow("items not a list") << R"({"items":{"a":1},"data":[{"a":1}]})" << 0;
    // An answer without records is an empty list, not a failure.
    QTest::newRow("nothing") << R"({"message":"ok"})" << 0;
}

void ModulesTest::listReadsItemsElseData()
{
    QFETCH(QString, answer);
    QFETCH(int, count);
    m_fake.on("GET", listPath, FakeResponse::raw(200, "application/json", answer.toUtf8()));
    const std::vector<Json> records = syncWait(GenericModuleRepository().list(session(), module()));
    QCOMPARE(int(records.size()), count);
    // One request also shows that an odd answer does not cause a second try.
    QCOMPARE(m_fake.requestsTo(QString::fromLatin1(listPath)).size(), std::size_t(1));
}

void ModulesTest::listWithoutGetAsksNothing()
{
    Json object = moduleJson(Json::array({"POST"}));
    // Operation 0 is "list". With POST as its only method it cannot be read, and the list is
    // expected to settle in its empty state instead of showing an error.
    object["operations"][0]["methods"] = Json::array({"POST"});
    GenericModuleListScreen *list = openList(StaffMobileModule::fromJson(object));
    QTRY_VERIFY(list->empty());
    QCOMPARE(list->emptyLabel(), QStringLiteral("No hay visitas."));
    QVERIFY(m_fake.requests().empty());
}

void ModulesTest::saveReadsItemElseDataAndNeedsAMethod()
{
    // The record is read from what the call gives: the "data" object when there is one, else
    // the whole answer; in it "item", else "data".
    m_fake.on("POST", savePath,
              {FakeResponse::json(Json::parse(R"({"item":{"id":9},"data":[1]})")),
               FakeResponse::json(Json::parse(R"({"item":null,"data":{"item":null,"data":{"id":3}}})")),
               FakeResponse::json(Json::parse(R"({"item":{"id":9},"data":{"id":1}})")),
               FakeResponse::json(Json::parse(R"({"data":[{"id":3}]})"))});
    const GenericModuleRepository repository;
    // First answer: "data" is an array, not an object, so the whole answer is used and its "item"
    // gives id 9.
    QVERIFY(syncWait(repository.save(session(), module(), Json{{"a", 1}}, QString())) ==
            Json::parse(R"({"id":9})"));
    // Second answer: "data" is an object and is unwrapped. Inside it "item" is null, so the inner
    // "data" gives id 3.
    QVERIFY(syncWait(repository.save(session(), module(), Json{{"a", 1}}, QString())) ==
            Json::parse(R"({"id":3})"));
    // Third answer: unwrapping leaves {"id":1}, which has neither "item" nor "data", so the result
    // is an empty object and the outer id 9 is not used. In the fourth, "data" is an array in the
    // whole answer, and an array is no record, so it is empty again.
    QVERIFY(syncWait(repository.save(session(), module(), Json{{"a", 1}}, QString())) == Json::object());
    QVERIFY(syncWait(repository.save(session(), module(), Json{{"a", 1}}, QString())) == Json::object());
    // The body given to save() goes out with a client_operation_id that the caller did not supply.
    const RecordedRequest sent = m_fake.requestsTo(QString::fromLatin1(savePath)).front();
    QCOMPARE(json::integerOf(*sent.json, "a"), 1);
    QVERIFY(!json::textOf(*sent.json, "client_operation_id").isEmpty());

    // A save operation the module does not have: no request at all.
    m_fake.reset();
    // The failure comes from the description alone, before anything is sent. The reset above
    // clears the four earlier saves, so that the check for no requests at the end means something.
    const auto failure = failureOf<CrmApiException>(repository.save(
        session(), module(Json::array({"POST"}), QStringLiteral("otra")), Json::object(), QString()));
    QVERIFY(failure);
    QCOMPARE(failure->kind(), CrmApiErrorKind::invalidResponse);
    QCOMPARE(failure->message(), QStringLiteral("El módulo móvil no tiene un contrato válido para esta acción."));
    QVERIFY(m_fake.requests().empty());
}

// Slug and operation id come from the server and go into the path, so they must be
// percent-encoded. Unencoded, the "/" would add a segment, the "?" would start a query and the "#"
// would cut off the rest as a fragment.
void ModulesTest::serverPiecesStayOneSegment()
{
    Json object = moduleJson(Json::array({"POST"}));
    object["slug"] = "a/b?c";
    // The operation's id and the name the list refers to must change together, or the list finds
    // no operation and asks nothing.
    object["operations"][0]["id"] = "li/st#1";
    object["ui"]["list"]["operation"] = "li/st#1";
    // Answers whatever path arrives, so that a wrongly encoded target still gets as far as the
    // comparison below, which then prints it.
    m_fake.otherwise([](const RecordedRequest &) { return FakeResponse::json(Json{{"items", Json::array()}}); });
    syncWait(GenericModuleRepository().list(session(), StaffMobileModule::fromJson(object)));
    QCOMPARE(m_fake.requests().size(), std::size_t(1));
    const QByteArray target = m_fake.requests().front().target;
    QVERIFY2(target.endsWith("/staff/modules/a%2Fb%3Fc/li%2Fst%231"), target.constData());
}

void ModulesTest::rights_data()
{
    QTest::addColumn<Json>("methods");
    QTest::addColumn<QString>("saveOperation");
    QTest::addColumn<bool>("canCreate");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QByteArray>("editMethod");
    // POST wins for an edit even though PUT comes first in the array.
    QTest::newRow("PUT and POST") << Json::array({"PUT", "POST"}) << "save" << true << true << QByteArray("POST");
    // Method names are matched regardless of case and sent in capitals. Without POST nothing can
    // be created, but rows still open for editing.
    QTest::newRow("PUT only") << Json::array({"put"}) << "save" << false << true << QByteArray("PUT");
    // GET in a save operation is passed over; PATCH is what remains for the edit.
    QTest::newRow("PATCH and GET") << Json::array({"GET", "PATCH"}) << "save" << false << true << QByteArray("PATCH");
    // "guardar" names no operation, so neither creating nor opening is allowed, although "save"
    // does offer POST.
    QTest::newRow("unknown save operation") << Json::array({"POST"}) << "guardar" << false << false << QByteArray();
}

void ModulesTest::rights()
{
    QFETCH(Json, methods);
    QFETCH(QString, saveOperation);
    QFETCH(bool, canCreate);
    QFETCH(bool, opens);
    QFETCH(QByteArray, editMethod);
    serveRows();
    GenericModuleListScreen *list = openList(module(methods, saveOperation));
    QTRY_VERIFY(list->snapshot().showsContent());
    QCOMPARE(list->canCreate(), canCreate);
    // The label is the form's submit label and is there even when creating is not allowed.
    QCOMPARE(list->createLabel(), QStringLiteral("Guardar visita"));
    QCOMPARE(list->cards()->data(list->cards()->index(0), GenericModuleCardListModel::OpensRole).toBool(), opens);

    // Depth is compared before and after because create() and openAt() report nothing: without the
    // right they simply push no page.
    const int depth = m_app->navigator->depth();
    list->create();
    QCOMPARE(m_app->navigator->depth(), depth + (canCreate ? 1 : 0));
    if (canCreate)
        m_app->navigator->back();
    // The back() above returned the navigator to the starting depth, so both actions are measured
    // from the same point.
    list->openAt(0);
    QCOMPARE(m_app->navigator->depth(), depth + (opens ? 1 : 0));
    if (!opens)
        return;
    // The edit goes out with the save method, the record's id first.
    auto *form = qobject_cast<GenericModuleFormScreen *>(m_app->navigator->topModel());
    QVERIFY(form);
    // Only the expected method gets this answer. The form passes validation because row 1 fills
    // the required cliente.
    m_fake.on(editMethod, savePath, FakeResponse::json(Json{{"data", {{"id", 1}}}}));
    syncWait(form->save());
    const std::vector<RecordedRequest> sent = m_fake.operationsTo(QString::fromLatin1(savePath));
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(sent.front().method, editMethod);
    // This works because Json keeps insertion order; with sorted keys "cliente" would come before
    // "id".
    QCOMPARE(json::qs(sent.front().json->begin().key()), QStringLiteral("id"));
}

void ModulesTest::cardsAndSearch()
{
    serveRows();
    GenericModuleListScreen *list = openList(module());
    QTRY_VERIFY(list->snapshot().showsContent());
    // Counted after the first load, as the baseline for showing that searching asks for nothing
    // more.
    const std::size_t loaded = m_fake.requestsTo(QString::fromLatin1(listPath)).size();
    GenericModuleCardListModel *cards = list->cards();
    QCOMPARE(cards->rowCount(), 4);
    const auto data = [cards](int row, GenericModuleCardListModel::Role role) {
        return cards->data(cards->index(row), role);
    };
    QCOMPARE(data(0, GenericModuleCardListModel::TitleRole).toString(), QStringLiteral("Ferretería López"));
    // The empty subtitle value is dropped; the title's column is skipped in the details.
    QCOMPARE(data(0, GenericModuleCardListModel::SubtitleRole).toString(), QStringLiteral("Calle Mayor 12"));
    // Exactly three details are expected. Row 1 also has extra "x", but that column comes after
    // the limit is reached.
    QCOMPARE(data(0, GenericModuleCardListModel::DetailsRole).toStringList(),
             (QStringList{UiText::labelFor(QStringLiteral("motivo"), QStringLiteral("Motivo")) + QStringLiteral(": Revisión"),
                          UiText::labelFor(QStringLiteral("importe"), QStringLiteral("Importe")) + QStringLiteral(": 120"),
                          UiText::labelFor(QStringLiteral("status"), QStringLiteral("Estado")) + QStringLiteral(": ") +
                              UiText::status(QStringLiteral("pending"))}));
    // Row 2 has neither direccion nor ciudad, which gives an empty subtitle.
    QCOMPARE(data(1, GenericModuleCardListModel::SubtitleRole).toString(), QString());
    QVERIFY(data(1, GenericModuleCardListModel::DetailsRole).toStringList().contains(
        UiText::labelFor(QStringLiteral("importe"), QStringLiteral("Importe")) + QStringLiteral(": 5.26")));
    QCOMPARE(data(3, GenericModuleCardListModel::TitleRole).toString(), QStringLiteral("Registro"));

    // Only the columns are searched: "titulo" is no column, so row 4 stays out.
    list->setSearchText(QStringLiteral("  ABC "));
    // The query is trimmed and compared without case, anywhere in the value: row 2 matches in
    // cliente and row 3 in motivo.
    QCOMPARE(cards->rowCount(), 2);
    QCOMPARE(data(0, GenericModuleCardListModel::TitleRole).toString(), QStringLiteral("xabcx"));
    QCOMPARE(data(1, GenericModuleCardListModel::TitleRole).toString(), QStringLiteral("Panadería"));
    // The search text itself keeps its spaces and capitals, so that the box does not change under
    // the user's typing.
    QCOMPARE(list->searchText(), QStringLiteral("  ABC "));
    list->setSearchText(QStringLiteral("nada de esto"));
    QVERIFY(list->empty());
    QCOMPARE(list->emptyLabel(), QStringLiteral("No hay visitas."));
    // The search filters the rows at hand: it asks the server nothing.
    QTRY_VERIFY(!list->tasks()->busy() && !list->snapshot().waiting);
    QCOMPARE(m_fake.requestsTo(QString::fromLatin1(listPath)).size(), loaded);

    // A list without a title field titles every card "Registro".
    Json object = moduleJson(Json::array({"POST"}));
    // The column "cliente" is still there, but it is not used as a substitute for the missing
    // title field.
    object["ui"]["list"].erase("title_field");
    GenericModuleListScreen *untitled = openList(StaffMobileModule::fromJson(object));
    QTRY_VERIFY(untitled->snapshot().showsContent());
    QCOMPARE(untitled->cards()->data(untitled->cards()->index(0), GenericModuleCardListModel::TitleRole).toString(),
             QStringLiteral("Registro"));
}

void ModulesTest::failedLoadAndReloadKeepRows()
{
    m_fake.on("GET", listPath, FakeResponse::json({{"message", "Error interno"}}, 500));
    GenericModuleListScreen *list = openList(module());
    // Waits for the load to end, not for the error, so that a different outcome fails at the next
    // line at once and not by timeout.
    QTRY_VERIFY(!list->snapshot().waiting);
    QVERIFY(list->snapshot().showsError());
    QCOMPARE(GenericModuleListScreen::labels().failure, QStringLiteral("No se pudieron cargar los registros."));

    serveRows();
    list->retry();
    QTRY_VERIFY(list->snapshot().showsContent());
    // Leaves rows 2 and 3 in view, the two cards expected to remain during the reload.
    list->setSearchText(QStringLiteral("abc"));
    // The body is held back for 80 ms after the headers, long enough to look at the list while the
    // reload is still running.
    m_fake.on("GET", listPath,
              FakeResponse::raw(200, "application/json", R"({"items":[{"cliente":"abc nuevo"}]})").afterHeaders(80ms));
    auto pull = list->refresher()->refresh();
    // The rows shown stay while the reload waits, and so does the query.
    QVERIFY(list->snapshot().waiting && list->snapshot().showsContent());
    QCOMPARE(list->cards()->rowCount(), 2);
    syncWait(std::move(pull));
    // The new answer has one row and the kept query is applied to it: "abc nuevo" matches "abc".
    QCOMPARE(list->cards()->rowCount(), 1);
    QCOMPARE(list->searchText(), QStringLiteral("abc"));
}

// Where an error is expected the "sent" column stays empty and is not compared.
void ModulesTest::validationAndValues_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("sent"); // JSON text of the value sent
    const QString invalid = QStringLiteral("Introduce un número válido");
    // A decimal comma is accepted and becomes a JSON number, not text.
    QTest::newRow("currency with a comma") << "currency" << false << "12,5" << "" << "12.5";
    QTest::newRow("whole number goes as a real") << "number" << false << " 12 " << "" << "12.0";
    // A dot and a comma together are refused, not guessed at as thousands and decimals.
    QTest::newRow("grouped thousands") << "currency" << false << "1.234,5" << invalid << "";
    // JSON has no notation for infinity or NaN, so neither may get past validation as a number.
    QTest::newRow("inf") << "number" << false << "inf" << invalid << "";
    QTest::newRow("nan") << "number" << false << "nan" << invalid << "";
    // Beyond the range of a double, whose largest value is about 1.8e308.
    QTest::newRow("exponent overflow") << "number" << false << "1e999" << invalid << "";
    // A double could hold this approximately, but its twenty digits exceed the 64-bit integer
    // range and it is refused.
    QTest::newRow("too large") << "number" << false << "99999999999999999999" << invalid << "";
    // An optional number left blank is sent as an empty string, neither null nor left out.
    QTest::newRow("empty optional number") << "number" << false << "  " << "" << "\"\"";
    // The missing value is reported before the number format, and the message uses the label in
    // lower case.
    QTest::newRow("empty required number") << "number" << true << "" << "Completa importe" << "";
    QTest::newRow("required text") << "text" << true << "   " << "Completa importe" << "";
    QTest::newRow("text trimmed") << "text" << false << "  hola " << "" << "\"hola\"";
    // The expected text is dumped JSON, so the line break appears there as an escaped \n.
    QTest::newRow("multiline") << "multiline" << false << "a\nb" << "" << "\"a\\nb\"";
    // Types are matched with case: "Number" is not "number", so the field is plain text and "inf"
    // is acceptable.
    QTest::newRow("unknown type is text") << "Number" << false << "inf" << "" << "\"inf\"";
}

void ModulesTest::validationAndValues()
{
    QFETCH(QString, type);
    QFETCH(bool, required);
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(QString, sent);
    const Json fields = Json::array({Json{{"key", "importe"}, {"label", "Importe"}, {"type", json::ss(type)},
                                          {"required", required}}});
    GenericModuleFormScreen *form = openForm(formModule(fields));
    GenericModuleField *field = form->fields().front();
    QVERIFY(field->textField());
    field->textField()->edit(typed);
    QCOMPARE(form->validate(), error.isEmpty());
    QCOMPARE(field->textField()->errorText(), error);
    // Values are read only after a successful validation, the same order a save follows.
    if (error.isEmpty())
        QCOMPARE(json::dump(form->values().at("importe")), sent);
}

void ModulesTest::selectValueNoOptionHas()
{
    const auto fields = [](bool required) {
        return Json::array(
            {Json{{"key", "acepto"}, {"label", "Acepto"}, {"type", "checkbox"}, {"required", required}},
             Json{{"key", "estado"}, {"label", "Estado"}, {"type", "select"}, {"required", required},
                  {"options", Json::array({Json{{"value", "a"}, {"label", "A"}}, Json{{"value", "5"}, {"label", "Cinco"}}})}}});
    };
    const Json record = Json::parse(R"({"acepto":"1","estado":"raro"})");
    // The text "1" ticks the checkbox and goes out as a real true. "raro" matches no option, so
    // the drop-down shows nothing, yet an optional field sends it back unchanged, so that an edit
    // does not wipe a value the description does not know.
    GenericModuleFormScreen *optional = openForm(formModule(fields(false)), record);
    GenericModuleField *check = optional->fields()[0];
    GenericModuleField *select = optional->fields()[1];
    QVERIFY(check->checked());
    QCOMPARE(select->dropDown()->currentIndex(), -1);
    QCOMPARE(select->dropDown()->displayText(), QString());
    QVERIFY(optional->validate());
    QVERIFY(optional->values() == Json::parse(R"({"acepto":true,"estado":"raro"})"));
    // A number under a select is kept in its text form; choosing an entry stores its value.
    select->dropDown()->choose(1);
    // What is stored is the option's value "5", not its label "Cinco".
    QVERIFY(optional->values().at("estado") == "5");

    GenericModuleFormScreen *required = openForm(formModule(fields(true)), Json::parse(R"({"estado":"raro"})"));
    QVERIFY(!required->fields()[0]->checked());
    // With required set, the unknown "raro" counts as no choice, and a checkbox has to be ticked,
    // not merely present.
    QVERIFY(!required->validate());
    QCOMPARE(required->fields()[0]->checkError(), QStringLiteral("Marca acepto"));
    QCOMPARE(required->fields()[1]->dropDown()->errorText(), QStringLiteral("Completa estado"));
    required->fields()[0]->setChecked(true);
    required->fields()[1]->dropDown()->choose(0);
    QVERIFY(required->validate());

    // Creating: nothing stored, sent as null.
    GenericModuleFormScreen *fresh = openForm(formModule(fields(false)));
    // An unticked box is false, whereas a select without a choice is null.
    QVERIFY(fresh->values() == Json::parse(R"({"acepto":false,"estado":null})"));
}

void ModulesTest::untouchedEditSendsTheRecordsOwnValues()
{
    Json object = moduleJson(Json::array({"PUT", "POST"}));
    // The record's identifier sits under another key than "id", so the form must follow item_id
    // and not assume a name.
    object["ui"]["list"]["item_id"] = "codigo";
    object["ui"]["form"]["fields"] = Json::parse(R"([
        {"key":"visit_date","label":"Fecha"},{"key":"status","label":"Estado"},
        {"key":"activo","label":"Activo"},{"key":"horas","label":"Horas","type":"number"},
        {"key":"notas","label":"Notas","type":"multiline"},{"key":"nuevo","label":"Nuevo","type":"number"}])");
    const StaffMobileModule shown = StaffMobileModule::fromJson(object);
    const Json record = Json::parse(R"({"otro":1,"horas":5.0,"codigo":"V-7","visit_date":"2026-12-21",
                                        "status":"pending","activo":true,"notas":"  línea  "})");
    GenericModuleFormScreen *form = openForm(shown, record);
    // The subtitle tells the edit case apart; a form without a record asks for data to create one.
    QCOMPARE(form->subtitle(), QStringLiteral("Actualiza la información del registro."));
    // The editors start from the raw text, not the display text.
    QCOMPARE(form->fields()[0]->textField()->text(), QStringLiteral("2026-12-21"));
    QCOMPARE(form->fields()[1]->textField()->text(), QStringLiteral("pending"));
    QCOMPARE(form->fields()[3]->textField()->text(), QStringLiteral("5.0"));
    QVERIFY(form->validate());
    const Json values = form->values();
    // The id leads, followed by the fields in the description's order, not the record's, and
    // "otro" is dropped as it is no field. Untouched editors give back the record's own value:
    // activo stays a boolean, horas stays 5.0 and notas keeps its outer spaces. "nuevo" is not in
    // the record and goes out as an empty string.
    QCOMPARE(json::dump(values), QStringLiteral(R"({"codigo":"V-7","visit_date":"2026-12-21","status":"pending",)"
                                                R"("activo":true,"horas":5.0,"notas":"  línea  ","nuevo":""})"));

    // An edited editor sends what it holds now.
    form->fields()[2]->textField()->edit(QStringLiteral(" no "));
    // Editing gives up the original type: the boolean becomes the trimmed text "no".
    QVERIFY(form->values().at("activo") == "no");

    // No id under item_id: none is sent.
    GenericModuleFormScreen *withoutId = openForm(shown, Json::parse(R"({"id":4,"codigo":null})"));
    // A null under item_id counts as no identifier, and the record's "id" of 4 is not taken in its
    // place.
    QVERIFY(!withoutId->values().contains("codigo"));
    QVERIFY(!withoutId->values().contains("id"));
}

void ModulesTest::pushedFormSavesAndListReloads()
{
    serveRows();
    GenericModuleListScreen *list = openList(module());
    QTRY_VERIFY(list->snapshot().showsContent());
    // The baseline for the reload expected once the form has saved.
    const std::size_t loaded = m_fake.requestsTo(QString::fromLatin1(listPath)).size();
    list->create();
    auto *form = qobject_cast<GenericModuleFormScreen *>(m_app->navigator->topModel());
    QVERIFY(form);
    QCOMPARE(form->subtitle(), QStringLiteral("Completa los datos para crear un registro."));
    QVERIFY(form->pushed());

    // Required fields first: nothing is sent.
    syncWait(form->save());
    QVERIFY(m_fake.requestsTo(QString::fromLatin1(savePath)).empty());
    QCOMPARE(form->fields()[0]->textField()->errorText(), QStringLiteral("Completa cliente"));

    form->fields()[0]->textField()->edit(QStringLiteral("Nuevo cliente"));
    // The estado select is left alone on purpose; it is not required and should go out as null.
    form->fields()[1]->textField()->edit(QStringLiteral("12,5"));
    // The delayed body keeps the save under way long enough to see the disabled editors and to try
    // a second submit.
    m_fake.on("POST", savePath, FakeResponse::json(Json{{"data", {{"id", 9}}}}).afterHeaders(50ms));
    form->submit();
    QVERIFY(form->saving());
    QVERIFY(!form->fields()[0]->textField()->enabled());
    form->submit(); // refused while one runs
    // Only a successful save closes the pushed form, leaving the list as the single page.
    QTRY_COMPARE(m_app->navigator->depth(), 1);
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Guardado en el CRM."));
    const std::vector<RecordedRequest> sent = m_fake.operationsTo(QString::fromLatin1(savePath));
    // One save although submit() was called twice, so a double tap does not create two records.
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(sent.front().method, QByteArray("POST"));
    QVERIFY(!sent.front().json->contains("id"));
    QVERIFY(sent.front().json->at("importe") == 12.5);
    QVERIFY(sent.front().json->at("estado").is_null());
    // The list asks for its rows again once the form saved.
    QTRY_VERIFY(m_fake.requestsTo(QString::fromLatin1(listPath)).size() > loaded);
    // Lets the reload finish before cleanup() destroys the list it reports to.
    QTRY_VERIFY(!list->snapshot().waiting);
}

void ModulesTest::failedSaveKeepsTheForm()
{
    GenericModuleFormScreen *form = openForm(module());
    // Fills the one required field; otherwise validation would stop the save before the server
    // could refuse it.
    form->fields()[0]->textField()->edit(QStringLiteral("Cliente"));
    m_fake.on("POST", savePath, FakeResponse::json({{"message", "El cliente ya existe."}}, 422));
    syncWait(form->save());
    // The server's own message is shown to the user, not a general one.
    QCOMPARE(m_app->messenger->text(), QStringLiteral("El cliente ya existe."));
    QCOMPARE(m_app->navigator->topModel(), static_cast<QObject *>(form));
    QVERIFY(!form->saving());
    // After a failure the editors work again and keep their text, so the user can correct it and
    // retry.
    QVERIFY(form->fields()[0]->textField()->enabled());
    QCOMPARE(form->fields()[0]->textField()->text(), QStringLiteral("Cliente"));

    // A form whose save operation gives no method says so, and stays.
    m_app->messenger->clearSnackBars();
    GenericModuleFormScreen *broken = openForm(module(Json::array({"POST"}), QStringLiteral("otra")));
    // The required field is filled here too, so the message comes from the missing operation and
    // not from validation.
    broken->fields()[0]->textField()->edit(QStringLiteral("Cliente"));
    syncWait(broken->save());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("El módulo móvil no tiene un contrato válido para esta acción."));
    QCOMPARE(m_app->navigator->topModel(), static_cast<QObject *>(broken));
}

void ModulesTest::sectionBodyPicksItsView()
{
    installModulesRoutes(m_app->context);
    // The factory is looked up by the screen name that a section carries, which has to match the
    // one section() sets.
    const SectionScreenFactory *factory = m_app->context.routes.sectionScreen(QStringLiteral("GenericModuleScreen"));
    QVERIFY(factory);
    serveRows();

    // A "form_v1" module that also describes a list opens as the list.
    Json both = moduleJson(Json::array({"POST"}));
    both["screen_type"] = "form_v1";
    // Declared before the screen, so it is destroyed after it; the screen depends on the link for
    // its description.
    SectionLink link(SectionLink::Arguments{}, StaffMobileModule::fromJson(both), nullptr);
    const NavigatorPage page = (*factory)(section(&link));
    QCOMPARE(page.source, GenericModuleScreen::pageSource());
    // No navigator holds this page, so the test takes ownership of the model the factory created.
    std::unique_ptr<GenericModuleScreen> screen(qobject_cast<GenericModuleScreen *>(page.model));
    QVERIFY(screen);
    QCOMPARE(screen->view(), QStringLiteral("list"));
    QVERIFY(screen->listScreen() && !screen->formScreen());
    QTRY_VERIFY(screen->listScreen()->snapshot().showsContent());
    QVERIFY(screen->listScreen()->canCreate());
    const std::size_t loaded = m_fake.requestsTo(QString::fromLatin1(listPath)).size();

    // A new description reaches the list's rights without a reload.
    link.setModule(module(Json::array({"PUT"})));
    QCOMPARE(screen->view(), QStringLiteral("list"));
    // PUT alone allows editing but not creating, as in rights(), so the change is visible without
    // looking at the rows.
    QVERIFY(!screen->listScreen()->canCreate());
    QTRY_VERIFY(!screen->listScreen()->tasks()->busy() && !screen->listScreen()->snapshot().waiting);
    QCOMPARE(m_fake.requestsTo(QString::fromLatin1(listPath)).size(), loaded);

    Json neither = moduleJson(Json::array({"POST"}));
    // Without "ui" there is neither a list nor a form to show, whatever screen_type says.
    neither.erase("ui");
    link.setModule(StaffMobileModule::fromJson(neither));
    QCOMPARE(screen->view(), QStringLiteral("none"));
    QCOMPARE(screen->unavailableText(), QStringLiteral("Este módulo no tiene una vista móvil disponible."));

    link.setModule(formModule(Json::parse(R"([{"key":"nombre","label":"Nombre"}])")));
    QCOMPARE(screen->view(), QStringLiteral("form"));
    // Inside a section the form is in place and not pushed: there is no page to close after a
    // save.
    QVERIFY(screen->formScreen() && !screen->formScreen()->pushed());
}

void ModulesTest::formInPlaceEmptiesAndKeepsItsDescription()
{
    const StaffMobileModule first = formModule(Json::parse(R"([{"key":"nombre","label":"Nombre"},
                                                               {"key":"urgente","label":"Urgente","type":"checkbox"}])"));
    SectionLink link(SectionLink::Arguments{}, first, nullptr);
    // Built directly, without the factory. The link comes first here as well, so that it outlives
    // the screen.
    GenericModuleScreen screen(m_app->context, section(&link));
    GenericModuleFormScreen *form = screen.formScreen();
    QVERIFY(form);
    form->fields()[0]->textField()->edit(QStringLiteral("Tóner"));
    form->fields()[1]->setChecked(true);

    // A reloaded description with other fields does not reach the open form.
    const StaffMobileModule second = formModule(Json::parse(R"([{"key":"cantidad","label":"Cantidad","type":"number"}])"));
    link.setModule(second);
    // The same form object stays, because swapping it would lose what the user has typed. The
    // newer description is held back until the save.
    QCOMPARE(screen.formScreen(), form);
    QCOMPARE(form->fields()[0]->textField()->text(), QStringLiteral("Tóner"));

    m_fake.on("POST", "/staff/modules/solicitudes/enviar", FakeResponse::json(Json{{"data", {{"id", 1}}}}));
    syncWait(form->save());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Guardado en el CRM."));
    const RecordedRequest sent = m_fake.requestsTo(QStringLiteral("/staff/modules/solicitudes/enviar")).front();
    QCOMPARE(json::textOf(*sent.json, "nombre"), QStringLiteral("Tóner"));
    QVERIFY(sent.json->at("urgente") == true);
    // The save still follows the description the form was opened with, so the newer field is
    // absent.
    QVERIFY(!sent.json->contains("cantidad"));
    // After the save the form starts again, now with the newer description.
    QVERIFY(screen.formScreen() != form);
    // The old form is replaced, so from here on "form" must not be used. The retry allows for a
    // moment without any form.
    QTRY_VERIFY(screen.formScreen());
    QCOMPARE(screen.formScreen()->fields().size(), qsizetype(1));
    QCOMPARE(screen.formScreen()->fields()[0]->key(), QStringLiteral("cantidad"));

    // Without a newer description the same form stays, emptied.
    GenericModuleFormScreen *again = screen.formScreen();
    again->fields()[0]->textField()->edit(QStringLiteral("3"));
    syncWait(again->save());
    // Rebuilding is tied to a changed description; otherwise the object stays and only its editors
    // are cleared.
    QCOMPARE(screen.formScreen(), again);
    QCOMPARE(again->fields()[0]->textField()->text(), QString());
    // Counts both saves of this test: the one under the first description and the one under the
    // second.
    QCOMPARE(m_fake.operationsTo(QStringLiteral("/staff/modules/solicitudes/enviar")).size(), std::size_t(2));
}

// Runs with a core application and no GUI, which is enough as only the models are exercised and
// page sources are just compared or passed on. The moc include below is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(ModulesTest)
#include "modules_test.moc"
