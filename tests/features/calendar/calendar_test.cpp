/*
 * Drives the calendar section against a fake CRM: the JSON readers for kind, urgency, date and id,
 * then the agenda tab, then the create sheet. The readers are called directly on table rows, while
 * the tab and the sheet work on answers registered on m_fake, which must be in place before the
 * call that requests them. init() gives each test its own base address and a clock at 16 December
 * 2026, 14:20, and expected texts such as "16/12 · 15:00" follow from that instant. Opened records
 * do not reach a real detail screen; a replaced route collects them in m_opened.
 */
#include "core/network/crm_api.h"
#include "core/presentation/date_picker_model.h"
#include "core/presentation/time_picker_model.h"
#include "features/calendar/calendar_create_sheet.h"
#include "features/calendar/calendar_routes.h"
#include "features/calendar/calendar_tab.h"
#include "features/calendar/calendar_visuals.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;
using namespace calendar_visuals;

Q_DECLARE_METATYPE(Json)

namespace {

// The arguments of one recordDetail call, without its session.
struct OpenedRecord
{
    QString endpoint;
    QString title;
    QString icon;
    // The agenda element itself, so a test can compare it as a whole with what was served.
    Json initialRecord;
};

// Year and month are fixed: local(16, 14, 20) is 2026-12-16 14:20 in the device's zone.
QDateTime local(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::LocalTime);
}

// Creating an event posts to the bare path, so counting requests to this one, query included,
// gives the agenda loads alone.
const QString agendaPath = QStringLiteral("/staff/calendar?range=today_7d");

} // namespace

/// The agenda: kinds, urgency and date lines, which ids open, the section and its sheet.
class CalendarTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this once before the first test, while init() and cleanup() run around each data
    // row.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void kinds_data();
    void kinds();
    void urgencyAndDateLine_data();
    void urgencyAndDateLine();
    void ids_data();
    void ids();
    void tabLoadsItemsInOrder_data();
    void tabLoadsItemsInOrder();
    void tabFailureRetryAndOpening();
    void createButtonFollowsTheRight();
    void sheetDefaults_data();
    void sheetDefaults();
    void sheetEndFixesAndPickers();
    void sheetSaves();
    void sheetFailureKeepsEverything();

private:
    SessionData session() const;
    // The right to create is granted by default; a test that needs it withheld passes its own
    // arguments.
    CalendarTab *openTab(SectionLink::Arguments arguments = {{QStringLiteral("canCreate"), true}});
    // Takes the answer as text, so a row reaches the reader exactly as written. A later
    // registration for the same path replaces the earlier one, which the retry and reload tests
    // depend on.
    void serveAgenda(const QString &answer)
    {
        m_fake.on("GET", agendaPath, FakeResponse::raw(200, "application/json", answer.toUtf8()));
    }

    FakeCrm m_fake;
    QString m_base;
    // Not reset by init(), so it keeps growing and a base address does not come back within one
    // run.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // SectionContext gets a bare pointer to this link, so it has to live as long as the tab that
    // uses it.
    std::unique_ptr<SectionLink> m_link;
    // Filled by the route set in init(), in the order in which rows were opened.
    std::vector<OpenedRecord> m_opened;
};

void CalendarTest::init()
{
    m_fake.reset();
    // The first row run uses /t1, the next /t2 and so on, which keeps the requests of one test
    // apart from those of another.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>(local(16, 14, 20));
    m_opened.clear();
    // Records the call and answers with a page around a plain QObject, so navigation can go on
    // without the real screen. installCalendarRoutes() runs later, in openTab(), and the opening
    // test relies on it leaving this route alone.
    m_app->context.routes.recordDetail = [this](SessionData, QString endpoint, QString title, QString icon,
                                                Json initialRecord) {
        m_opened.push_back({endpoint, title, icon, initialRecord});
        return NavigatorPage{QUrl(QStringLiteral("qrc:/stand-in/recordDetail.qml")), new QObject};
    };
    // A create sheet loads its participants unasked, so this answer is ready before a test builds
    // one.
    m_fake.on("GET", "/staff/members", FakeResponse::json(Json::parse(R"({"items":[{"id":2,"name":"Luis"}]})")));
}

