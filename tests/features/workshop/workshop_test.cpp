/*
 * Checks the workshop's repository, board, reception form and order screen by the requests they
 * send and the values they expose, with no window. Each test registers answers on a fake CRM,
 * opens a screen through openBoard(), openReception() or openOrder(), acts on the model, and then
 * counts or compares the recorded requests. The fake server is shared by all tests, so each one
 * gets its own base path and requestsTo() filters by it. Changes on the order screen are tasks
 * that pause on a sheet or dialog: a test starts the task, answers the sheet, and only then waits
 * for the task to end.
 */
#include "core/network/crm_api.h"
#include "features/workshop/workshop_order_screen.h"
#include "features/workshop/workshop_order_sheets.h"
#include "features/workshop/workshop_reception_screen.h"
#include "features/workshop/workshop_repository.h"
#include "features/workshop/workshop_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QPointer>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// Lets Json be a column type in the data tables, since QTest keeps each cell by its meta type.
Q_DECLARE_METATYPE(Json)

namespace {

// The prefix that path() puts before an operation's name. It contains the module key "taller", so
// the open helpers must use that same key.
const QString base = QStringLiteral("/staff/modules/taller/");

QString path(const char *action)
{
    return base + QString::fromLatin1(action);
}

/// A workshop module allowing `operations` ("order:GET" …); every operation when empty.
StaffMobileModule moduleWith(QStringList operations = {})
{
    // An empty list stands for full permission here, so a module with no operations at all cannot
    // be built through this helper.
    if (operations.isEmpty())
        operations = {QStringLiteral("dashboard:GET"),       QStringLiteral("order:GET"),
                      QStringLiteral("reception_options:GET"), QStringLiteral("create_reception:POST"),
                      QStringLiteral("update_status:POST"),  QStringLiteral("update_planning:POST"),
                      QStringLiteral("add_note:POST"),       QStringLiteral("update_part_supply:POST")};
    Json list = Json::array();
    // Each entry is split at the colon: "order:GET" becomes the id "order" with the method list
    // ["GET"]. The method is part of the permission, which gating() relies on.
    for (const QString &operation : operations)
        list.push_back(Json{{"id", json::ss(operation.section(QLatin1Char(':'), 0, 0))},
                            {"methods", Json::array({json::ss(operation.section(QLatin1Char(':'), 1))})}});
    return StaffMobileModule::fromJson(
        Json{{"slug", "taller"}, {"title", "Taller"}, {"screen_type", "workshop_v1"}, {"operations", list}});
}

// The answer carries deliberate irregularities: vehicle 12 has its client_id as the text "1" and
// no model, one priority has an empty value, and the type "revision" has no label.
Json receptionOptions()
{
    return json::parse(std::string_view(R"({"data":{
        "clients":[{"id":1,"name":"Ana Ruiz"},{"id":2,"name":"Talleres Sol"}],
        "vehicles":[{"id":10,"client_id":1,"plate":"1234ABC","brand":"Seat","model":"León"},
                    {"id":11,"client_id":2,"plate":"5678DEF","brand":"Ford","model":"Focus"},
                    {"id":12,"client_id":"1","plate":"9012GHI","brand":"Kia"}],
        "priorities":[{"value":"baja","label":"Baja"},{"value":"media","label":"Media"},{"value":""}],
        "order_types":[{"value":"reparacion","label":"Reparación"},{"value":"revision"}]}})"))
        .value();
}

/// An order answer: `order` merged over a plain order in repair.
Json orderAnswer(const Json &order = Json::object(), const Json &extra = Json::object())
{
    Json data = json::parse(std::string_view(R"({
        "order":{"id":7,"plate":"1234ABC","client_name":"Ana Ruiz","vehicle_label":"Seat León","status":"en_reparacion",
                 "priority":"alta","updated_at":"2026-03-07 10:00:00","assigned_user_id":3},
        "parts":[{"id":31,"part_name":"Filtro","quantity":2,"supply_status":"pedido"}],
        "assigned_users":[{"id":3,"name":"Luis"},{"id":4}],
        "allowed_statuses":[{"value":"en_reparacion","label":"En reparación"},{"value":"listo","label":"Listo"}],
        "supply_statuses":[{"value":"pedido","label":"Pedido"},{"value":"recibido","label":"Recibido"}]})"))
                    .value();
    // A null in `order` means "remove this field", so {"updated_at", nullptr} gives an order
    // without that key. Any other value replaces or adds the field. A test therefore cannot use
    // this helper to send a literal null.
    for (const auto &[key, value] : order.items()) {
        if (value.is_null())
            data["order"].erase(key);
        else
            data["order"][key] = value;
    }
    // `extra` works one level higher and replaces whole sections: passing "parts" discards the
    // default part, and nothing is merged.
    for (const auto &[key, value] : extra.items())
        data[key] = value;
    return Json{{"data", data}};
}

/// A body without the operation id the API client adds.
Json sent(const RecordedRequest &request)
{
    // A request without a JSON body counts as an empty object, so the comparison in the test fails
    // normally and no absent value is read.
    Json body = request.json.value_or(Json::object());
    body.erase("client_operation_id");
    return body;
}

} // namespace

/// The workshop against the fake CRM: the board's queries, scopes, search, reading and gating;
/// the reception form; the order screen's reading and its four changes.
class WorkshopTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before any screen exists, and routes the API client through the fake transport
    // for the whole class.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void dashboardQuery_data();
    void dashboardQuery();
    void callAnswerShapes();
    void scopeAndSearch();
    void boardReading();
    void boardKeepsDataWhileReloading();
    void gating_data();
    void gating();
    void orderWithoutId();

    void receptionChecks();
    void receptionVehiclesFollowTheClient();
    void receptionBody_data();
    void receptionBody();
    void receptionDoublePressAndSuccess();
    void receptionFailureKeepsTheForm();

    void finalStatus_data();
    void finalStatus();
    void statusButtonNeedsStatuses_data();
    void statusButtonNeedsStatuses();
    void orderReading();
    void statusChange();
    void planning_data();
    void planning();
    void note();
    void partSupply();
    void changeFailures_data();
    void changeFailures();
    void changeWhileAnotherRuns();

