/*
 * Checks the time clock's texts, sheets and tab model without a window, by calling their methods
 * and looking at the resulting models and at the requests a fake CRM has recorded. `init()` gives
 * each run a base address of its own, a new app context at a fixed time and a recording share
 * service; the helpers then build a tab on these and wait for its dashboard. Methods that return a
 * task run until they need an answer or a modal: the test acts on the modal through its model and
 * then waits for the task with `syncWait`. Answers must be registered before the step that asks
 * for them, and registering a path again changes what the next request receives.
 */
#include "core/network/crm_api.h"
#include "core/services/session_store.h"
#include "features/home/home_screen.h"
#include "features/timeclock/fichador_dialogs.h"
#include "features/timeclock/fichador_repository.h"
#include "features/timeclock/fichador_tab.h"
#include "features/timeclock/fichador_text.h"
#include "features/timeclock/timeclock_routes.h"
#include "tests/support/fake_crm.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// Lets `Json` be a column type in the data tables, for `addColumn<Json>` and `QFETCH(Json, …)`. It
// has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(Json)

namespace {

// Paths relative to the base address. The part `fichador` is the `moduleKey` that `openTab()` uses
// by default; a test that opens another key needs its own paths.
const QString dashboardPath = QStringLiteral("/staff/modules/fichador/dashboard");
const QString clockPath = QStringLiteral("/staff/modules/fichador/clock");
const QString reportPath = QStringLiteral("/staff/modules/fichador/report");
const QString recordsPath = QStringLiteral("/staff/modules/fichador/records");
const QString incidentPath = QStringLiteral("/staff/modules/fichador/incident_create");
const QString absencePath = QStringLiteral("/staff/modules/fichador/absence_create");

/// A time-clock module allowing `operations` ("clock:POST" …); every operation when empty.
StaffMobileModule moduleWith(QStringList operations = {})
{
    // An empty list stands for all six operations, so a module without any cannot be asked for
    // here; a section with no module is expressed by `std::nullopt` in `openTab()`.
    if (operations.isEmpty())
        operations = {QStringLiteral("dashboard:GET"),      QStringLiteral("clock:POST"),
                      QStringLiteral("incident_create:POST"), QStringLiteral("absence_create:POST"),
                      QStringLiteral("report:GET"),         QStringLiteral("records:POST")};
    Json list = Json::array();
    // "clock:POST" is cut at the colon into the id `clock` and the method `POST`. Each entry
    // becomes an operation with a single method.
    for (const QString &operation : operations)
        list.push_back(Json{{"id", json::ss(operation.section(QLatin1Char(':'), 0, 0))},
                            {"methods", Json::array({json::ss(operation.section(QLatin1Char(':'), 1))})}});
    return StaffMobileModule::fromJson(
        Json{{"slug", "fichador"}, {"title", "Fichaje"}, {"screen_type", "time_clock_v1"}, {"operations", list}});
}

// The rows' titles in list order, so one comparison checks number, order and text together.
QStringList titles(const FichadorEntryListModel *list)
{
    QStringList result;
    for (const FichadorEntry &row : list->rows())
        result << row.title;
    return result;
}

QStringList subtitles(const FichadorEntryListModel *list)
{
    QStringList result;
    for (const FichadorEntry &row : list->rows())
        result << row.subtitle;
    return result;
}

// The tab hands its actions out as variants for QML; this takes them back to `ClockAction` and
// keeps the types in the order they are offered.
QStringList actionTypes(const QVariantList &actions)
{
    QStringList result;
    for (const QVariant &action : actions)
        result << action.value<ClockAction>().clockType;
    return result;
}

} // namespace

/// The time clock against the fake CRM: the dashboard and its defaults, clocking with its
/// receipt, the gating by module operations, the request sheets, the report and the legal records.
class TimeclockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Set once for the whole run. What differs between tests, the answers and the base address, is
    // set in `init()`.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void minutes_data();
    void minutes();
    void labels_data();
    void labels();
    void actionsPerState_data();
    void actionsPerState();
    void dashboardDefaults_data();
    void dashboardDefaults();
    void dashboardRows();
    void alerts_data();
    void alerts();
    void gating_data();
    void gating();
    void loadFailureAndRetry();
    void clockPathBodyAndReceipt();
    void locationPolicy_data();
    void locationPolicy();
    void receiptHash_data();
    void receiptHash();
    void secondPressWhileBusy();
    void clockFailures_data();
    void clockFailures();
    void lostAnswerShowsTheServersDay();
    void screenGoneMidRequest();
    void incidentSheet();
    void absenceSheet();
    void requestsSentAndFailing_data();
    void requestsSentAndFailing();
    void recordsPerPeriod_data();
    void recordsPerPeriod();
    void recordsEmptyAndFailing();
    void extractOfMixedItems();
    void reportFetchedOnce();
    void homeShellShowsTheTab();

private:
    SessionData session() const;
    // With `std::nullopt` the section has no module at all. `moduleKey` ends up in the request
    // paths, so the answers have to be registered under the same key.
    FichadorTab *openTab(std::optional<StaffMobileModule> module = moduleWith(),
                         const QString &moduleKey = QStringLiteral("fichador"));
    // Registers the dashboard, opens the tab and returns when the first load is over, whether it
    // succeeded or not.
    FichadorTab *openLoaded(const Json &data, std::optional<StaffMobileModule> module = moduleWith());
    // Wraps the value in the `data` envelope; tests of a broken envelope register their raw answer
    // instead.
    void serveDashboard(const Json &data) { m_fake.on("GET", dashboardPath, FakeResponse::json({{"data", data}})); }
    /// Only this test's requests: those of earlier tests may still arrive.
    int requestsTo(const QString &path) const
    {
        // The closing slash matters: without it the prefix /t1 would also match the requests of
        // /t12.
        const QByteArray prefix = QUrl(m_base).path().toUtf8() + '/';
        const auto requests = m_fake.requestsTo(path);
        return int(std::count_if(requests.begin(), requests.end(),
                                 [&](const RecordedRequest &r) { return r.target.startsWith(prefix); }));
    }
    // Null when the modal on top is of another type, so it serves both as a condition to poll and
    // as the way to reach the modal.
    template <typename T> T *top(ModalHost *host) const { return qobject_cast<T *>(host->topModel()); }

    FakeCrm m_fake;
    // The fake's address plus a part that is new for each run of `init()`; sessions and request
    // counts both rest on it.
    QString m_base;
    // Grows through the whole run, because Qt Test uses one object for all tests and calls
    // `init()` for each data row. Setting it back would give two runs the same address.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // Shared with the app context: the code under test writes to it, and the test reads the texts
    // and sets the outcome.
    std::shared_ptr<RecordingShare> m_share;
    // Lent to the tab as a plain pointer, so `cleanup()` releases it after the app context.
    std::unique_ptr<SectionLink> m_link;
};

void TimeclockTest::init()
{
    m_fake.reset();
    // The first run gets /t1, the next /t2. A late request from an earlier test therefore carries
    // another prefix and is not counted here.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    // The fixed today behind the expected dates: 2026-03-07 in new requests and, 30 days earlier,
    // 2026-02-05 in the legal records.
    m_app = std::make_unique<TestAppContext>(QDateTime(QDate(2026, 3, 7), QTime(9, 30)));
    m_share = std::make_shared<RecordingShare>();
    // Put in place before a tab is built from the context, so that no test reaches the platform's
    // own sharing.
    m_app->context.share = m_share;
}

void TimeclockTest::cleanup()
{
    // Modals are closed first. A test may end with one still open, as `gating()` does with its
    // sheets, and a task waiting for it should finish while the app context still exists.
    m_app->sheets->closeAll();
    m_app->dialogs->closeAll();
    m_app.reset();
    m_link.reset();
}