// Runs after a failed check too, when a sheet or picker may still be open. Those close while the
// context still exists; the context goes next, and the link last because the tab points to it.
void CalendarTest::cleanup()
{
    m_app->sheets->closeAll();
    m_app->dialogs->closeAll();
    m_app.reset();
    m_link.reset();
}

// Reads m_base, so it is of use only once init() has set the address for the current test.
SessionData CalendarTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

// Takes the route the section is registered under instead of constructing the tab directly. The
// order matters: the link exists before the section points to it, and the routes are installed
// before "CalendarTab" is looked up. The cast yields null if the route built some other model.
CalendarTab *CalendarTest::openTab(SectionLink::Arguments arguments)
{
    m_link = std::make_unique<SectionLink>(std::move(arguments), std::nullopt, nullptr);
    installCalendarRoutes(m_app->context);
    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("calendar");
    section.link = m_link.get();
    const NavigatorPage page = (*m_app->context.routes.sectionScreen(QStringLiteral("CalendarTab")))(section);
    m_app->navigator->replaceAll(page);
    return qobject_cast<CalendarTab *>(page.model);
}

void CalendarTest::kinds_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("icon");
    QTest::newRow("Reunión") << R"({"type":"Reunión"})" << "Reunión" << "#c58b27" << "groups";
    // Case and surrounding blanks do not count: " MEETING " reads as meeting.
    QTest::newRow("meeting upper case") << R"({"type":" MEETING "})" << "Reunión" << "#c58b27" << "groups";
    QTest::newRow("event_type call") << R"({"event_type":"call"})" << "Llamada" << "#72b7d3" << "call";
    // A JSON null counts as a missing type, so event_type decides.
    QTest::newRow("null type, event_type") << R"({"type":null,"event_type":"llamada"})" << "Llamada" << "#72b7d3"
                                           << "call";
    // With both keys present type wins: the result is a task although event_type says call.
    QTest::newRow("tarea") << R"({"type":"tarea","event_type":"call"})" << "Tarea" << "#4ca878" << "task_alt";
    QTest::newRow("appointment") << R"({"type":"appointment"})" << "Cita" << "#bf9de8" << "event_available";
    QTest::newRow("neither") << R"({})" << "Evento" << "#72b7d3" << "calendar_month";
    // An unknown word gets the same neutral tone as an item without a kind.
    QTest::newRow("unknown") << R"({"type":"visita"})" << "Evento" << "#72b7d3" << "calendar_month";
}

// Chains the two steps the agenda uses: itemKind() reads the kind from the item and
// calendarTypeTone() maps it to label, colour and icon. QColor::name() returns lower-case #rrggbb,
// so the expected colours are written that way.
void CalendarTest::kinds()
{
    QFETCH(QString, item);
    QFETCH(QString, label);
    QFETCH(QString, colour);
    QFETCH(QString, icon);
    const CalendarTone tone = calendarTypeTone(itemKind(*json::parse(item)));
    QCOMPARE(tone.label, label);
    QCOMPARE(tone.color.name(), colour);
    QCOMPARE(tone.icon, icon);
}