private:
    SessionData session() const;
    // The module is what the section link reports as permitted. Passing nullopt builds a link with
    // no module at all, which is a different case from a module that lacks an operation.
    WorkshopTab *openBoard(std::optional<StaffMobileModule> module = moduleWith());
    WorkshopReceptionScreen *openReception();
    WorkshopOrderScreen *openOrder(const Json &answer, std::optional<StaffMobileModule> module = moduleWith());
    /// Only this test's requests: those of earlier tests may still arrive.
    std::vector<RecordedRequest> requestsTo(const QString &apiPath) const
    {
        // The trailing slash is needed: without it the prefix "/t1" would also match requests made
        // under "/t10". The query is cut off before comparing, so "order?id=5" counts as a request
        // to "order".
        const QByteArray prefix = QUrl(m_base).path().toUtf8() + '/';
        std::vector<RecordedRequest> mine;
        for (const RecordedRequest &request : m_fake.requests())
            if (request.target.startsWith(prefix) && request.apiPath.section(QLatin1Char('?'), 0, 0) == apiPath)
                mine.push_back(request);
        return mine;
    }
    // Converted to int so that QCOMPARE can set it against plain number literals, as both sides
    // must have the same type.
    int count(const QString &apiPath) const { return int(requestsTo(apiPath).size()); }
    // Gives null when nothing is open or when the model on top is of another type, so a QVERIFY on
    // the result checks both at once.
    template <typename T> T *top(ModalHost *host) const { return qobject_cast<T *>(host->topModel()); }

    FakeCrm m_fake;
    QString m_base;
    // Goes up with every test and every data row, which makes each base path unique for the life
    // of the shared server.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // The board holds a bare pointer to this link, so it has to stay alive as long as the app
    // context does.
    std::unique_ptr<SectionLink> m_link;
};

void WorkshopTest::init()
{
    // The handlers of the previous test go first, then the fake is limited to the new base. The
    // third test, for example, works under "/t3".
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    // The screens under test are pushed over a page of their opener.
    m_app->navigator->replaceAll({QUrl(QStringLiteral("qrc:/opener.qml")), new QObject});
}

void WorkshopTest::cleanup()
{
    // Sheets and dialogs are closed while the app context still exists, because a change may be
    // paused on one of them. The link goes last, after the context whose board points to it.
    m_app->sheets->closeAll();
    m_app->dialogs->closeAll();
    m_app.reset();
    m_link.reset();
}

SessionData WorkshopTest::session() const
{
    // The address carries the counter from init(), and that is how a request can be traced back to
    // the test that made it.
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

// The board replaces the opener and becomes the bottom page, so orders and receptions are pushed
// over it and going back returns to it. The dashboard answer must be registered before the call,
// as this helper registers none.
WorkshopTab *WorkshopTest::openBoard(std::optional<StaffMobileModule> module)
{
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("moduleKey"), QStringLiteral("taller")}},
                                           std::move(module), nullptr);
    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("module:taller");
    section.screen = QStringLiteral("WorkshopTab");
    section.link = m_link.get();
    auto *tab = new WorkshopTab(m_app->context, section);
    m_app->navigator->replaceAll({WorkshopTab::pageSource(), tab});
    // A board that does not settle within five seconds only produces a warning. The test goes on,
    // and its own checks then report what is wrong.
    if (!QTest::qWaitFor([tab] { return !tab->snapshot().waiting; }, 5000))
        qWarning("board did not load");
    return tab;
}

// Registers the options itself, pushes the form over the current page and returns once loading has
// ended. The POST answer is left to each test.
WorkshopReceptionScreen *WorkshopTest::openReception()
{
    m_fake.on("GET", path("reception_options"), FakeResponse::json(receptionOptions()));
    auto *screen = new WorkshopReceptionScreen(m_app->context, session(), QStringLiteral("taller"));
    m_app->navigator->open({WorkshopReceptionScreen::pageSource(), screen});
    if (!QTest::qWaitFor([screen] { return !screen->snapshot().waiting; }, 5000))
        qWarning("options did not load");
    return screen;
}

// The screen is always opened with id 7, whatever id the answer carries. partSupply() uses that
// difference to see which of the two ids is sent.
WorkshopOrderScreen *WorkshopTest::openOrder(const Json &answer, std::optional<StaffMobileModule> module)
{
    m_fake.on("GET", path("order"), FakeResponse::json(answer));
    auto *screen = new WorkshopOrderScreen(m_app->context, session(), QStringLiteral("taller"), 7, std::move(module));
    m_app->navigator->open({WorkshopOrderScreen::pageSource(), screen});
    if (!QTest::qWaitFor([screen] { return !screen->snapshot().waiting; }, 5000))
        qWarning("order did not load");
    return screen;
}

// --- board

void WorkshopTest::dashboardQuery_data()
{
    // The rows fix how the address is built. The search is trimmed, and left out when nothing
    // remains; a blank inside it becomes "+" and other special characters are percent-encoded. A
    // slash in the module key becomes %2F, so the key stays one path segment.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("expected");
    QTest::newRow("scope only") << "taller" << "" << "/staff/modules/taller/dashboard?scope=overdue";
    QTest::newRow("blanks only") << "taller" << "   " << "/staff/modules/taller/dashboard?scope=overdue";
    QTest::newRow("blank and accent") << "taller" << " seat león "
                                      << "/staff/modules/taller/dashboard?scope=overdue&q=seat+le%C3%B3n";
    QTest::newRow("ampersand and equals") << "taller" << "a&b=c"
                                          << "/staff/modules/taller/dashboard?scope=overdue&q=a%26b%3Dc";
    QTest::newRow("key with slash") << "tall/er" << "" << "/staff/modules/tall%2Fer/dashboard?scope=overdue";
}

void WorkshopTest::dashboardQuery()
{
    QFETCH(QString, key);
    QFETCH(QString, search);
    QFETCH(QString, expected);
    // One catch-all answer is used because the path itself varies with the key, as in the
    // "tall/er" row.
    m_fake.otherwise([](const RecordedRequest &) { return FakeResponse::json({{"data", Json::object()}}); });
    (void)syncWait(WorkshopRepository().dashboard(session(), key, search, QStringLiteral("overdue")));
    QCOMPARE(m_fake.requests().back().apiPath, expected);
    // The options without a search send no query at all.
    (void)syncWait(WorkshopRepository().receptionOptions(session(), key, search));
    // Checks both directions in one comparison: "   " must give no question mark, and " seat león
    // " must give one.
    QCOMPARE(m_fake.requests().back().apiPath.contains(QLatin1Char('?')), !search.trimmed().isEmpty());
}