// A signed-in member of staff at this test's address. The user id stays unset; only the home shell
// test needs one and adds it.
SessionData TimeclockTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

FichadorTab *TimeclockTest::openTab(std::optional<StaffMobileModule> module, const QString &moduleKey)
{
    // The link is stored in the member before the section takes its address. A second call in one
    // test would destroy the link under the first tab, so a test opens one tab.
    m_link = std::make_unique<SectionLink>(
        SectionLink::Arguments{{QStringLiteral("moduleKey"), moduleKey}, {QStringLiteral("title"), QStringLiteral("Fichaje")}},
        std::move(module), nullptr);
    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("module:fichador");
    section.title = QStringLiteral("Fichaje");
    section.screen = QStringLiteral("FichadorTab");
    section.link = m_link.get();
    auto *tab = new FichadorTab(m_app->context, section);
    // From here the tab lives as long as its page: replacing the page destroys it, which
    // `screenGoneMidRequest()` relies on.
    m_app->navigator->replaceAll({FichadorTab::pageSource(), tab});
    return tab;
}

FichadorTab *TimeclockTest::openLoaded(const Json &data, std::optional<StaffMobileModule> module)
{
    serveDashboard(data);
    FichadorTab *tab = openTab(std::move(module));
    // Only warns, because the checking macros of Qt Test leave a function with a bare `return` and
    // cannot be used where a value is returned. After a timeout the caller's own comparisons fail.
    if (!QTest::qWaitFor([tab] { return !tab->snapshot().waiting; }, 5000))
        qWarning("dashboard did not load");
    return tab;
}

// The values are `Json` because a server may send minutes as a number, as text or not at all.
// Whole numbers count in either form: 125 is 2 × 60 + 5. Anything else counts as 0, and a fraction
// is not rounded.
void TimeclockTest::minutes_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("number") << Json(125) << "2 h 5 min";
    QTest::newRow("text") << Json("125") << "2 h 5 min";
    QTest::newRow("fraction counts as none") << Json(90.5) << "0 h 0 min";
    QTest::newRow("missing") << Json() << "0 h 0 min";
    // The sign goes in front once and the split is made on 90. Dividing -90 directly would give a
    // negative remainder too, and so "-1 h -30 min".
    QTest::newRow("negative: sign, then the magnitude") << Json(-90) << "-1 h 30 min";
    QTest::newRow("under an hour") << Json(59) << "0 h 59 min";
    QTest::newRow("stray text") << Json("dos") << "0 h 0 min";
}

void TimeclockTest::minutes()
{
    QFETCH(Json, value);
    QFETCH(QString, text);
    QCOMPARE(fichador::minutes(value), text);
}

// `label` only tidies a code: it trims, turns underscores and runs of spaces into one space and
// capitalises each word. `status` first looks for a known status, in English or Spanish and in any
// case, and otherwise gives the same result as `label`.
void TimeclockTest::labels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("status");
    QTest::newRow("one word") << "vacaciones" << "Vacaciones" << "Vacaciones";
    QTest::newRow("words and underscores") << " turno_asignado  AHORA " << "Turno Asignado Ahora"
                                           << "Turno Asignado Ahora";
    QTest::newRow("empty") << "" << "" << "";
    // Here the two functions part: the tidied code stays "Pending" while the status is translated.
    QTest::newRow("pending") << "PENDING" << "Pending" << "Pendiente";
    QTest::newRow("pendiente") << " pendiente " << "Pendiente" << "Pendiente";
    QTest::newRow("approved") << "aprobado" << "Aprobado" << "Aprobada";
    QTest::newRow("rejected") << "rejected" << "Rejected" << "Rechazada";
    QTest::newRow("reported") << "comunicada" << "Comunicada" << "Comunicada";
    QTest::newRow("assigned") << "assigned" << "Assigned" << "Asignado";
}

void TimeclockTest::labels()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(QString, status);
    QCOMPARE(fichador::label(code), label);
    QCOMPARE(fichador::statusLabel(code), status);
    // Does not depend on the row. The year is padded to four digits, so year 26 gives 0026 and the
    // text keeps its fixed width.
    QCOMPARE(fichador::isoDate(QDate(26, 3, 7)), QStringLiteral("0026-03-07"));
}

void TimeclockTest::actionsPerState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QString>("headline");
    QTest::newRow("in") << "in" << QStringList{"break_start", "out"} << "Fichaje · Jornada en curso";
    // The end of a break offers the same actions as an entry; just the headline tells them apart.
    QTest::newRow("break_end") << "break_end" << QStringList{"break_start", "out"} << "Fichaje · Jornada reanudada";
    QTest::newRow("break_start") << "break_start" << QStringList{"break_end"} << "Fichaje · En pausa";
    QTest::newRow("out") << "out" << QStringList{"in"} << "Fichaje · Sin jornada activa";
    // A state the app does not know is treated like `out`: the one action offered is to clock in.
    QTest::newRow("unknown") << "xyz" << QStringList{"in"} << "Fichaje · Sin jornada activa";
}

void TimeclockTest::actionsPerState()
{
    QFETCH(QString, state);
    QFETCH(QStringList, types);
    QFETCH(QString, headline);
    // The dashboard holds just a state; the missing parts fall back to their defaults and do not
    // affect the actions.
    FichadorTab *tab = openLoaded(Json{{"state", json::ss(state)}});
    QCOMPARE(actionTypes(tab->actions()), types);
    QCOMPARE(tab->clockHeadline(), headline);
    const std::vector<ClockAction> actions = fichador::actionsFor(state);
    // Checks the wording of the first action, which is the start of a break during work, the end
    // of it during a break and the entry in any other state.
    QCOMPARE(actions.front().label, state == "in" || state == "break_end" ? QStringLiteral("Iniciar pausa")
                                    : state == "break_start"              ? QStringLiteral("Terminar pausa")
                                                                          : QStringLiteral("Registrar entrada"));
}

// Answers whose envelope or contents have the wrong shape. They must all lead to the same
// defaults, so the expectations are written once in the test itself and the table holds only the
// answers.
void TimeclockTest::dashboardDefaults_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("no data") << QByteArray(R"({"ok":true})");
    QTest::newRow("data a list") << QByteArray(R"({"data":[{"state":"in"}]})");
    QTest::newRow("data a text") << QByteArray(R"({"data":"in"})");
    QTest::newRow("every key of the wrong type")
        << QByteArray(R"({"data":{"location_policy":[],"today":3,"history":{},"absences":"x","incidents":5,)"
                      R"("month_summary":[],"upcoming_shifts":{},"employment_profile":"x","compliance":1}})");
}