// The bands count whole days from 16 December: earlier is "Vencido", 0 is "Hoy", 1 is "Mañana", 2
// and 3 are "Próximamente", and 4 or more are "Programado". The rows for the 19th and the 20th pin
// the last boundary.
void CalendarTest::urgencyAndDateLine_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("urgency");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("dateLine");
    QTest::newRow("yesterday") << R"({"start_at":"2026-12-15T17:00:00"})" << "Vencido" << "#b43831" << "15/12 · 17:00";
    QTest::newRow("today") << R"({"start_at":"2026-12-16T09:05:00"})" << "Hoy" << "#c58b27" << "Hoy · 09:05";
    // Without start_at the reader falls back to start, and a blank may stand where the T usually
    // does.
    QTest::newRow("start, else") << R"({"start":"2026-12-17 11:30"})" << "Mañana" << "#72b7d3" << "Mañana · 11:30";
    QTest::newRow("in two days") << R"({"start_at":"2026-12-18T08:00:00"})" << "Próximamente" << "#72b7d3"
                                 << "18/12 · 08:00";
    QTest::newRow("in three days") << R"({"start_at":"2026-12-19T08:00:00"})" << "Próximamente" << "#72b7d3"
                                   << "19/12 · 08:00";
    QTest::newRow("in four days") << R"({"start_at":"2026-12-20T08:00:00"})" << "Programado" << "#4ca878"
                                  << "20/12 · 08:00";
    // The date line carries no year, so January 2027 appears simply as 02/01.
    QTest::newRow("next year") << R"({"start_at":"2027-01-02T10:00:00"})" << "Programado" << "#4ca878"
                               << "02/01 · 10:00";
    // A missing start and an unreadable one end alike: itemStart() gives no value, and both the
    // label and the date line have a text for that.
    QTest::newRow("no start") << R"({"title":"x"})" << "Sin fecha" << "#b43831" << "Fecha no disponible";
    QTest::newRow("unreadable start") << R"({"start_at":"el jueves"})" << "Sin fecha" << "#b43831"
                                      << "Fecha no disponible";
    // A value with a zone is shown in UTC, whatever the device's zone.
    QTest::newRow("zone suffix") << R"({"start_at":"2026-12-17T00:30:00+02:00"})" << "Hoy" << "#c58b27"
                                 << "Hoy · 22:30";
}

// The day is passed in, so the result does not depend on the context's clock. In the zone row,
// 00:30 at +02:00 on the 17th is 22:30 UTC on the 16th, which moves the item from "Mañana" to
// "Hoy" and changes the printed hour as well.
void CalendarTest::urgencyAndDateLine()
{
    QFETCH(QString, item);
    QFETCH(QString, urgency);
    QFETCH(QString, colour);
    QFETCH(QString, dateLine);
    const std::optional<QDateTime> start = itemStart(*json::parse(item));
    const QDate today(2026, 12, 16);
    QCOMPARE(calendarUrgency(start, today).label, urgency);
    QCOMPARE(calendarUrgency(start, today).color.name(), colour);
    QCOMPARE(formatCalendarDate(start, today), dateLine);
}

// An id opens only as one kind, one colon and a positive whole number. Rows with an empty kind and
// 0 stand for ids that give no link.
void CalendarTest::ids_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("number");
    QTest::newRow("task:15") << R"({"id":"task:15"})" << "task" << qint64(15);
    QTest::newRow("event:7") << R"({"id":"event:7"})" << "event" << qint64(7);
    // A second colon makes the id invalid; the reader does not settle for the last part.
    QTest::newRow("a:b:3") << R"({"id":"a:b:3"})" << "" << qint64(0);
    QTest::newRow("task:0") << R"({"id":"task:0"})" << "" << qint64(0);
    QTest::newRow("x") << R"({"id":"x"})" << "" << qint64(0);
    QTest::newRow("negative") << R"({"id":"task:-3"})" << "" << qint64(0);
    QTest::newRow("fraction") << R"({"id":"task:1.5"})" << "" << qint64(0);
    // A bare JSON number names no kind, so there is nothing to build a path from.
    QTest::newRow("number id") << R"({"id":15})" << "" << qint64(0);
}