void WorkshopTest::callAnswerShapes()
{
    // The usual envelope: an object under "data" is unwrapped, and the caller receives only its
    // content.
    m_fake.on("GET", path("order"), FakeResponse::json({{"data", {{"order", {{"id", 1}}}}}}));
    QVERIFY(syncWait(WorkshopRepository().order(session(), QStringLiteral("taller"), 1)) ==
            Json({{"order", {{"id", 1}}}}));
    // Without an object under "data" the whole answer comes back.
    m_fake.on("GET", path("order"), FakeResponse::json({{"data", Json::array({1})}, {"items", 2}}));
    QVERIFY(syncWait(WorkshopRepository().order(session(), QStringLiteral("taller"), 1)) ==
            Json({{"data", Json::array({1})}, {"items", 2}}));
}

void WorkshopTest::scopeAndSearch()
{
    m_fake.on("GET", path("dashboard"), FakeResponse::json({{"data", Json::object()}}));
    WorkshopTab *tab = openBoard();
    // Takes everything after the first question mark of this test's latest dashboard request, so
    // the order of the parameters is checked too.
    const auto last = [this] { return requestsTo(path("dashboard")).back().apiPath.section(QLatin1Char('?'), 1); };
    QCOMPARE(count(path("dashboard")), 1);
    QCOMPARE(last(), QStringLiteral("scope=active"));

    tab->changeScope(QStringLiteral("active")); // the chip already chosen
    tab->submitSearch(QStringLiteral("   "));   // blanks while the search is empty
    // Nothing is expected to be sent, so there is no event to wait for. The short pause gives an
    // unwanted request time to arrive before the count is read.
    QTest::qWait(50);
    QCOMPARE(count(path("dashboard")), 1);

    tab->changeScope(QStringLiteral("overdue"));
    QTRY_COMPARE(count(path("dashboard")), 2);
    QCOMPARE(last(), QStringLiteral("scope=overdue"));
    // The search is trimmed before it is sent and joins the scope already chosen; neither replaces
    // the other.
    tab->submitSearch(QStringLiteral(" 1234 "));
    QTRY_COMPARE(count(path("dashboard")), 3);
    QCOMPARE(last(), QStringLiteral("scope=overdue&q=1234"));
    tab->submitSearch(QStringLiteral("1234")); // the same search once trimmed
    // The fourth request belongs to this scope change, and it still carries the search "1234" from
    // before. The repeated search just above adds none.
    tab->changeScope(QStringLiteral("due_today"));
    QTRY_COMPARE(count(path("dashboard")), 4);
    QCOMPARE(last(), QStringLiteral("scope=due_today&q=1234"));
    // Clearing the search counts as a change and reloads. The parameter then disappears from the
    // query altogether and is not sent empty.
    tab->submitSearch(QString());
    QTRY_COMPARE(count(path("dashboard")), 5);
    QCOMPARE(last(), QStringLiteral("scope=due_today"));
    QCOMPARE(tab->scope(), QStringLiteral("due_today"));
}

void WorkshopTest::boardReading()
{
    // "data" that is no object: the answer is read whole, and has neither counters nor items.
    m_fake.on("GET", path("dashboard"), FakeResponse::json({{"data", Json::array({1, 2})}}));
    WorkshopTab *tab = openBoard();
    QVERIFY(tab->snapshot().showsContent());
    QVERIFY(tab->empty());
    // The six counters exist whether or not the answer has any, and each missing one reads as "0".
    for (const QVariant &counter : tab->counters())
        QCOMPARE(counter.value<WorkshopCounter>().value, QStringLiteral("0"));
    QCOMPARE(tab->counters().size(), 6);

    // The values are mixed on purpose: a decimal, a text, a null and absent counters, then a row
    // that is not an object and rows with missing or odd fields. The texts checked below show how
    // each one is read.
    m_fake.on("GET", path("dashboard"), FakeResponse::raw(200, "application/json", R"({"data":{
        "counters":{"active":3.0,"waiting_parts":"2","overdue":null},
        "items":[{"id":5,"plate":"1234ABC","client_name":"Ana","status_label":"En taller","vehicle_label":"  ",
                  "promised_delivery_at":"2026-03-09 18:00","priority_label":"Alta","pending_parts_count":"2"},
                 "not a row",
                 {"client_name":"Sol","pending_parts_count":0},
                 {"plate":"9Z","pending_parts_count":2.5}]}})"));
    // Waits for the reload itself, so the checks that follow cannot see the values of the first
    // load.
    syncWait(tab->reload());
    const QVariantList counters = tab->counters();
    // The number keeps its decimal form, so 3.0 is shown as "3.0" and not as "3". Null and absent
    // counters both fall back to "0".
    QCOMPARE(counters[0].value<WorkshopCounter>().value, QStringLiteral("3.0"));
    QCOMPARE(counters[1].value<WorkshopCounter>().value, QStringLiteral("2"));
    QCOMPARE(counters[2].value<WorkshopCounter>().value, QStringLiteral("0"));
    QCOMPARE(counters[5].value<WorkshopCounter>().value, QStringLiteral("0"));
    QCOMPARE(counters[4].value<WorkshopCounter>().label, QStringLiteral("Sin asignar"));
    // Four entries came in and three rows result: the text "not a row" is skipped, and the rows
    // after it move up by one.
    QCOMPARE(tab->orders()->rowCount(), 3);
    const WorkshopOrderRow &first = tab->orders()->rowAt(0);
    QCOMPARE(first.title, QStringLiteral("1234ABC · Ana"));
    // The vehicle label is only blanks, so it is left out of the subtitle together with its
    // separator.
    QCOMPARE(first.subtitle, QStringLiteral("En taller · 2026-03-09 18:00"));
    QCOMPARE(first.priorityLabel, QStringLiteral("Alta"));
    QCOMPARE(first.pendingParts, QStringLiteral("2 piezas"));
    // Without a plate the title falls back to "Vehículo". Parts are mentioned only for a positive
    // whole count: the text "2" gives "2 piezas", while 0 and 2.5 give nothing.
    QCOMPARE(tab->orders()->rowAt(1).title, QStringLiteral("Vehículo · Sol"));
    QCOMPARE(tab->orders()->rowAt(1).pendingParts, QString());
    QCOMPARE(tab->orders()->rowAt(2).pendingParts, QString());
    QVERIFY(!tab->empty());
}

void WorkshopTest::boardKeepsDataWhileReloading()
{
    m_fake.on("GET", path("dashboard"), FakeResponse::json({{"data", {{"items", Json::array({{{"id", 1}}})}}}}));
    WorkshopTab *tab = openBoard();
    QCOMPARE(tab->orders()->rowCount(), 1);
    // The answer is held back for 300 ms so that the state during the reload can be seen before
    // the failure arrives.
    m_fake.on("GET", path("dashboard"), FakeResponse::json({{"message", "boom"}}, 500).afterHeaders(300ms));
    tab->retry();
    // Checked straight after retry(): the board is waiting and still shows its content. Once the
    // 500 arrives, the snapshot has to report the error.
    QVERIFY(tab->snapshot().waiting);
    QVERIFY(tab->snapshot().showsContent());
    QTRY_VERIFY(!tab->snapshot().waiting);
    QVERIFY(tab->snapshot().showsError());
}