void TimeclockTest::dashboardDefaults()
{
    QFETCH(QByteArray, answer);
    // Sent as raw bytes, since `serveDashboard()` would add the `data` envelope that some of these
    // rows leave out or spoil.
    m_fake.on("GET", dashboardPath, FakeResponse::raw(200, "application/json", answer));
    FichadorTab *tab = openTab();
    QTRY_VERIFY(!tab->snapshot().waiting);
    // An answer of the wrong shape counts as an empty day and not as a failed load.
    QVERIFY(tab->snapshot().showsContent());
    QCOMPARE(tab->clockHeadline(), QStringLiteral("Fichaje · Sin jornada activa"));
    QCOMPARE(actionTypes(tab->actions()), QStringList{QStringLiteral("in")});
    QCOMPARE(tab->todayLine(), QStringLiteral("Hoy llevas 0 h 0 min trabajadas."));
    QVERIFY(!tab->showsLocationNote());
    QCOMPARE(titles(tab->alerts()),
             QStringList{QStringLiteral("No tienes turnos asignados para los próximos 14 días.")});
    // A lack of shifts is an alert but does not open the card; an open day or an incident does, as
    // the rows of `alerts_data()` show.
    QVERIFY(!tab->alertsStartExpanded());
    QCOMPARE(tab->profileSubtitle(), QStringLiteral("Sin horario asignado"));
    // Each profile line keeps its place when its value is missing, with a note, a dash or zero
    // hours instead.
    QCOMPARE(subtitles(tab->profileLines()),
             (QStringList{"Pendiente de RRHH", "Pendiente de validar", "—", "—", "—", "0 h"}));
    QCOMPARE(titles(tab->month()), (QStringList{"Plan", "Trabajado", "Extra"}));
    QCOMPARE(subtitles(tab->month()), (QStringList{"0 h 0 min", "0 h 0 min", "0 h 0 min"}));
    // Shifts and incidents show one row saying there are none, while absences and history below
    // stay without rows.
    QCOMPARE(titles(tab->shifts()), QStringList{QStringLiteral("Sin turnos programados")});
    QCOMPARE(titles(tab->incidents()), QStringList{QStringLiteral("Sin incidencias comunicadas")});
    QCOMPARE(tab->absences()->rowCount(), 0);
    QCOMPARE(tab->history()->rowCount(), 0);
    // Four years is the default when the answer gives no usable retention period;
    // `dashboardRows()` covers a given one, with 5.
    QCOMPARE(tab->complianceSubtitle(),
             QStringLiteral("Tus registros personales están disponibles durante 4 años. Solo puedes consultarlos."));
}

void TimeclockTest::dashboardRows()
{
    // The text "no" is not an object and must be skipped, which leaves 1 entry and 12 exits, 13
    // rows, for a list that shows 10.
    Json history = Json::array({Json("no"), Json{{"clock_type", "in"}, {"clocked_at", "2026-03-07T08:59:00"}}});
    for (int i = 0; i < 12; ++i)
        history.push_back(Json{{"clock_type", "out"}});
    // More items than the lists show, mixed with wrong types and missing keys. Of the absences the
    // 7 is skipped and 5 of the 6 objects appear; of the 4 incidents 3 appear.
    Json data = Json::parse(R"({
        "state":"out",
        "absences":[7,{"absence_type":"vacaciones","status":"approved","start_date":"2026-04-01","end_date":"2026-04-05"},
                    {"status":"rejected"},{},{},{},{}],
        "incidents":[{"incident_type":"missing_exit","incident_date":"2026-03-02","details":"Salí a las 18:00"},
                     {"incident_type":"raro","status":"pending"},{},{}],
        "upcoming_shifts":[{"work_date":"2026-03-09","planned_start":"09:00","planned_end":"17:00","schedule_name":"Mañana"},
                           {"work_date":"2026-03-10","status":"assigned"},{"work_date":"2026-03-11"}],
        "employment_profile":{"schedule_name":"Partida","start_time":"09:00","end_time":"17:00","legal_name":"Ana Ruiz",
                              "document_masked":"***567X","employee_code":42,"team_name":null,"weekly_hours":37.5},
        "compliance":{"record_retention_years":5}
    })");
    data["history"] = history;
    FichadorTab *tab = openLoaded(data);
    // A missing type becomes the general "Ausencia" and a missing status "Pendiente". Incidents
    // differ: without a status they count as "Comunicada", and the unknown type "raro" is shown as
    // "Incidencia".
    QCOMPARE(titles(tab->absences()), (QStringList{"Vacaciones · Aprobada", "Ausencia · Rechazada",
                                                   "Ausencia · Pendiente", "Ausencia · Pendiente",
                                                   "Ausencia · Pendiente"}));
    QCOMPARE(tab->absences()->rowAt(0).subtitle, QStringLiteral("2026-04-01 — 2026-04-05"));
    QCOMPARE(titles(tab->incidents()), (QStringList{"Salida no registrada · Comunicada", "Incidencia · Pendiente",
                                                    "Incidencia · Comunicada"}));
    QCOMPARE(tab->incidents()->rowAt(0).subtitle, QStringLiteral("2026-03-02 · Salí a las 18:00"));
    // A shift without hours shows dashes for both. Its second line is the schedule's name if there
    // is one, otherwise the status, otherwise "Turno Asignado".
    QCOMPARE(titles(tab->shifts()), (QStringList{"2026-03-09 · 09:00 — 17:00", "2026-03-10 · --:-- — --:--",
                                                 "2026-03-11 · --:-- — --:--"}));
    QCOMPARE(subtitles(tab->shifts()), (QStringList{"Mañana", "Asignado", "Turno Asignado"}));
    QCOMPARE(tab->history()->rowCount(), 10);
    // The entry comes first, which shows that the skipped text left no empty row and that the
    // limit cuts at the end of the list.
    QCOMPARE(tab->history()->rowAt(0).title, QStringLiteral("Entrada"));
    QCOMPARE(tab->history()->rowAt(0).subtitle, QStringLiteral("2026-03-07T08:59:00"));
    QCOMPARE(tab->profileSubtitle(), QStringLiteral("Partida · 09:00 — 17:00"));
    // The employee code is a number in the answer and is shown as text; `null` counts as missing;
    // the weekly hours keep their fraction.
    QCOMPARE(subtitles(tab->profileLines()),
             (QStringList{"Ana Ruiz", " ***567X", "42", "—", "—", "37.5 h"}));
    QVERIFY(tab->complianceSubtitle().contains(QStringLiteral("durante 5 años.")));
}

void TimeclockTest::alerts_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("expanded");
    // Added to the rows that are not about shifts, because an answer without any brings an alert
    // of its own.
    const QString shifts = QStringLiteral(R"("upcoming_shifts":[{"work_date":"2026-03-09"}])");
    // The count compares with `pending` in any case: "PENDING" and "Pending" make 2, while
    // "pendiente" and the stray text "x" do not count.
    QTest::newRow("pending in capitals, not pendiente")
        << (QStringLiteral(R"({"state":"out","absences":[{"status":"PENDING"},{"status":"Pending"},)"
                           R"({"status":"pendiente"},"x"],)") + shifts + "}").toUtf8()
        << QStringList{"2 solicitudes pendientes de revisión."} << false;
    QTest::newRow("one pending, out, collapsed")
        << (QStringLiteral(R"({"state":"out","absences":[{"status":"pending"}],)") + shifts + "}").toUtf8()
        << QStringList{"1 solicitud pendiente de revisión."} << false;
    QTest::newRow("open day alone expands")
        << (QStringLiteral(R"({"state":"in",)") + shifts + "}").toUtf8()
        << QStringList{"Tienes una jornada abierta. Registra la salida al finalizar."} << true;
    // A break is part of an open day, so its alert appears as well. The incident is counted
    // although its status is "resolved": the number is that of the incidents listed.
    QTest::newRow("one incident")
        << (QStringLiteral(R"({"state":"break_start","incidents":[{"status":"resolved"}],)") + shifts + "}").toUtf8()
        << QStringList{"Tienes una jornada abierta. Registra la salida al finalizar.",
                       "1 incidencia comunicada pendiente de gestión."}
        << true;
    // Three empty objects count as incidents and the number 3 does not. The rows also fix the
    // order: incidents come before the missing shifts.
    QTest::newRow("three incidents, no shifts")
        << QByteArray(R"({"state":"out","incidents":[{},{},{},3]})")
        << QStringList{"3 incidencias comunicadas pendientes de gestión.",
                       "No tienes turnos asignados para los próximos 14 días."}
        << true;
    // With nothing to report the list holds one sentence saying so, so it is not empty and the
    // subtitle below has a text to show.
    QTest::newRow("nothing pending")
        << (QStringLiteral(R"({"state":"out",)") + shifts + "}").toUtf8()
        << QStringList{"No tienes avisos de jornada pendientes."} << false;
}