void CalendarTest::ids()
{
    QFETCH(QString, item);
    QFETCH(QString, kind);
    QFETCH(qint64, number);
    const std::optional<CalendarRecordLink> link = recordLink(*json::parse(item));
    // The expected number doubles as the flag: 0 means that no link may come back.
    QCOMPARE(link.has_value(), number > 0);
    if (link)
        QVERIFY(*link == (CalendarRecordLink{kind, number}));
}

void CalendarTest::tabLoadsItemsInOrder_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("titles");
    // The items list wins over data, and the served order stays. The second element has no title,
    // so its name "A" is shown; the empty object has neither and falls back to "Evento".
    QTest::newRow("items") << R"({"items":[{"title":"B","start_at":"2026-12-20T10:00:00"},{"name":"A"},{}],
                                  "data":[{"title":"no"}]})"
                           << QStringList{"B", "A", "Evento"};
    // An object under items is not a list, so the reader moves on to data.
    QTest::newRow("data") << R"({"items":{"title":"no"},"data":[{"title":"C"}]})" << QStringList{"C"};
    // Lists nested deeper are not searched, and the result is an empty agenda instead of an error.
    QTest::newRow("neither") << R"({"data":{"items":[{"title":"no"}]}})" << QStringList{};
    QTest::newRow("an element that is no object") << R"({"items":["texto",{"title":"D"}]})"
                                                   << QStringList{"Evento", "D"};
}

void CalendarTest::tabLoadsItemsInOrder()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, titles);
    serveAgenda(answer);
    CalendarTab *tab = openTab();
    // Loading starts with the page, so the spinner is there before the event loop has delivered an
    // answer.
    QVERIFY(tab->snapshot().showsSpinner());
    QTRY_VERIFY(tab->snapshot().showsContent());
    CalendarEventListModel *events = tab->events();
    QStringList shown;
    for (int row = 0; row < events->rowCount(); ++row)
        shown << events->data(events->index(row), CalendarEventListModel::TitleRole).toString();
    QCOMPARE(shown, titles);
    QCOMPARE(tab->empty(), titles.isEmpty());
    // Looks at the first title only. The "items" row also has an "Evento", but in last place, so
    // this branch runs just for the row whose first element is a plain string.
    if (titles.startsWith(QStringLiteral("Evento"))) {
        // The element that is no object: an undated event that does not open.
        QCOMPARE(events->data(events->index(0), CalendarEventListModel::UrgencyLabelRole).toString(),
                 QStringLiteral("Sin fecha"));
        QVERIFY(!events->data(events->index(0), CalendarEventListModel::OpensRole).toBool());
        tab->openAt(0);
        QVERIFY(m_opened.empty());
    }
}

// Walks one tab through a failed load, a retry, the opening of its rows and a pull to refresh,
// changing the served agenda before each load.
void CalendarTest::tabFailureRetryAndOpening()
{
    m_fake.on("GET", agendaPath, FakeResponse::json({{"message", "Error interno"}}, 500));
    CalendarTab *tab = openTab();
    QTRY_VERIFY(!tab->snapshot().waiting);
    QVERIFY(tab->snapshot().showsError());

    // Three of the four ids can be opened; "task:0" is refused because its number is not positive.
    serveAgenda(R"({"items":[{"id":"task:15","title":"Oferta"},{"id":"event:7","type":"meeting"},
                             {"id":"a/b:3"},{"id":"task:0"}]})");
    tab->retry();
    QVERIFY(tab->snapshot().showsSpinner());
    QTRY_VERIFY(tab->snapshot().showsContent());
    for (int row = 0; row < 4; ++row)
        tab->openAt(row);
    // openAt() is called for all four rows, and the refused one leaves no entry.
    QCOMPARE(m_opened.size(), std::size_t(3));
    QCOMPARE(m_opened[0].endpoint, QStringLiteral("/staff/calendar/task/15"));
    // The page heading names the kind of record, not the item's own title "Oferta".
    QCOMPARE(m_opened[0].title, QStringLiteral("Tarea"));
    QCOMPARE(m_opened[0].icon, QStringLiteral("task_alt"));
    QVERIFY(m_opened[0].initialRecord == Json::parse(R"({"id":"task:15","title":"Oferta"})"));
    QCOMPARE(m_opened[1].endpoint, QStringLiteral("/staff/calendar/event/7"));
    // Heading and icon follow the kind in the id. The item's type is meeting, which in the agenda
    // would give "Reunión" and groups, yet "event:7" opens as "Evento" with calendar_month.
    QCOMPARE(m_opened[1].title, QStringLiteral("Evento"));
    QCOMPARE(m_opened[1].icon, QStringLiteral("calendar_month"));
    // The kind part is one path segment.
    QCOMPARE(m_opened[2].endpoint, QStringLiteral("/staff/calendar/a%2Fb/3"));

    // A pull shows the spinner until the new answer.
    m_fake.on("GET", agendaPath, FakeResponse::raw(200, "application/json", R"({"items":[]})").afterHeaders(60ms));
    // The pull is started here and awaited further down; the check in between sees the waiting
    // state because the answer is held back for 60 ms.
    auto pull = tab->refresher()->refresh();
    QVERIFY(tab->snapshot().waiting);
    syncWait(std::move(pull));
    QVERIFY(tab->empty());
    QCOMPARE(CalendarTab::labels().emptyTitle, QStringLiteral("No hay eventos próximos"));
}