void WorkshopTest::gating_data()
{
    // The last two rows list the right operation with the wrong method, "create_reception:GET" and
    // "order:POST". A matching id alone must not be enough to grant it.
    QTest::addColumn<bool>("withModule");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<bool>("reception");
    QTest::addColumn<bool>("opens");
    QTest::newRow("every operation") << true << QStringList() << true << true;
    QTest::newRow("no module") << false << QStringList() << false << false;
    QTest::newRow("no create_reception")
        << true << QStringList{QStringLiteral("order:GET"), QStringLiteral("create_reception:GET")} << false << true;
    QTest::newRow("no order GET")
        << true << QStringList{QStringLiteral("create_reception:POST"), QStringLiteral("order:POST")} << true << false;
}

void WorkshopTest::gating()
{
    QFETCH(bool, withModule);
    QFETCH(QStringList, operations);
    QFETCH(bool, reception);
    QFETCH(bool, opens);
    m_fake.on("GET", path("dashboard"), FakeResponse::json({{"data", {{"items", Json::array({{{"id", 5}}})}}}}));
    m_fake.on("GET", path("order"), FakeResponse::json(orderAnswer()));
    m_fake.on("GET", path("reception_options"), FakeResponse::json(receptionOptions()));
    // An empty operation list becomes the full module inside moduleWith(), so "no module" needs
    // its own column and passes nullopt.
    WorkshopTab *tab =
        openBoard(withModule ? std::optional<StaffMobileModule>(moduleWith(operations)) : std::nullopt);
    QCOMPARE(tab->canCreateReception(), reception);
    QCOMPARE(tab->canOpenOrders(), opens);

    // The method is called even when orders may not be opened, so the refusal is checked in the
    // model itself and not only in the flag a page would read.
    tab->openOrderAt(0);
    QCOMPARE(qobject_cast<WorkshopOrderScreen *>(m_app->navigator->topModel()) != nullptr, opens);
    if (opens) {
        QTRY_COMPARE(count(path("order")), 1);
        // The id of the row, 5, is what is asked for, although the order in the answer has id 7.
        QCOMPARE(requestsTo(path("order")).front().apiPath, base + QStringLiteral("order?id=5"));
        m_app->navigator->back();
        QTRY_COMPARE(count(path("dashboard")), 2); // the board reloads once the order closes
    }
    tab->newReception();
    QCOMPARE(qobject_cast<WorkshopReceptionScreen *>(m_app->navigator->topModel()) != nullptr, reception);
    if (reception) {
        // The count so far depends on the row, since the board has already reloaded once if an
        // order was opened. The check is therefore relative to it.
        const int before = count(path("dashboard"));
        m_app->navigator->back();
        QTRY_COMPARE(count(path("dashboard")), before + 1);
    }
}

void WorkshopTest::orderWithoutId()
{
    // The id "x" is not a number. The row still opens, and the order is requested with id 0.
    m_fake.on("GET", path("dashboard"),
              FakeResponse::json({{"data", {{"items", Json::array({{{"id", "x"}, {"plate", "1"}}})}}}}));
    m_fake.on("GET", path("order"), FakeResponse::json(orderAnswer()));
    WorkshopTab *tab = openBoard();
    tab->openOrderAt(0);
    QTRY_COMPARE(count(path("order")), 1);
    QCOMPARE(requestsTo(path("order")).front().apiPath, base + QStringLiteral("order?id=0"));
}

// --- reception

void WorkshopTest::receptionChecks()
{
    WorkshopReceptionScreen *screen = openReception();
    QVERIFY(screen->snapshot().showsContent());
    QCOMPARE(screen->client()->errorText(), QString()); // nothing is checked before the press
    // save() is awaited directly, so every error is in place when it returns. All the missing
    // fields are marked in one go, while the mileage is optional and gets no error.
    syncWait(screen->save());
    QCOMPARE(screen->client()->errorText(), QStringLiteral("Selecciona un cliente"));
    QCOMPARE(screen->plate()->errorText(), QStringLiteral("Indica la matrícula"));
    QCOMPARE(screen->reason()->errorText(), QStringLiteral("Indica el motivo de avería"));
    QCOMPARE(screen->surname()->errorText(), QStringLiteral("Necesario para el seguimiento público"));
    QCOMPARE(screen->mileage()->errorText(), QString());
    QCOMPARE(count(path("create_reception")), 0);

    // Blanks do not count as a plate. The reason now has a text, so the second save removes its
    // error while the plate keeps its own, and nothing is sent.
    screen->plate()->setText(QStringLiteral("  "));
    screen->reason()->setText(QStringLiteral("Ruido"));
    syncWait(screen->save());
    QCOMPARE(screen->plate()->errorText(), QStringLiteral("Indica la matrícula"));
    QCOMPARE(screen->reason()->errorText(), QString());
    QCOMPARE(count(path("create_reception")), 0);
}