void TimeclockTest::alerts()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, texts);
    QFETCH(bool, expanded);
    FichadorTab *tab = openLoaded(Json::parse(data.toStdString()));
    QCOMPARE(titles(tab->alerts()), texts);
    // The closed card shows the first alert, which makes the order of the alerts visible to the
    // user.
    QCOMPARE(tab->alertsSubtitle(), texts.front());
    QCOMPARE(tab->alertsStartExpanded(), expanded);
}

void TimeclockTest::gating_data()
{
    QTest::addColumn<bool>("hasModule");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QList<bool>>("rights"); // clock, compliance, report, absence, incident
    QTest::newRow("no module") << false << QStringList{} << QList<bool>{false, false, false, false, false};
    // The empty list is turned into all six operations by `moduleWith()`.
    QTest::newRow("every operation") << true << QStringList{} << QList<bool>{true, true, true, true, true};
    // Having an operation is not enough, its method must fit: `clock` and `records` under GET and
    // `report` under POST give no right. `absence_create` under POST is the one that does.
    QTest::newRow("no clock, wrong methods")
        << true << QStringList{"dashboard:GET", "clock:GET", "records:GET", "report:POST", "absence_create:POST"}
        << QList<bool>{false, false, false, true, false};
}

void TimeclockTest::gating()
{
    QFETCH(bool, hasModule);
    QFETCH(QStringList, operations);
    QFETCH(QList<bool>, rights);
    // A refusal, so that an allowed clocking ends without a receipt to close. Only whether the
    // request is sent matters here.
    m_fake.on("POST", clockPath, FakeResponse::json({{"message", "No"}}, 422));
    FichadorTab *tab = openLoaded(Json{{"state", "out"}},
                                  hasModule ? std::optional(moduleWith(operations)) : std::nullopt);
    // The dashboard is read whatever the module allows.
    QVERIFY(tab->snapshot().showsContent());
    QCOMPARE((QList<bool>{tab->canClock(), tab->showsCompliance(), tab->showsReportToggle(), tab->canRequestAbsence(),
                          tab->canReportIncident()}),
             rights);
    // Called directly, as if the hidden buttons had been pressed: each method has to check its
    // right itself, not leave that to the screen.
    tab->clock(QStringLiteral("in"));
    tab->reportIncident();
    tab->requestAbsence();
    tab->openLegalRecords();
    // An allowed clocking is awaited (a loaded machine may take its time); a refused one is
    // given a moment to show it sends nothing.
    if (rights[0])
        QTRY_COMPARE(requestsTo(clockPath), 1);
    QTest::qWait(50);
    QCOMPARE(requestsTo(clockPath), rights[0] ? 1 : 0);
    // Compliance, absence and incident each open a sheet, so one of these rights is enough for a
    // sheet to be up; clocking and the report open none.
    QCOMPARE(m_app->sheets->depth() > 0, rights[1] || rights[3] || rights[4]);
}

void TimeclockTest::loadFailureAndRetry()
{
    m_fake.on("GET", dashboardPath, FakeResponse::json({{"message", "Módulo en mantenimiento"}}, 503));
    FichadorTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsError());
    // Never the server's own text.
    QVERIFY(tab->snapshot().failureText.isEmpty());
    serveDashboard(Json{{"state", "in"}});
    tab->retry();
    // Checked without letting the event loop run in between, so `retry()` itself must switch to
    // waiting and not the request it starts.
    QVERIFY(tab->snapshot().waiting); // the spinner again
    QTRY_VERIFY(tab->snapshot().showsContent());
    QCOMPARE(actionTypes(tab->actions()), (QStringList{"break_start", "out"}));
}

void TimeclockTest::clockPathBodyAndReceipt()
{
    // The module key contains a slash, which has to travel as %2F. Unescaped it would split the
    // path into another address, and no answer here would match.
    m_fake.on("GET", QStringLiteral("/staff/modules/fich%2Fador/dashboard"),
              FakeResponse::json({{"data", {{"state", "out"}}}}));
    m_fake.on("POST", QStringLiteral("/staff/modules/fich%2Fador/clock"),
              FakeResponse::json({{"data", {{"clock_type", "in"}, {"clocked_at", "2026-03-07T09:30:02"},
                                            {"timezone", "Europe/Madrid"}, {"receipt_hash", "abc"}}}}));
    FichadorTab *tab = openTab(moduleWith(), QStringLiteral("fich/ador"));
    QTRY_VERIFY(tab->snapshot().showsContent());
    // Created after the first load, so it records the changes of the clocking alone.
    QSignalSpy busy(tab, &FichadorTab::busyChanged);
    // `clockWith()` returns the task, so the test can wait for its end; `clock()` starts the same
    // work for a button and returns nothing to wait for.
    auto task = tab->clockWith(QStringLiteral("in"));
    QTRY_VERIFY(top<ClockReceiptDialog>(m_app->dialogs.get()));
    QVERIFY(tab->busy());
    auto *receipt = top<ClockReceiptDialog>(m_app->dialogs.get());
    QCOMPARE(receipt->recordLine(), QStringLiteral("Entrada · 2026-03-07T09:30:02 (Europe/Madrid)"));

    const auto posts = m_fake.operationsTo(QStringLiteral("/staff/modules/fich%2Fador/clock"));
    QCOMPARE(int(posts.size()), 1);
    const Json &body = *posts.front().json;
    QCOMPARE(json::textOf(body, "clock_type"), QStringLiteral("in"));
    QCOMPARE(json::textOf(body, "timezone"), QStringLiteral("Europe/Madrid"));
    // One id serves twice, in the body and as the `Idempotency-Key` header. The server can match a
    // repeat by either, so the two must not differ.
    const QString id = json::textOf(body, "client_operation_id");
    QVERIFY(id.startsWith(QStringLiteral("mob-")));
    QCOMPARE(QString::fromLatin1(posts.front().header("Idempotency-Key")), id);

    // Still busy until the receipt is closed and the reload is over.
    m_fake.on("GET", QStringLiteral("/staff/modules/fich%2Fador/dashboard"),
              FakeResponse::json({{"data", {{"state", "in"}}}}));
    receipt->close();
    syncWait(std::move(task));
    QVERIFY(!tab->busy());
    // Once to busy and once back. More changes would mean the tab had been free for a moment
    // between the receipt and the reload, long enough for another press.
    QCOMPARE(busy.count(), qsizetype(2));
    // The first load and the one after the receipt.
    QCOMPARE(requestsTo(QStringLiteral("/staff/modules/fich%2Fador/dashboard")), 2);
    QCOMPARE(actionTypes(tab->actions()), (QStringList{"break_start", "out"}));
    QVERIFY(!m_app->messenger->visible());
}

// `note` is whether the tab shows its location note and `sent` whether a clocking goes out. Only a
// real JSON `true` sets a rule; the text "true" and the number 1 do not. A geofence blocks the
// clocking as well but does not bring up the note.
void TimeclockTest::locationPolicy_data()
{
    QTest::addColumn<QByteArray>("policy");
    QTest::addColumn<bool>("note");
    QTest::addColumn<bool>("sent");
    QTest::newRow("geolocation true") << QByteArray(R"({"geolocation_required":true})") << true << false;
    QTest::newRow("geolocation as text") << QByteArray(R"({"geolocation_required":"true"})") << false << true;
    QTest::newRow("geolocation as 1") << QByteArray(R"({"geolocation_required":1})") << false << true;
    QTest::newRow("geofence true") << QByteArray(R"({"geofence_enabled":true})") << false << false;
    QTest::newRow("none") << QByteArray(R"({})") << false << true;
}