void CalendarTest::createButtonFollowsTheRight()
{
    serveAgenda(R"({"items":[]})");
    CalendarTab *tab = openTab({{QStringLiteral("canCreate"), false}});
    QTRY_VERIFY(tab->snapshot().showsContent());
    QVERIFY(!tab->canCreate());
    // create() checks the right itself, so calling it without the right opens no sheet.
    tab->create();
    QCOMPARE(m_app->sheets->depth(), 0);

    // Back online: the shell hands the right in again.
    m_link->setArguments({{QStringLiteral("canCreate"), true}});
    // The tab follows the link's new arguments without being opened again.
    QVERIFY(tab->canCreate());
    tab->create();
    QCOMPARE(m_app->sheets->depth(), 1);
    auto *sheet = qobject_cast<CalendarCreateSheet *>(m_app->sheets->topModel());
    QVERIFY(sheet);
    sheet->titleField()->edit(QStringLiteral("Visita"));
    m_fake.on("POST", "/staff/calendar", FakeResponse::json(Json{{"data", {{"id", "event:9"}}}}, 201));
    // The new agenda has to be served before save(), because closing the sheet starts the reload.
    serveAgenda(R"({"items":[{"id":"event:9","title":"Visita"}]})");
    syncWait(sheet->save());
    QCOMPARE(m_app->sheets->depth(), 0);
    // The agenda reloads once the sheet closed with true.
    QTRY_COMPARE(tab->events()->rowCount(), 1);
    // One load came from opening the tab and one from the saved event; the refused create() caused
    // none.
    QCOMPARE(m_fake.requestsTo(agendaPath).size(), std::size_t(2));
}

// The start is the next full hour strictly after now: 14:20 gives 15:00, and 9:00 sharp gives
// 10:00. At 23:40 it rolls over to midnight of the following day, and the end, one hour later,
// goes with it.
void CalendarTest::sheetDefaults_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("startText");
    QTest::addColumn<QString>("endText");
    QTest::newRow("14:20") << local(16, 14, 20) << local(16, 15, 0) << "16/12 · 15:00" << "16/12 · 16:00";
    QTest::newRow("23:40") << local(16, 23, 40) << local(17, 0, 0) << "17/12 · 00:00" << "17/12 · 01:00";
    QTest::newRow("on the hour") << local(16, 9, 0) << local(16, 10, 0) << "16/12 · 10:00" << "16/12 · 11:00";
}