void WorkshopTest::receptionVehiclesFollowTheClient()
{
    WorkshopReceptionScreen *screen = openReception();
    // Rebuilds the list of labels at each call, so the same helper shows the options before and
    // after the client changes.
    const auto labels = [screen] {
        QStringList list;
        for (const ChoiceOption &option : screen->vehicle()->options())
            list << option.label;
        return list;
    };
    // With no client chosen, all vehicles are offered after the entry for a new one. A missing
    // model leaves the blank before it in place, hence "Kia " with a space at the end.
    QCOMPARE(labels(), (QStringList{QStringLiteral("Vehículo nuevo"), QStringLiteral("1234ABC · Seat León"),
                                    QStringLiteral("5678DEF · Ford Focus"), QStringLiteral("9012GHI · Kia ")}));
    QCOMPARE(screen->priority()->options().size(), 2); // the option without a value is dropped
    // The argument is a position in the list, not an id: position 0 is client 1. Vehicle 12 stays
    // on offer although its client_id is the text "1".
    screen->chooseClient(0);
    QVERIFY(screen->clientId() == std::optional<qint64>(1));
    QCOMPARE(labels(), (QStringList{QStringLiteral("Vehículo nuevo"), QStringLiteral("1234ABC · Seat León"),
                                    QStringLiteral("9012GHI · Kia ")}));
    // Position 0 is the entry for a new vehicle, so position 1 is the first existing one, with id
    // 10. Choosing it hides the fields for a new vehicle.
    screen->vehicle()->choose(1);
    QVERIFY(screen->vehicleId() == std::optional<qint64>(10));
    QVERIFY(!screen->showsNewVehicle());

    // Vehicle 10 belongs to the other client, so the choice is dropped and the form returns to a
    // new vehicle. Keeping it would pair client 2 with a vehicle of client 1.
    screen->chooseClient(1);
    QVERIFY(!screen->vehicleId());
    QCOMPARE(screen->vehicle()->value(), QString());
    QVERIFY(screen->showsNewVehicle());
    QCOMPARE(labels(), (QStringList{QStringLiteral("Vehículo nuevo"), QStringLiteral("5678DEF · Ford Focus")}));

    // An existing vehicle: the hidden fields are not checked and still sent as they stand.
    screen->vehicle()->choose(1);
    screen->brand()->setText(QStringLiteral(" Ford "));
    screen->reason()->setText(QStringLiteral("Frenos"));
    screen->surname()->setText(QStringLiteral("Sol"));
    m_fake.on("POST", path("create_reception"), FakeResponse::json({{"data", {{"id", 99}}}}));
    syncWait(screen->save());
    QCOMPARE(count(path("create_reception")), 1);
    const Json body = sent(requestsTo(path("create_reception")).front());
    // Position 1 now means vehicle 11, because the list holds only client 2's vehicles. The brand
    // is sent trimmed and the empty mileage as 0.
    QVERIFY(body["vehicle_id"] == Json(11));
    QVERIFY(body["plate"] == Json(""));
    QVERIFY(body["brand"] == Json("Ford"));
    QVERIFY(body["model"] == Json(""));
    QVERIFY(body["mileage"] == Json(0));
}

void WorkshopTest::receptionBody_data()
{
    QTest::addColumn<QString>("mileage");
    QTest::addColumn<QString>("delivery");
    QTest::addColumn<Json>("expected");
    // Builds the expected body with its keys in the order in which they must be sent. There is no
    // vehicle_id key, because these rows describe a new vehicle.
    const auto body = [](int mileage, const char *delivery) {
        return Json{{"client_id", 2},           {"plate", "7777XYZ"},        {"brand", "Opel"},
                    {"model", "Corsa"},         {"mileage", mileage},        {"breakdown_reason", "No arranca"},
                    {"security_lastname", "Sol"}, {"priority", "baja"},       {"order_type", "reparacion"},
                    {"promised_delivery_at", delivery}};
    };
    // The mileage is trimmed and read as a whole number, so " 15000 " gives 15000, while "12a" and
    // an empty text give 0. The delivery is only trimmed: "mañana" goes out as typed.
    QTest::newRow("kilometres") << " 15000 " << " 2026-03-09 18:00 " << body(15000, "2026-03-09 18:00");
    QTest::newRow("letters in kilometres") << "12a" << "" << body(0, "");
    QTest::newRow("no kilometres") << "" << "mañana" << body(0, "mañana");
}

void WorkshopTest::receptionBody()
{
    QFETCH(QString, mileage);
    QFETCH(QString, delivery);
    QFETCH(Json, expected);
    WorkshopReceptionScreen *screen = openReception();
    // Position 1 is client 2, and priority position 0 below is "baja". The order type is not
    // touched, yet the body expects "reparacion", the first type on offer.
    screen->chooseClient(1);
    screen->plate()->setText(QStringLiteral(" 7777XYZ "));
    screen->brand()->setText(QStringLiteral("Opel"));
    screen->vehicleModel()->setText(QStringLiteral("Corsa "));
    screen->mileage()->setText(mileage);
    screen->reason()->setText(QStringLiteral(" No arranca"));
    screen->surname()->setText(QStringLiteral("Sol"));
    screen->priority()->choose(0);
    screen->delivery()->setText(delivery);
    m_fake.on("POST", path("create_reception"), FakeResponse::json({{"data", {{"id", 99}}}}));
    syncWait(screen->save());
    QCOMPARE(count(path("create_reception")), 1);
    const Json body = sent(requestsTo(path("create_reception")).front());
    // On failure the message prints the body that was sent, which a bare comparison of two Json
    // values would not show.
    QVERIFY2(body == expected, qPrintable(json::dump(body)));
    QVERIFY(body.dump() == expected.dump()); // key order included
}

void WorkshopTest::receptionDoublePressAndSuccess()
{
    // The screen is destroyed once the reception is saved. QPointer turns null at that moment, so
    // the test can wait for it without using a dangling pointer.
    QPointer<WorkshopReceptionScreen> screen = openReception();
    screen->chooseClient(0);
    screen->plate()->setText(QStringLiteral("1"));
    screen->reason()->setText(QStringLiteral("r"));
    screen->surname()->setText(QStringLiteral("s"));
    // The delay keeps the first save running while the second press arrives. With an immediate
    // answer the two might not overlap.
    m_fake.on("POST", path("create_reception"), FakeResponse::json({{"data", {{"id", 99}}}}).afterHeaders(300ms));
    screen->submit();
    QVERIFY(screen->saving());
    // This press must be ignored while saving() is true; the count of one request below confirms
    // it.
    screen->submit();
    QTRY_VERIFY(!screen);
    QCOMPARE(count(path("create_reception")), 1);
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Recepción creada en el CRM."));
    // Only the opener is left, so the form closed itself after the success.
    QCOMPARE(m_app->navigator->depth(), 1);
}

void WorkshopTest::receptionFailureKeepsTheForm()
{
    WorkshopReceptionScreen *screen = openReception();
    screen->chooseClient(0);
    // Client 1's list is the new entry, vehicle 10 and vehicle 12, so position 2 is vehicle 12.
    screen->vehicle()->choose(2);
    screen->reason()->setText(QStringLiteral("Ruido"));
    screen->surname()->setText(QStringLiteral("Ruiz"));
    // A 422 carries a message written for the user, which has to appear word for word.
    m_fake.on("POST", path("create_reception"),
              FakeResponse::json({{"message", "La matrícula ya tiene una orden abierta."}}, 422));
    syncWait(screen->save());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("La matrícula ya tiene una orden abierta."));
    QVERIFY(!screen->saving());
    // The form must still be on top with its choices and texts in place, so that the user can
    // correct it and press again.
    QVERIFY(m_app->navigator->topModel() == screen);
    QVERIFY(screen->clientId() == std::optional<qint64>(1));
    QVERIFY(screen->vehicleId() == std::optional<qint64>(12));
    QCOMPARE(screen->reason()->text(), QStringLiteral("Ruido"));
    QCOMPARE(screen->surname()->text(), QStringLiteral("Ruiz"));
}