void TimeclockTest::locationPolicy()
{
    QFETCH(QByteArray, policy);
    QFETCH(bool, note);
    QFETCH(bool, sent);
    m_fake.on("POST", clockPath, FakeResponse::json({{"data", {{"clock_type", "in"}}}}));
    FichadorTab *tab = openLoaded(Json{{"state", "out"}, {"location_policy", Json::parse(policy.toStdString())}});
    QCOMPARE(tab->showsLocationNote(), note);
    auto task = tab->clockWith(QStringLiteral("in"));
    // A blocked clocking opens no receipt, so waiting for one there would time out.
    if (sent) {
        QTRY_VERIFY(top<ClockReceiptDialog>(m_app->dialogs.get()));
        m_app->dialogs->dismiss(); // a tap beside it closes it too
    }
    syncWait(std::move(task));
    QCOMPARE(requestsTo(clockPath), sent ? 1 : 0);
    // A blocked clocking is explained by the app itself and the server is not asked; a successful
    // one leaves no message.
    QCOMPARE(m_app->messenger->text(),
             sent ? QString() : QStringLiteral("Este tenant exige GPS o geovalla. Realiza el fichaje desde Android."));
    QVERIFY(!tab->busy());
}

// The hash line shows at most 12 characters, then an ellipsis, which is added even to a hash of 8;
// without a hash there is no line. In the record a missing zone reads UTC, an unknown type such as
// "lunch" is shown as it came, and a missing type or time leaves its place empty.
void TimeclockTest::receiptHash_data()
{
    QTest::addColumn<Json>("receipt");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("record");
    QTest::newRow("40 characters")
        << Json{{"clock_type", "out"}, {"receipt_hash", "0123456789abcdef0123456789abcdef01234567"}}
        << "Comprobante: 0123456789ab…"
        << "Salida ·  (UTC)";
    QTest::newRow("8 characters") << Json{{"receipt_hash", "89abcdef"}, {"timezone", "Atlantic/Canary"}}
                                  << "Comprobante: 89abcdef…"
                                  << " ·  (Atlantic/Canary)";
    QTest::newRow("empty") << Json{{"receipt_hash", ""}, {"clock_type", "lunch"}} << "" << "lunch ·  (UTC)";
    QTest::newRow("missing") << Json{{"clock_type", "in"}, {"clocked_at", "09:00"}} << ""
                             << "Entrada · 09:00 (UTC)";
}

void TimeclockTest::receiptHash()
{
    QFETCH(Json, receipt);
    QFETCH(QString, line);
    QFETCH(QString, record);
    // The dialog's texts come from the answer alone, so it can be built without a host or a tab.
    const ClockReceiptDialog dialog(receipt);
    QCOMPARE(dialog.receiptLine(), line);
    QCOMPARE(dialog.recordLine(), record);
}

void TimeclockTest::secondPressWhileBusy()
{
    // The slow answer keeps the first clocking under way while the other two presses are made.
    m_fake.on("POST", clockPath, FakeResponse::json({{"data", {{"clock_type", "in"}}}}).afterHeaders(300ms));
    FichadorTab *tab = openLoaded(Json{{"state", "out"}});
    auto first = tab->clockWith(QStringLiteral("in"));
    QVERIFY(tab->busy());
    auto second = tab->clockWith(QStringLiteral("in"));
    syncWait(std::move(second)); // returns at once
    // The third press takes the way of the button. It must be ignored like the second, since each
    // sending has an id of its own and the server would see a new entry.
    tab->clock(QStringLiteral("in"));
    QTRY_VERIFY(top<ClockReceiptDialog>(m_app->dialogs.get()));
    top<ClockReceiptDialog>(m_app->dialogs.get())->close();
    syncWait(std::move(first));
    // Time for a wrongly sent request to arrive; without it the count could be taken too early.
    QTest::qWait(50);
    QCOMPARE(requestsTo(clockPath), 1);
}

// Two places where a clocking can fail: the request itself, or the reading of the day after a
// receipt that was given.
void TimeclockTest::clockFailures_data()
{
    QTest::addColumn<bool>("failPost");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("dashboards");
    // A refused clocking reads the day again: the server may already hold it.
    QTest::newRow("post refused") << true << "Ya has fichado la entrada." << 2;
    QTest::newRow("reload after the receipt fails") << false << "HTTP 422" << 2;
}

void TimeclockTest::clockFailures()
{
    QFETCH(bool, failPost);
    QFETCH(QString, message);
    QFETCH(int, dashboards);
    if (failPost)
        m_fake.on("POST", clockPath, FakeResponse::json({{"message", "Ya has fichado la entrada."}}, 409));
    else
        m_fake.on("POST", clockPath, FakeResponse::json({{"data", {{"clock_type", "in"}}}}));
    FichadorTab *tab = openLoaded(Json{{"state", "out"}});
    // Replaced once the tab has loaded, so the reload fails in both rows. Its empty body carries
    // no message, which is why the text falls back to "HTTP 422".
    m_fake.on("GET", dashboardPath, FakeResponse::raw(422, "application/json", "{}"));
    auto task = tab->clockWith(QStringLiteral("in"));
    if (!failPost) {
        QTRY_VERIFY(top<ClockReceiptDialog>(m_app->dialogs.get()));
        top<ClockReceiptDialog>(m_app->dialogs.get())->close();
    }
    syncWait(std::move(task));
    // After a refusal the server's own reason is shown, and the reload that fails afterwards must
    // not replace it.
    QCOMPARE(m_app->messenger->text(), message);
    QVERIFY(!tab->busy());
    QCOMPARE(requestsTo(dashboardPath), dashboards);
    // A failed reload after a refusal leaves the old day on the screen; after a receipt the old
    // day is known to be out of date, and the tab shows the error.
    QCOMPARE(tab->snapshot().showsError(), !failPost);
}

void TimeclockTest::lostAnswerShowsTheServersDay()
{
    FichadorTab *tab = openLoaded(Json{{"state", "out"}});
    // The tenant made the entry, but its answer never came.
    m_fake.on("POST", clockPath, FakeResponse::close());
    // Slow on purpose: it leaves time to see the tab free again while the day on the screen is
    // still the old one.
    m_fake.on("GET", dashboardPath, FakeResponse::json({{"data", {{"state", "in"}}}}).afterHeaders(1500ms));
    const QString shownBefore = tab->clockHeadline();
    auto clocking = tab->clockWith(QStringLiteral("in"));
    // The button is free again while the day is read.
    QTRY_VERIFY(!tab->busy());
    // The same headline shows that the new day has not arrived yet, so the button was freed before
    // the reload ended and not by it.
    QCOMPARE(tab->clockHeadline(), shownBefore);
    syncWait(std::move(clocking));
    QVERIFY(!tab->snapshot().showsError());
    QCOMPARE(tab->clockHeadline(), QStringLiteral("Fichaje · ") + fichador::stateLabel(QStringLiteral("in")));
    QStringList offered;
    for (const QVariant &action : tab->actions())
        offered << action.value<ClockAction>().clockType;
    // After the server's day is shown, a second entry must no longer be on offer, or the user
    // would repeat the one that was lost from view.
    QVERIFY2(!offered.contains(QStringLiteral("in")), qPrintable(offered.join(u',')));
    // The next action is another submission: it goes under an id of its own.
    const std::vector<RecordedRequest> before = m_fake.requestsTo(clockPath);
    QVERIFY(!before.empty());
    // Answers with the type of the action about to be sent, the first one offered, so that the
    // receipt fits it.
    m_fake.on("POST", clockPath,
              FakeResponse::json(Json{{"data", {{"clock_type", json::ss(offered.first())}}}}));
    auto next = tab->clockWith(offered.first());
    QTRY_VERIFY(top<ClockReceiptDialog>(m_app->dialogs.get()));
    top<ClockReceiptDialog>(m_app->dialogs.get())->close();
    syncWait(std::move(next));
    const RecordedRequest sent = m_fake.requestsTo(clockPath).back();
    // The id belongs to one submission. If the lost one's id were used again, a server that
    // honours the key would take the new action for a repeat and not record it.
    QVERIFY(sent.header("Idempotency-Key") != before.front().header("Idempotency-Key"));
}