void CalendarTest::sheetDefaults()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, start);
    QFETCH(QString, startText);
    QFETCH(QString, endText);
    // Set before the sheet is built, since the default times are checked right after construction.
    m_app->clock->current = now;
    CalendarCreateSheet sheet(m_app->context, session());
    QCOMPARE(sheet.startAt(), start);
    QCOMPARE(sheet.endAt(), start.addSecs(3600));
    QCOMPARE(sheet.startText(), startText);
    QCOMPARE(sheet.endText(), endText);
    QCOMPARE(sheet.members()->title(), QStringLiteral("Participantes"));
    // The participants' load began with the sheet; it is awaited here, before the local sheet goes
    // out of scope.
    QTRY_VERIFY(!sheet.members()->membersState().waiting);
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/staff/members?for=calendar")).size(), std::size_t(1));
}

// The checks build on one another, each starting from the times the one before left. The clock at
// 14:20 gives 15:00 to 16:00 at first, so a start of 18:00 lies past the end and moves it to
// 19:00.
void CalendarTest::sheetEndFixesAndPickers()
{
    CalendarCreateSheet sheet(m_app->context, session());
    // A start after the end pulls the end to one hour after it.
    sheet.setStart(local(16, 18, 0));
    QCOMPARE(sheet.endAt(), local(16, 19, 0));
    // A start before the end leaves the end.
    sheet.setStart(local(16, 17, 0));
    QCOMPARE(sheet.endAt(), local(16, 19, 0));
    // An end before the start becomes one hour after the start; an equal one stays.
    sheet.setEnd(local(16, 16, 0));
    QCOMPARE(sheet.endAt(), local(16, 18, 0));
    sheet.setEnd(local(16, 17, 0));
    QCOMPARE(sheet.endAt(), local(16, 17, 0));

    // The date picker, then the time picker, both starting at the value.
    auto picking = sheet.pickDateTime(true);
    // The first dialog is up as soon as the call returns, so it needs no waiting.
    QCOMPARE(m_app->dialogs->depth(), 1);
    auto *day = qobject_cast<DatePickerModel *>(m_app->dialogs->topModel());
    QVERIFY(day);
    QCOMPARE(day->selectedDate(), QDate(2026, 12, 16));
    day->selectDay(20);
    day->confirm();
    // The time picker opens only after the confirmed day has been handled, which takes a turn of
    // the event loop; hence the wait.
    QTRY_VERIFY(qobject_cast<TimePickerModel *>(m_app->dialogs->topModel()));
    auto *time = qobject_cast<TimePickerModel *>(m_app->dialogs->topModel());
    QCOMPARE(time->time(), QTime(17, 0));
    // Only the minute changes; the hour stays at the 17 the picker started with.
    time->setMinute(45);
    time->confirm();
    syncWait(std::move(picking));
    QCOMPARE(sheet.startAt(), local(20, 17, 45));
    // The end stood at 17:00 on the 16th, now before the new start of 17:45 on the 20th, so the
    // one-hour rule applies to picked values too.
    QCOMPARE(sheet.endAt(), local(20, 18, 45));

    // Cancelling either picker changes nothing.
    auto cancelled = sheet.pickDateTime(false);
    // Passing false picks the end. The day is confirmed and only the time is cancelled, which
    // shows that a half-finished choice is not applied.
    qobject_cast<DatePickerModel *>(m_app->dialogs->topModel())->confirm();
    QTRY_VERIFY(qobject_cast<TimePickerModel *>(m_app->dialogs->topModel()));
    qobject_cast<TimePickerModel *>(m_app->dialogs->topModel())->cancel();
    syncWait(std::move(cancelled));
    QCOMPARE(sheet.endAt(), local(20, 18, 45));
}