// --- order

void WorkshopTest::finalStatus_data()
{
    // Only the exact text "entregado" closes an order. The comparison ignores neither case nor
    // surrounding blanks, so the other two rows stay editable.
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("final");
    QTest::newRow("entregado") << "entregado" << true;
    QTest::newRow("capitalised") << "Entregado" << false;
    QTest::newRow("blanks around") << " entregado " << false;
}

void WorkshopTest::finalStatus()
{
    QFETCH(QString, status);
    QFETCH(bool, final);
    WorkshopOrderScreen *screen = openOrder(orderAnswer({{"status", json::ss(status)}}));
    QCOMPARE(screen->isFinal(), final);
    QCOMPARE(screen->showsStatusButton(), !final);
    QCOMPARE(screen->showsPlanButton(), !final);
    QCOMPARE(screen->showsNoteButton(), !final);
    QCOMPARE(screen->partsTappable(), !final);
    // The methods are called directly, past the hidden buttons. They have to end on their own
    // without opening a sheet; one waiting for an answer would hold syncWait() up.
    if (final) {
        syncWait(screen->updatePlanning());
        syncWait(screen->updatePart(0));
        QCOMPARE(m_app->sheets->depth(), 0);
    }
}

void WorkshopTest::statusButtonNeedsStatuses_data()
{
    // A null cell means that the key is removed from the answer, which is a different case from an
    // empty list. Entries with an empty or absent value do not count as statuses either.
    QTest::addColumn<Json>("statuses");
    QTest::newRow("missing") << Json();
    QTest::newRow("empty list") << Json::array();
    QTest::newRow("only empty values") << Json::array({{{"value", ""}, {"label", "Nada"}}, {{"label", "Otro"}}});
}

void WorkshopTest::statusButtonNeedsStatuses()
{
    QFETCH(Json, statuses);
    Json answer = orderAnswer();
    if (statuses.is_null())
        answer["data"].erase("allowed_statuses");
    else
        answer["data"]["allowed_statuses"] = statuses;
    WorkshopOrderScreen *screen = openOrder(answer);
    QVERIFY(!screen->showsStatusButton());
    // The plan button remains, which shows that the status button is missing for lack of choices
    // and not because the order is final.
    QVERIFY(screen->showsPlanButton());
}

void WorkshopTest::orderReading()
{
    // Fifteen events are sent so that the list has to be cut to eventLimit. Each has a blank
    // description, and the first also loses its title to reach the fallback text.
    Json events = Json::array();
    for (int i = 1; i <= 15; ++i)
        events.push_back({{"title", json::ss(QStringLiteral("E%1").arg(i))}, {"description", " "}, {"event_at", "ayer"}});
    events[0].erase("title");
    // The nulls remove the plate and the technician's name, while the fuel level is present but
    // empty. The part is an object with no fields at all.
    Json answer = orderAnswer({{"plate", nullptr}, {"intake_fuel_level", ""}, {"assigned_user_name", nullptr}},
                              {{"events", events},
                               {"parts", Json::array({Json::object()})},
                               {"labor", Json::array({{{"concept", "Cambio"}, {"minutes", 45}, {"hourly_rate", 42.5}}})},
                               {"estimate", Json::object()}});
    WorkshopOrderScreen *screen = openOrder(answer);
    // Without a plate the bar shows only the generic word, and the heading uses "Vehículo" in
    // place of the plate.
    QCOMPARE(screen->barTitle(), QStringLiteral("Orden"));
    QCOMPARE(screen->plate(), QStringLiteral("Vehículo"));
    QCOMPARE(screen->clientLine(), QStringLiteral("Ana Ruiz · Seat León"));
    QCOMPARE(screen->deliveryChip(), QString());
    QVERIFY(!screen->statusChip().isEmpty());
    QCOMPARE(screen->events().size(), WorkshopOrderScreen::eventLimit);
    QCOMPARE(screen->events()[0].value<WorkshopLine>().title, QStringLiteral("Evento"));
    // The blank description is dropped together with its separator, leaving only the date, which
    // is shown as received because "ayer" cannot be read as one.
    QCOMPARE(screen->events()[0].value<WorkshopLine>().subtitle, QStringLiteral("ayer"));
    const WorkshopLine part = screen->parts()[0].value<WorkshopLine>();
    QCOMPARE(part.title, QStringLiteral("Pieza"));
    // A part without quantity or supply state reads as quantity 0 and in stock.
    QCOMPARE(part.subtitle, QStringLiteral("Cantidad 0 · En stock"));
    const WorkshopLine labor = screen->labor()[0].value<WorkshopLine>();
    QCOMPARE(labor.subtitle, QStringLiteral("45 min"));
    QCOMPARE(labor.trailing, QStringLiteral("42.5 €/h"));
    // An estimate object without fields counts as no estimate. The sentence also falls back to
    // "Pendiente" for the payment state, which the order does not carry.
    QVERIFY(screen->estimateEmpty());
    QCOMPARE(screen->estimateSentence(), QStringLiteral("Sin presupuesto. Cobro: Pendiente."));
    // Missing and empty are kept apart: a missing field gets a fallback text, while the fuel
    // level, sent as an empty text, stays empty.
    const QVariantList info = screen->infoLines();
    QCOMPARE(info[0].value<WorkshopLine>().subtitle, QString());                          // Motivo
    QCOMPARE(info[1].value<WorkshopLine>().subtitle, QStringLiteral("Sin asignar"));      // null
    QCOMPARE(info[2].value<WorkshopLine>().subtitle, QString());                          // empty stays empty
    QCOMPARE(info[3].value<WorkshopLine>().subtitle, QStringLiteral("No indicado"));      // missing
    QCOMPARE(info[5].value<WorkshopLine>().subtitle, QStringLiteral("Sin observaciones"));

    // Now some amounts exist and others do not. They are shown as received, "1200.50" and 3.0
    // included; the absent amount becomes "0 €" and the absent status "Pendiente".
    answer["data"]["estimate"] = {{"total_amount", "1200.50"}, {"total_parts", 3.0}};
    answer["data"]["order"]["promised_delivery_at"] = "2026-03-09T18:00:00";
    m_fake.on("GET", path("order"), FakeResponse::json(answer));
    syncWait(screen->reload());
    QVERIFY(!screen->estimateEmpty());
    const QVariantList estimate = screen->estimateLines();
    QCOMPARE(estimate[0].value<WorkshopLine>().subtitle, QStringLiteral("Pendiente"));
    QCOMPARE(estimate[1].value<WorkshopLine>().subtitle, QStringLiteral("1200.50 €"));
    QCOMPARE(estimate[2].value<WorkshopLine>().subtitle, QStringLiteral("3.0 €"));
    QCOMPARE(estimate[3].value<WorkshopLine>().subtitle, QStringLiteral("0 €"));
    // The ISO date from the order is turned into day, month and year with the time apart. Before
    // this reload there was no date, and the chip was empty.
    QCOMPARE(screen->deliveryChip(), QStringLiteral("Entrega 09/03/2026 · 18:00"));

    // No order object: the sentence and no actions.
    m_fake.on("GET", path("order"), FakeResponse::json({{"data", {{"order", Json::array()}}}}));
    syncWait(screen->reload());
    // An array under "order" is not an order. The screen must drop the one it had, go back to the
    // general title and withdraw its buttons.
    QVERIFY(!screen->hasOrder());
    QCOMPARE(screen->barTitle(), QStringLiteral("Orden de taller"));
    QVERIFY(!screen->showsPlanButton());
}