void TimeclockTest::screenGoneMidRequest()
{
    m_fake.on("POST", clockPath, FakeResponse::json({{"data", {{"clock_type", "in"}}}}).afterHeaders(200ms));
    // A `QPointer` turns null when the tab is destroyed, which is how the test can see that
    // happen.
    QPointer<FichadorTab> tab = openLoaded(Json{{"state", "out"}});
    tab->clock(QStringLiteral("in"));
    QVERIFY(tab->busy());
    // Puts another page in place of the tab while its request is under way; the navigator then
    // destroys the tab.
    m_app->navigator->replaceAll({QUrl(QStringLiteral("qrc:/elsewhere.qml")), new QObject});
    m_app->settle();
    QTRY_VERIFY(!tab);
    // Longer than the 200 ms delay of the answer, so the answer comes when the tab is already
    // gone.
    QTest::qWait(400);
    QCOMPARE(requestsTo(clockPath), 1);
    // The late answer must open no receipt and show no message on a screen that has nothing to do
    // with it.
    QCOMPARE(m_app->dialogs->depth(), 0);
    QVERIFY(!m_app->messenger->visible());
}

void TimeclockTest::incidentSheet()
{
    // Built directly with the host for its date picker and with today's date; it needs neither a
    // tab nor a request.
    IncidentSheet sheet(m_app->dialogs.get(), QDate(2026, 3, 7));
    QCOMPARE(sheet.dateText(), QStringLiteral("2026-03-07"));
    QCOMPARE(sheet.typeField()->value(), QStringLiteral("missing_entry"));
    QCOMPARE(sheet.typeField()->options().size(), qsizetype(4));
    QCOMPARE(sheet.detailsField()->maxLength(), 1000);
    // Spaces, line breaks and tabs alone do not count as details.
    sheet.detailsField()->edit(QStringLiteral("   \n\t "));
    QVERIFY(!sheet.canSubmit());
    sheet.detailsField()->edit(QStringLiteral("  Olvidé fichar a las 9  "));
    QVERIFY(sheet.canSubmit());
    // Text beyond the limit is cut and not refused: of 1200 characters 1000 remain.
    sheet.detailsField()->edit(QString(1200, QLatin1Char('a')));
    QCOMPARE(sheet.detailsField()->length(), 1000);

    // An incident can be dated up to four years back and not in the future, so today is both the
    // last day and the one selected first.
    const DatePickerRequest request = sheet.dateRequest();
    QCOMPARE(request.first, QDate(2022, 3, 7));
    QCOMPARE(request.last, QDate(2026, 3, 7));
    QCOMPARE(request.initial, QDate(2026, 3, 7));

    // A picked day replaces the date; a cancelled picker changes nothing.
    auto picking = sheet.pickDate();
    // The picker is already open here, because `pickDate()` runs up to the point where it waits
    // for a choice.
    auto *picker = top<DatePickerModel>(m_app->dialogs.get());
    QVERIFY(picker);
    // The last permitted day is 7 March, so April has nothing to offer.
    QVERIFY(!picker->canShowNextMonth());
    picker->selectDay(2);
    picker->confirm();
    syncWait(std::move(picking));
    QCOMPARE(sheet.dateText(), QStringLiteral("2026-03-02"));
    auto cancelled = sheet.pickDate();
    top<DatePickerModel>(m_app->dialogs.get())->cancel();
    syncWait(std::move(cancelled));
    QCOMPARE(sheet.dateText(), QStringLiteral("2026-03-02"));

    // The body carries the details without the outer spaces, and the type as its code and not as
    // the label shown. The operation id is not part of it; that is added when the request is sent.
    sheet.detailsField()->setText(QStringLiteral("  Salí antes  "));
    sheet.typeField()->choose(2);
    QVERIFY(sheet.body() == Json::parse(R"({"incident_type":"technical_issue","incident_date":"2026-03-02",)"
                                        R"("details":"Salí antes"})"));
}

void TimeclockTest::absenceSheet()
{
    AbsenceSheet sheet(m_app->dialogs.get(), QDate(2026, 3, 7));
    QCOMPARE(sheet.startText(), QStringLiteral("2026-03-07"));
    QCOMPARE(sheet.endText(), QStringLiteral("2026-03-07"));
    // Unlike the incident's details, the notes may stay empty.
    QVERIFY(sheet.canSubmit()); // one day is a valid request
    // An absence can begin as early as yesterday, 6 March 2026, and as late as two years after
    // that day.
    QCOMPARE(sheet.dateRequest(true).first, QDate(2026, 3, 6));
    QCOMPARE(sheet.dateRequest(true).last, QDate(2028, 3, 6));

    // The start may not lie after the end. Whichever day is set last wins and the other one moves
    // to it, so no order of choices gives a reversed period.
    sheet.setStart(QDate(2026, 3, 20)); // after the end: the end follows
    QCOMPARE(sheet.endText(), QStringLiteral("2026-03-20"));
    sheet.setEnd(QDate(2026, 3, 25));
    QCOMPARE(sheet.startText(), QStringLiteral("2026-03-20"));
    // `false` asks for the end and `true` for the start; each picker opens on the day that field
    // holds now.
    QCOMPARE(sheet.dateRequest(false).initial, QDate(2026, 3, 25));
    sheet.setEnd(QDate(2026, 3, 10)); // before the start: the start follows
    QCOMPARE(sheet.startText(), QStringLiteral("2026-03-10"));
    QCOMPARE(sheet.dateRequest(true).initial, QDate(2026, 3, 10));

    auto picking = sheet.pickDate(true);
    auto *picker = top<DatePickerModel>(m_app->dialogs.get());
    QVERIFY(picker);
    picker->selectDay(5); // before yesterday: not pickable
    QCOMPARE(picker->selectedDate(), QDate(2026, 3, 10));
    // The 12th lies after the current end, the 10th, so a choice made in the picker has to move
    // the end just as `setStart()` does.
    picker->selectDay(12);
    picker->confirm();
    syncWait(std::move(picking));
    QCOMPARE(sheet.startText(), QStringLiteral("2026-03-12"));
    QCOMPARE(sheet.endText(), QStringLiteral("2026-03-12"));

    sheet.typeField()->choose(2);
    // Empty notes are sent as an empty text and not left out.
    QVERIFY(sheet.body() == Json::parse(R"({"absence_type":"vacaciones","start_date":"2026-03-12",)"
                                        R"("end_date":"2026-03-12","notes":""})"));
}