// Follows a sheet opened through the sheet host from a refused blank title to the single request
// it finally sends.
void CalendarTest::sheetSaves()
{
    m_app->sheets->closeAll();
    CalendarCreateSheet *sheet = nullptr;
    // The pending result ends with the value the sheet closes with. It is kept while the test
    // works on the sheet and awaited near the end.
    auto showing = m_app->sheets->show<bool>(CalendarCreateSheet::request(m_app->context, session()));
    sheet = qobject_cast<CalendarCreateSheet *>(m_app->sheets->topModel());
    QVERIFY(sheet);

    // A blank title: the field says so and nothing is sent.
    sheet->titleField()->edit(QStringLiteral("   "));
    syncWait(sheet->save());
    QCOMPARE(sheet->titleField()->errorText(), QStringLiteral("El título es obligatorio."));
    QVERIFY(m_fake.requestsTo(QStringLiteral("/staff/calendar")).empty());

    sheet->titleField()->edit(QStringLiteral("  Visita a Getafe "));
    sheet->members()->setSelectedIds({});
    // Emits the signal by hand in place of a user's choice. Id 5 is not in the served member list
    // and is still sent as given.
    Q_EMIT sheet->members()->changed({2, 5});
    m_fake.on("POST", "/staff/calendar", FakeResponse::json(Json{{"data", {{"id", "event:9"}}}}).afterHeaders(50ms));
    sheet->submit();
    // submit() returns while the request runs; the 50 ms delay of the answer keeps it running for
    // the second call.
    QVERIFY(sheet->saving());
    sheet->submit(); // refused while one runs
    const std::optional<bool> closed = syncWait(std::move(showing));
    QCOMPARE(closed, std::optional<bool>(true));
    const std::vector<RecordedRequest> sent = m_fake.requestsTo(QStringLiteral("/staff/calendar"));
    // A single request covers both refusals: the blank title and the second submit().
    QCOMPARE(sent.size(), std::size_t(1));
    Json body = *sent.front().json;
    // This id is generated, so it is only checked for content and then removed from the copy; the
    // rest can be compared as exact text.
    QVERIFY(!json::textOf(body, "client_operation_id").isEmpty());
    body.erase("client_operation_id");
    // The exact text also pins the key order, the trimmed title, the empty description that is
    // sent all the same, and local times with milliseconds but no zone.
    QCOMPARE(json::dump(body), QStringLiteral(R"({"event_type":"event","title":"Visita a Getafe","description":"",)"
                                              R"("start_at":"2026-12-16T15:00:00.000","end_at":"2026-12-16T16:00:00.000",)"
                                              R"("staff_user_ids":[2,5]})"));
}

void CalendarTest::sheetFailureKeepsEverything()
{
    auto showing = m_app->sheets->show<bool>(CalendarCreateSheet::request(m_app->context, session()));
    auto *sheet = qobject_cast<CalendarCreateSheet *>(m_app->sheets->topModel());
    sheet->titleField()->edit(QStringLiteral("Visita"));
    sheet->descriptionField()->edit(QStringLiteral("Llevar el catálogo"));
    m_fake.on("POST", "/staff/calendar", FakeResponse::json({{"message", "No se pudo guardar el evento."}}, 422));
    // A refused save still completes normally; the server's message goes to errorText() and the
    // sheet stays open.
    syncWait(sheet->save());
    QCOMPARE(sheet->errorText(), QStringLiteral("No se pudo guardar el evento."));
    QVERIFY(!sheet->saving());
    QCOMPARE(m_app->sheets->depth(), 1);
    QCOMPARE(sheet->descriptionField()->text(), QStringLiteral("Llevar el catálogo"));

    // The next try clears the error and closes the sheet.
    m_fake.on("POST", "/staff/calendar", FakeResponse::json(Json{{"data", {{"id", "event:9"}}}}));
    syncWait(sheet->save());
    // The result of show() stayed pending through the failed try and ends with true only now.
    QCOMPARE(syncWait(std::move(showing)), std::optional<bool>(true));
}

// Starts a QCoreApplication, so no display is needed. The .moc include supplies the meta-object
// code for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(CalendarTest)
#include "calendar_test.moc"