void WorkshopTest::statusChange()
{
    WorkshopOrderScreen *screen = openOrder(orderAnswer());
    m_fake.on("POST", path("update_status"), FakeResponse::json({{"data", {{"ok", true}}}}));

    // The current status sends nothing and does not reload.
    auto same = screen->updateStatus();
    // The task has already opened its sheet when updateStatus() returns. The sheet must be
    // answered before syncWait(), or the wait would depend on a choice that nobody makes.
    auto *sheet = top<WorkshopChoiceSheet>(m_app->sheets.get());
    QVERIFY(sheet);
    QCOMPARE(sheet->choices().size(), 2);
    // The order is "en_reparacion", the first of the two allowed statuses, so that entry is the
    // one marked as current.
    QVERIFY(sheet->choices()[0].value<WorkshopChoice>().current);
    sheet->choose(QStringLiteral("en_reparacion"));
    syncWait(std::move(same));
    QCOMPARE(count(path("update_status")), 0);
    QCOMPARE(count(path("order")), 1);

    auto other = screen->updateStatus();
    top<WorkshopChoiceSheet>(m_app->sheets.get())->choose(QStringLiteral("listo"));
    syncWait(std::move(other));
    QCOMPARE(count(path("update_status")), 1);
    // The body also names the status that was on screen, as expected_status, so the server can
    // tell whether the order changed in the meantime. Comparing the dumps checks the order of the
    // keys as well.
    QVERIFY(sent(requestsTo(path("update_status")).front()).dump() ==
            Json({{"id", 7}, {"status", "listo"}, {"expected_status", "en_reparacion"}}).dump());
    // One load on opening and one after the successful change; the unchanged status above added
    // none.
    QCOMPARE(count(path("order")), 2);

    // Dismissed: nothing.
    auto dismissed = screen->updateStatus();
    m_app->sheets->dismiss();
    // Dismissing the sheet also ends the task, so this returns without a choice having been made.
    syncWait(std::move(dismissed));
    QCOMPARE(count(path("update_status")), 1);
}

void WorkshopTest::planning_data()
{
    // Each row changes the order, gives the technician the sheet must preselect, and lists the
    // body expected when it is saved untouched. The default order leads to technician 3 and an
    // empty delivery date.
    QTest::addColumn<Json>("order");
    QTest::addColumn<QString>("technician");
    QTest::addColumn<Json>("expected");
    QTest::newRow("unchanged") << Json::object() << "3"
                               << Json{{"id", 7}, {"priority", "alta"}, {"assigned_user_id", 3},
                                       {"promised_delivery_at", ""}, {"expected_updated_at", "2026-03-07 10:00:00"}};
    // With updated_at removed, the body has no expected_updated_at key at all; it is not sent
    // empty. User 0 means nobody and leaves the choice blank.
    QTest::newRow("no updated_at, nobody") << Json{{"updated_at", nullptr}, {"assigned_user_id", 0}} << ""
                                           << Json{{"id", 7}, {"priority", "alta"}, {"assigned_user_id", 0},
                                                   {"promised_delivery_at", ""}};
    // A numeric updated_at is sent as the text "1700". The negative user becomes 0, and the
    // priority "rara", which is not a known one, is sent back unchanged.
    QTest::newRow("numeric updated_at, negative user")
        << Json{{"updated_at", 1700}, {"assigned_user_id", -1}, {"priority", "rara"}} << ""
        << Json{{"id", 7}, {"priority", "rara"}, {"assigned_user_id", 0}, {"promised_delivery_at", ""},
                {"expected_updated_at", "1700"}};
    // A user id that is not a number becomes 0, a missing priority becomes "media", and the blanks
    // around the delivery date are trimmed.
    QTest::newRow("user not a number, user not listed")
        << Json{{"assigned_user_id", "x"}, {"priority", nullptr}, {"promised_delivery_at", " 2026-03-09 "}} << ""
        << Json{{"id", 7}, {"priority", "media"}, {"assigned_user_id", 0}, {"promised_delivery_at", "2026-03-09"},
                {"expected_updated_at", "2026-03-07 10:00:00"}};
}

void WorkshopTest::planning()
{
    QFETCH(Json, order);
    QFETCH(QString, technician);
    QFETCH(Json, expected);
    WorkshopOrderScreen *screen = openOrder(orderAnswer(order));
    m_fake.on("POST", path("update_planning"), FakeResponse::json({{"data", {{"ok", true}}}}));
    auto planned = screen->updatePlanning();
    auto *sheet = top<WorkshopPlanningSheet>(m_app->sheets.get());
    QVERIFY(sheet);
    QCOMPARE(sheet->technician()->value(), technician);
    // Three options: nobody, user 3 and user 4. User 4 has no name in the answer and is therefore
    // labelled "Usuario".
    QCOMPARE(sheet->technician()->options().size(), 3);
    QCOMPARE(sheet->technician()->options()[2].label, QStringLiteral("Usuario"));
    // Saved without touching a field, so the body shows exactly what the sheet was filled with
    // from the order.
    sheet->save();
    syncWait(std::move(planned));
    QCOMPARE(count(path("update_planning")), 1);
    const Json body = sent(requestsTo(path("update_planning")).front());
    QVERIFY2(body.dump() == expected.dump(), qPrintable(json::dump(body)));
    QCOMPARE(count(path("order")), 2);
}