// `status` is what the fake answers and `message` what the user must see: the app's own sentence
// after a success, the server's reason after a refusal.
void TimeclockTest::requestsSentAndFailing_data()
{
    QTest::addColumn<bool>("incident");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("incident sent") << true << 201 << "Incidencia enviada para revisión.";
    QTest::newRow("incident refused") << true << 422 << "La fecha no es válida.";
    QTest::newRow("absence sent") << false << 201 << "Ausencia enviada para revisión.";
    QTest::newRow("absence refused") << false << 422 << "La fecha no es válida.";
}

void TimeclockTest::requestsSentAndFailing()
{
    QFETCH(bool, incident);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QString path = incident ? incidentPath : absencePath;
    m_fake.on("POST", path,
              status < 300 ? FakeResponse::json({{"data", {{"id", 4}}}}, status)
                           : FakeResponse::json({{"message", "La fecha no es válida."}}, status));
    FichadorTab *tab = openLoaded(Json{{"state", "out"}});

    // Dismissed: nothing is sent.
    auto dismissed = incident ? tab->createIncident() : tab->createAbsence();
    QCOMPARE(m_app->sheets->depth(), 1);
    m_app->sheets->dismiss();
    syncWait(std::move(dismissed));

    auto task = incident ? tab->createIncident() : tab->createAbsence();
    if (incident) {
        auto *sheet = top<IncidentSheet>(m_app->sheets.get());
        QVERIFY(sheet);
        // The sheet refuses by itself, even when `submit()` is called directly, and stays open
        // with what was entered.
        sheet->submit(); // blank details: refused
        QCOMPARE(m_app->sheets->depth(), 1);
        sheet->detailsField()->edit(QStringLiteral(" Sin fichaje de salida "));
        sheet->submit();
    } else {
        auto *sheet = top<AbsenceSheet>(m_app->sheets.get());
        QVERIFY(sheet);
        sheet->notesField()->edit(QStringLiteral("  Médico  "));
        sheet->submit();
    }
    syncWait(std::move(task));
    const auto posts = m_fake.operationsTo(path);
    // One request in total, which shows that neither the dismissed sheet nor the blank submission
    // sent anything.
    QCOMPARE(int(posts.size()), 1);
    const Json &body = *posts.front().json;
    if (incident) {
        QCOMPARE(json::textOf(body, "details"), QStringLiteral("Sin fichaje de salida"));
        QCOMPARE(json::textOf(body, "incident_date"), QStringLiteral("2026-03-07"));
    } else {
        QCOMPARE(json::textOf(body, "notes"), QStringLiteral("Médico"));
        // The type the sheet starts with, since the test has not chosen one.
        QCOMPARE(json::textOf(body, "absence_type"), QStringLiteral("ausencia"));
    }
    QVERIFY(json::textOf(body, "client_operation_id").startsWith(QStringLiteral("mob-")));
    QCOMPARE(m_app->messenger->text(), message);
    // A stored request changes the day, so the tab reads it again: 2 reads. A refused one changes
    // nothing and leaves it at 1, unlike a refused clocking, which does read again.
    QCOMPARE(requestsTo(dashboardPath), status < 300 ? 2 : 1);
}

// The choices are counts of days back from 7 March 2026. 365 days give the same date a year
// earlier, and 1461 = 4 × 365 + 1 gives the same date in 2022 because 29 February 2024 lies in
// between.
void TimeclockTest::recordsPerPeriod_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("from");
    QTest::newRow("30 days") << 30 << "2026-02-05";
    QTest::newRow("a year") << 365 << "2025-03-07";
    QTest::newRow("4 years") << 1461 << "2022-03-07";
}

void TimeclockTest::recordsPerPeriod()
{
    QFETCH(int, choice);
    QFETCH(QString, from);
    m_fake.on("POST", recordsPath,
              FakeResponse::json({{"data",
                                   {{"period_start", json::ss(from)},
                                    {"period_end", "2026-03-07"},
                                    {"items", Json::array({Json{{"clock_type", "in"},
                                                                {"clocked_at", "2026-03-07T08:59:00"},
                                                                {"timezone", "Europe/Madrid"}},
                                                           Json{{"clock_type", "break_start"}}})}}}}));
    FichadorTab *tab = openLoaded(Json{{"state", "out"}});
    auto task = tab->showLegalRecords();
    auto *periods = top<LegalRecordsPeriodSheet>(m_app->sheets.get());
    QVERIFY(periods);
    QCOMPARE(periods->periods().size(), qsizetype(3));
    periods->choose(choice);
    QTRY_VERIFY(top<LegalRecordsDialog>(m_app->dialogs.get()));
    auto *dialog = top<LegalRecordsDialog>(m_app->dialogs.get());
    // The dialog opens before its records have arrived, so the content has to be waited for
    // separately.
    QTRY_VERIFY(dialog->snapshot().showsContent());
    const auto posts = m_fake.operationsTo(recordsPath);
    QCOMPARE(int(posts.size()), 1);
    const Json &body = *posts.front().json;
    QCOMPARE(json::textOf(body, "from"), from);
    QCOMPARE(json::textOf(body, "until"), QStringLiteral("2026-03-07"));
    QCOMPARE(json::integerOf(body, "limit"), qint64(200));
    // Built from the period in the answer, which is why the fake has to send the expected start
    // back.
    QCOMPARE(dialog->periodLine(), from + QStringLiteral(" — 2026-03-07 · Solo lectura"));
    QCOMPARE(titles(dialog->records()), (QStringList{"Entrada", "Inicio de pausa"}));
    // The missing time and zone leave only the separator between them.
    QCOMPARE(subtitles(dialog->records()), (QStringList{"2026-03-07T08:59:00 · Europe/Madrid", " · "}));
    dialog->close();
    // The task lasts until the dialog is closed; waiting for it earlier would not end.
    syncWait(std::move(task));
}

void TimeclockTest::recordsEmptyAndFailing()
{
    FichadorTab *tab = openLoaded(Json{{"state", "out"}});

    // Dismissing the period choice asks for nothing.
    auto dismissed = tab->showLegalRecords();
    m_app->sheets->dismiss();
    syncWait(std::move(dismissed));
    QCOMPARE(m_app->dialogs->depth(), 0);

    // The delay leaves time to see the dialog with its spinner before the error takes its place.
    m_fake.on("POST", recordsPath, FakeResponse::json({{"message", "No disponible"}}, 422).afterHeaders(300ms));
    auto failing = tab->showLegalRecords();
    top<LegalRecordsPeriodSheet>(m_app->sheets.get())->choose(30);
    QTRY_VERIFY(top<LegalRecordsDialog>(m_app->dialogs.get())); // over the pending load
    auto *dialog = top<LegalRecordsDialog>(m_app->dialogs.get());
    QVERIFY(dialog->snapshot().showsSpinner());
    QTRY_VERIFY(dialog->snapshot().showsError());
    dialog->close();
    syncWait(std::move(failing));

    // Neither items nor an end of the period: a good answer without records, which must show as
    // empty and not as an error.
    m_fake.on("POST", recordsPath, FakeResponse::json({{"data", {{"period_start", "2026-02-05"}}}}));
    auto empty = tab->showLegalRecords();
    top<LegalRecordsPeriodSheet>(m_app->sheets.get())->choose(30);
    QTRY_VERIFY(top<LegalRecordsDialog>(m_app->dialogs.get()));
    dialog = top<LegalRecordsDialog>(m_app->dialogs.get());
    QTRY_VERIFY(dialog->empty());
    // Sharing works without records too. The extract then has its heading alone, with nothing
    // after the dash where the end of the period is missing.
    syncWait(dialog->shareExtract());
    QCOMPARE(m_share->texts.size(), qsizetype(1));
    QCOMPARE(m_share->texts.front().text,
             QStringLiteral("EXTRACTO PERSONAL DE REGISTROS DE JORNADA\nPeriodo: 2026-02-05 — \nConsulta generada "
                            "desde la app del trabajador. La hora del servidor es la referencia.\n"));
    QCOMPARE(m_share->texts.front().subject, QStringLiteral("Extracto personal de registros de jornada"));
    QCOMPARE(m_share->texts.front().title, QStringLiteral("Mis registros de jornada"));
    // A share sheet or mail that opened says nothing more; a text that went to the clipboard
    // alone says so.
    QVERIFY(!m_app->messenger->visible());
    // From here the recording share reports that the text only reached the clipboard.
    m_share->outcome = ShareOutcome::copiedToClipboard;
    dialog->share();
    QTRY_VERIFY(!dialog->tasks()->busy());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Copiado al portapapeles."));
    // Removes the message, or the last check below would see the old one and fail.
    m_app->messenger->clearSnackBars();

    // A failing share sheet shows nothing.
    m_share->failShare = QStringLiteral("sin hoja");
    dialog->share();
    QTRY_VERIFY(!dialog->tasks()->busy());
    QVERIFY(!m_app->messenger->visible());
    dialog->close();
    syncWait(std::move(empty));
}