void WorkshopTest::note()
{
    WorkshopOrderScreen *screen = openOrder(orderAnswer());
    m_fake.on("POST", path("add_note"), FakeResponse::json({{"data", {{"ok", true}}}}));
    auto noted = screen->addNote();
    auto *dialog = top<WorkshopNoteDialog>(m_app->dialogs.get());
    QVERIFY(dialog);
    // Only the title is required; the detail already has a text, so the blank title alone keeps
    // the dialog open.
    dialog->titleField()->setText(QStringLiteral("   "));
    dialog->detailField()->setText(QStringLiteral("algo"));
    dialog->save();
    QCOMPARE(m_app->dialogs->depth(), 1); // a blank title cannot be saved
    dialog->titleField()->setText(QStringLiteral(" Llamar al cliente "));
    dialog->detailField()->setText(QStringLiteral("  "));
    dialog->save();
    syncWait(std::move(noted));
    // Both texts are trimmed, which turns the blank detail into an empty one, and the note is sent
    // as not public.
    QVERIFY(sent(requestsTo(path("add_note")).front()).dump() ==
            Json({{"id", 7}, {"title", "Llamar al cliente"}, {"description", ""}, {"is_public", false}}).dump());
    QCOMPARE(count(path("order")), 2);
}

void WorkshopTest::partSupply()
{
    // The order's own id is set to 70 while the screen was opened with 7, so the body below shows
    // which one is used.
    Json answer = orderAnswer({{"id", 70}});
    // The second part is already "recibido", the second supply state. Choosing that state again
    // must send nothing.
    answer["data"]["parts"].push_back({{"id", 32}, {"supply_status", "recibido"}, {"expected_at", "2026-03-10"}});
    WorkshopOrderScreen *screen = openOrder(answer);
    m_fake.on("POST", path("update_part_supply"), FakeResponse::json({{"data", {{"ok", true}}}}));

    auto same = screen->updatePart(1);
    auto *sheet = top<WorkshopChoiceSheet>(m_app->sheets.get());
    // The && matters: it stops at a null sheet before checkMarks() is called on it.
    QVERIFY(sheet && sheet->checkMarks());
    QVERIFY(sheet->choices()[1].value<WorkshopChoice>().current);
    sheet->choose(QStringLiteral("recibido"));
    syncWait(std::move(same));
    QCOMPARE(count(path("update_part_supply")), 0);

    // Part 31 is "pedido", so this choice is a real change and sends the first request of the
    // test.
    auto changed = screen->updatePart(0);
    top<WorkshopChoiceSheet>(m_app->sheets.get())->choose(QStringLiteral("recibido"));
    syncWait(std::move(changed));
    // The order object's own id; missing date and notes as empty texts.
    QVERIFY(sent(requestsTo(path("update_part_supply")).front()).dump() ==
            Json({{"id", 70}, {"part_id", 31}, {"supply_status", "recibido"}, {"expected_at", ""}, {"supply_notes", ""}})
                .dump());

    // No supply states: the sheet is still offered, and empty.
    answer["data"].erase("supply_statuses");
    m_fake.on("GET", path("order"), FakeResponse::json(answer));
    syncWait(screen->reload());
    auto empty = screen->updatePart(0);
    // Calling choices() on an empty sheet is enough here. It must still be dismissed, or the task
    // would stay paused on it.
    QVERIFY(top<WorkshopChoiceSheet>(m_app->sheets.get())->choices().isEmpty());
    m_app->sheets->dismiss();
    syncWait(std::move(empty));
}

void WorkshopTest::changeFailures_data()
{
    // The server sends the same message in every row. The 409, 401 and 403 replace it with a text
    // of their own, and only the 422 lets it through.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("409") << 409 << "El registro cambió en el CRM. Recarga la ficha antes de continuar.";
    QTest::newRow("401") << 401 << "Tu sesión o permiso ha cambiado. Vuelve a cargar la pantalla.";
    QTest::newRow("403") << 403 << "No tienes permiso para realizar esta acción.";
    QTest::newRow("422") << 422 << "Estado no válido";
}

void WorkshopTest::changeFailures()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    WorkshopOrderScreen *screen = openOrder(orderAnswer());
    m_fake.on("POST", path("update_status"), FakeResponse::json({{"message", "Estado no válido"}}, status));
    auto changed = screen->updateStatus();
    // "listo" differs from the current status, so a request is really sent and can fail.
    top<WorkshopChoiceSheet>(m_app->sheets.get())->choose(QStringLiteral("listo"));
    syncWait(std::move(changed));
    QCOMPARE(m_app->messenger->text(), text);
    QCOMPARE(count(path("order")), 1); // no reload after a failure
    // The order stays on screen after the failure, and the busy state has ended, so another change
    // can be started.
    QVERIFY(screen->hasOrder());
    QVERIFY(!screen->busy());
}

void WorkshopTest::changeWhileAnotherRuns()
{
    WorkshopOrderScreen *screen = openOrder(orderAnswer());
    // The long delay has to outlast everything up to the second task's end, reload included;
    // otherwise the two changes would no longer overlap.
    m_fake.on("POST", path("update_status"), FakeResponse::json({{"data", {{"ok", true}}}}).afterHeaders(1200ms));
    m_fake.on("POST", path("add_note"), FakeResponse::json({{"data", {{"ok", true}}}}));
    auto first = screen->updateStatus();
    top<WorkshopChoiceSheet>(m_app->sheets.get())->choose(QStringLiteral("listo"));
    // Waits until the first change has really started, since the second is refused only while the
    // first is running.
    QTRY_VERIFY(screen->busy());
    QVERIFY(!screen->showsPlanButton()); // withheld while a change runs

    // addNote() is called directly, so the test reaches the refusal without depending on a button.
    // The dialog still opens and accepts the note; the refusal comes after it is saved.
    auto second = screen->addNote();
    auto *dialog = top<WorkshopNoteDialog>(m_app->dialogs.get());
    dialog->titleField()->setText(QStringLiteral("Nota"));
    dialog->save();
    syncWait(std::move(second));
    QCOMPARE(count(path("add_note")), 0);
    // Two requests: the opening load and the reload after the refusal. No note was sent, and the
    // first change is still waiting for its answer.
    QCOMPARE(count(path("order")), 2); // the refused start reloads at once
    syncWait(std::move(first));
    QCOMPARE(count(path("update_status")), 1);
    // The first change then finishes undisturbed and makes the third load, its own reload after
    // success.
    QCOMPARE(count(path("order")), 3);
}

// Supplies main() with an application object and event loop, which the timers and pending answers
// need. The moc file below belongs to the Q_OBJECT class defined in this source.
QTEST_MAIN(WorkshopTest)
#include "workshop_test.moc"