// Items that are not objects are left out. For the others the three fields keep their places, so a
// missing zone leaves "Salida; 2026-03-02T17:00:00; " with its last separator. An empty line parts
// the heading from the items, and no line break follows the last one.
void TimeclockTest::extractOfMixedItems()
{
    const Json answer = Json::parse(R"({"period_start":"2026-03-01","period_end":"2026-03-07","items":[
        {"clock_type":"in","clocked_at":"2026-03-02T09:00:00","timezone":"Europe/Madrid"},
        "texto", 3, null,
        {"clock_type":"out","clocked_at":"2026-03-02T17:00:00"},
        {"clock_type":"lunch"}]})");
    QCOMPARE(fichador::recordsExtract(answer),
             QStringLiteral("EXTRACTO PERSONAL DE REGISTROS DE JORNADA\nPeriodo: 2026-03-01 — 2026-03-07\n"
                            "Consulta generada desde la app del trabajador. La hora del servidor es la referencia.\n\n"
                            "Entrada; 2026-03-02T09:00:00; Europe/Madrid\nSalida; 2026-03-02T17:00:00; \nlunch; ; "));
}

// The report is asked for when it is first opened. Hiding it, showing it and reloading the
// dashboard do not ask again, even after a failure; that takes `retryReport()`.
void TimeclockTest::reportFetchedOnce()
{
    m_fake.on("GET", reportPath, FakeResponse::json({{"message", "caído"}}, 422));
    FichadorTab *tab = openLoaded(Json{{"state", "out"}});
    QCOMPARE(tab->reportToggleLabel(), QStringLiteral("Ver resumen de 30 días"));
    tab->toggleReport();
    QCOMPARE(tab->reportToggleLabel(), QStringLiteral("Ocultar resumen"));
    QTRY_VERIFY(tab->reportSnapshot().showsError());
    // Hides the report and shows it again, which brings the failed state back without a new
    // request.
    tab->toggleReport();
    tab->toggleReport();
    syncWait(tab->reload());
    QTest::qWait(50);
    QCOMPARE(requestsTo(reportPath), 1);

    // One stray text and nine days. The text is skipped and the first seven days are shown, from
    // the 1st. The date pattern has room for one digit, so the loop must not go beyond 9.
    Json items = Json::array({Json("x")});
    for (int i = 1; i <= 9; ++i)
        items.push_back(Json{{"work_date", json::ss(QStringLiteral("2026-03-0%1").arg(i))}, {"worked_minutes", 480}});
    m_fake.on("GET", reportPath, FakeResponse::json({{"data", {{"items", items}, {"today", {{"worked_minutes", 95}}}}}}));
    tab->retryReport();
    // 95 minutes are 1 h 35 min and 480 are 8 h 0 min, in the same form as the rest of the tab.
    QTRY_VERIFY(tab->reportSnapshot().showsContent());
    QCOMPARE(requestsTo(reportPath), 2);
    QCOMPARE(tab->reportTodayLine(), QStringLiteral("Hoy: 1 h 35 min trabajadas."));
    QCOMPARE(tab->reportDays()->rowCount(), 7);
    QCOMPARE(tab->reportDays()->rowAt(0).title, QStringLiteral("2026-03-01"));
    QCOMPARE(tab->reportDays()->rowAt(0).subtitle, QStringLiteral("8 h 0 min"));
    QVERIFY(!tab->reportEmpty());
}

// The whole way from the list of modules to a working tab, where the other tests build the tab by
// hand. The module differs on purpose: another slug and title, its method in small letters, and
// `clock` as its single operation.
void TimeclockTest::homeShellShowsTheTab()
{
    m_fake.on("GET", QStringLiteral("/staff/auth/me"), FakeResponse::json({{"data", {{"id", 7}}}}));
    m_fake.on("POST", QStringLiteral("/staff/auth/heartbeat"), FakeResponse::json(Json::object()));
    m_fake.on("GET", QStringLiteral("/staff/modules"),
              FakeResponse::json({{"items",
                                   Json::array({Json{{"slug", "fichaje"},
                                                     {"title", "Mi fichaje"},
                                                     {"screen_type", "time_clock_v1"},
                                                     {"version", 1},
                                                     {"operations", Json::array({Json{{"id", "clock"},
                                                                                      {"methods", Json::array({"post"})}}})}}})}}));
    m_fake.on("GET", QStringLiteral("/staff/modules/fichaje/dashboard"),
              FakeResponse::json({{"data", {{"state", "in"}}}}));
    // Must come before the shell is created: the routes are what connects a module of type
    // `time_clock_v1` with `FichadorTab`.
    installTimeclockRoutes(m_app->context);
    SessionData staff = session();
    // The same id that `/staff/auth/me` returns above, so the stored session and the server agree
    // about the user.
    staff.userId = 7;
    staff.capabilities = Json::object();
    // Stored before the shell starts, so the session it is given and the stored one are the same.
    syncWait(SessionStore(m_app->storage, m_app->preferences).save(staff));
    HomeScreenTiming timing;
    // A minute is far longer than the test, so the periodic checks do not mix their requests into
    // it.
    timing.checkInterval = 60s;
    timing.presenceInterval = 60s;
    auto *shell = new HomeScreen(m_app->context, staff, false, timing);
    m_app->navigator->replaceAll({HomeScreen::pageSource(), shell});
    // Connected before the event loop runs again, so the signal cannot be missed.
    QSignalSpy loaded(shell, &HomeScreen::modulesLoaded);
    QVERIFY(loaded.wait(5000));
    // The key is "module:" and the slug, while the section's body is found by its title in the
    // next step.
    shell->selectResource(QStringLiteral("module:fichaje"));
    HomeSectionBody *body = shell->bodyOf(QStringLiteral("Mi fichaje"));
    QVERIFY(body);
    auto *tab = qobject_cast<FichadorTab *>(body->screenModel());
    QVERIFY(tab);
    QTRY_VERIFY(tab->snapshot().showsContent());
    // The headline takes the module's title, not a fixed word: "Mi fichaje" here, "Fichaje" in the
    // other tests.
    QCOMPARE(tab->clockHeadline(), QStringLiteral("Mi fichaje · Jornada en curso"));
    // Shows that "post" in small letters counts as POST. The module lists no `records`, so the
    // legal records stay hidden.
    QVERIFY(tab->canClock());
    QVERIFY(!tab->showsCompliance());
}

QTEST_MAIN(TimeclockTest)
#include "timeclock_test.moc"
