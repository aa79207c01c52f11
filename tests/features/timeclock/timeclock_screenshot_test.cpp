/*
 * Drives the time clock tab in a real window against a scripted CRM, saving pictures of its
 * screens in the light and dark themes and checking two behaviours that need real input or real
 * layout. A test first registers its answers on `m_fake`, then calls `openTab()`, then builds
 * `m_window` around the tab: the tab reads its dashboard by itself, so an answer registered later
 * would come too late. From there the steps go partly through the tab's own methods and partly
 * through clicks and typing, and `item()` looks in the window for what should have appeared. The
 * sheets, dialogs and messages are drawn by hosts in the same window, which share their models
 * with `m_app`.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "features/timeclock/fichador_dialogs.h"
#include "features/timeclock/fichador_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/long_text.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"
#include "tests/support/message_clearance.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The plugins are linked statically, so nothing else in the program refers to them; without these
// lines the linker may drop them and the QML imports would fail at run time.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_TimeclockPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// One working day in progress, with something to show in each card. The minutes agree with each
// other: 8745 worked less 9600 planned is -855 extra, shown as -14 h 15 min.
// `geolocation_required` makes the location note appear and blocks clocking. `screens()` later
// replaces that entry by its exact text, so keep its spelling, without a space after the colon.
const char dashboardAnswer[] = R"({"data":{
    "location_policy":{"geolocation_required":true,"geofence_enabled":false},
    "state":"in",
    "today":{"worked_minutes":185},
    "history":[{"clock_type":"in","clocked_at":"2026-03-07T08:58:00"},
               {"clock_type":"out","clocked_at":"2026-03-06T17:02:00"}],
    "absences":[{"absence_type":"vacaciones","status":"pending","start_date":"2026-04-01","end_date":"2026-04-05"}],
    "incidents":[{"incident_type":"missing_exit","status":"reported","incident_date":"2026-03-02","details":"Salí a las 18:00"}],
    "month_summary":{"planned_minutes":9600,"worked_minutes":8745,"extra_minutes":-855},
    "upcoming_shifts":[{"work_date":"2026-03-09","planned_start":"09:00","planned_end":"17:00","schedule_name":"Jornada partida"}],
    "employment_profile":{"schedule_name":"Jornada partida","start_time":"09:00","end_time":"17:00"},
    "compliance":{"record_retention_years":4}
}})";

// Three finished days, newest first, with uneven minutes so that the rows differ: 484 is 8 h 4 min
// and 470 is 7 h 50 min.
const char reportAnswer[] = R"({"data":{"today":{"worked_minutes":185},"items":[
    {"work_date":"2026-03-06","worked_minutes":484},{"work_date":"2026-03-05","worked_minutes":470},
    {"work_date":"2026-03-04","worked_minutes":495}]}})";

// The period is the one the 30-day choice gives on 7 March: 30 days back is 5 February. The items
// hold the four clock types, so the picture shows a label for each.
const char recordsAnswer[] = R"({"data":{"period_start":"2026-02-05","period_end":"2026-03-07","items":[
    {"clock_type":"in","clocked_at":"2026-03-07T08:58:00","timezone":"Europe/Madrid"},
    {"clock_type":"out","clocked_at":"2026-03-06T17:02:00","timezone":"Europe/Madrid"},
    {"clock_type":"break_end","clocked_at":"2026-03-06T14:31:00","timezone":"Europe/Madrid"},
    {"clock_type":"break_start","clocked_at":"2026-03-06T14:00:00","timezone":"Europe/Madrid"}]}})";

// A module that permits the six operations, each with the method the tab looks for. `records` is a
// POST although it only reads; listed under GET it would hide the legal records, as the gating
// test in timeclock_test.cpp shows.
StaffMobileModule everyOperation()
{
    Json operations = Json::array();
    for (const char *id : {"dashboard", "report"})
        operations.push_back(Json{{"id", id}, {"methods", Json::array({"GET"})}});
    for (const char *id : {"clock", "incident_create", "absence_create", "records"})
        operations.push_back(Json{{"id", id}, {"methods", Json::array({"POST"})}});
    return StaffMobileModule::fromJson(Json{{"slug", "fichador"}, {"screen_type", "time_clock_v1"},
                                            {"operations", operations}});
}

} // namespace

/// Renders the time clock under a display server, in both themes: the tab with its alerts
/// open and the report shown, the receipt, both sheets and the legal records.
class TimeclockScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void screens_data();
    void screens();
    void sheetShowsAgainWhatWasGiven_data();
    void sheetShowsAgainWhatWasGiven();
    void longIncidentDetailsShowWhole();

private:
    FichadorTab *openTab();
    // Searches afresh on each call, because QML may create and destroy items as lists scroll and
    // sheets open. The result can be null, which is why callers test it before asking for
    // `isVisible()`. `m_window` must be set first.
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    // Gives the window 500 ms before the grab, so that transitions are not caught halfway. The
    // theme is part of the name, as in `timeclock_tab_dark`, so that the two data rows do not
    // overwrite each other's pictures.
    bool shoot(const QString &name, bool dark)
    {
        return saveScreenshot(grabAfter(m_window.get(), 500ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                              QStringLiteral("timeclock_") + name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
    }

    // Owned here while the tab's section holds a plain pointer to it, so it has to outlive the
    // tab.
    std::unique_ptr<SectionLink> m_link;
};

void TimeclockScreenshotTest::initTestCase()
{
    startCase();
}

void TimeclockScreenshotTest::init()
{
    // Noon of the fixtures' last day, so the 08:58 entry in `dashboardAnswer` belongs to today and
    // the receipt's 12:00:04 follows at once.
    startTest(QDateTime(QDate(2026, 3, 7), QTime(12, 0)));
    m_link = std::make_unique<SectionLink>(
        SectionLink::Arguments{{QStringLiteral("moduleKey"), QStringLiteral("fichador")},
                               {QStringLiteral("title"), QStringLiteral("Fichaje")}},
        everyOperation(), nullptr);
}

void TimeclockScreenshotTest::cleanup()
{
    // Ends the test before the link goes, since the tab still points to it until then.
    endTest();
    m_link.reset();
}

void TimeclockScreenshotTest::cleanupTestCase()
{
    endCase();
}

// Puts a new tab on the navigator as its single page and returns it for direct calls. The caller
// must not delete it. The session points to `m_base`, which is where the fake CRM listens for this
// test.
FichadorTab *TimeclockScreenshotTest::openTab()
{
    SectionContext section;
    section.session.destinationId = QStringLiteral("d1");
    section.session.crmUrl = m_base;
    section.session.email = QStringLiteral("ana@acme.es");
    section.session.accessToken = QStringLiteral("tok");
    section.session.audience = QStringLiteral("staff");
    section.key = QStringLiteral("module:fichador");
    section.title = QStringLiteral("Fichaje");
    section.screen = QStringLiteral("FichadorTab");
    section.link = m_link.get();
    auto *tab = new FichadorTab(m_app->context, section);
    m_app->navigator->replaceAll({FichadorTab::pageSource(), tab});
    return tab;
}

// One row per theme; the whole tour of screens is run again for each.
void TimeclockScreenshotTest::screens_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TimeclockScreenshotTest::screens()
{
    QFETCH(bool, dark);
    // Set before the tab and window exist, so the first frame is already drawn in the right theme.
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/modules/fichador/dashboard", FakeResponse::raw(200, "application/json", dashboardAnswer));
    m_fake.on("GET", "/staff/modules/fichador/report", FakeResponse::raw(200, "application/json", reportAnswer));
    m_fake.on("POST", "/staff/modules/fichador/records", FakeResponse::raw(200, "application/json", recordsAnswer));
    // The hash has 40 characters; the receipt shows its first 12 and an ellipsis, here
    // 9f2c4e81a0b3….
    m_fake.on("POST", "/staff/modules/fichador/clock",
              FakeResponse::json({{"data",
                                   {{"clock_type", "break_start"},
                                    {"clocked_at", "2026-03-07T12:00:04"},
                                    {"timezone", "Europe/Madrid"},
                                    {"receipt_hash", "9f2c4e81a0b3d5f7e6c1a2b3c4d5e6f708192a3b"}}}}));
    FichadorTab *tab = openTab();
    // The three host models are handed to the page as properties. Without them the tab would still
    // open sheets and dialogs in `m_app`, but nothing would draw them in this window and the later
    // lookups would time out.
    m_window = createPageWindow(m_engine, screenHostsQml(), FichadorTab::pageSource(), tab,
                                {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())},
                                 {QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    QVERIFY(m_window);
    // The null test comes first because the list does not exist until the dashboard has arrived
    // and QML has built it; the macro repeats the whole expression until it holds.
    QTRY_VERIFY(item("fichadorList") && item("fichadorList")->isVisible());
    QTRY_VERIFY(item("alertRow") && item("alertRow")->isVisible());
    QVERIFY(item("locationNote")->isVisible());
    QTRY_VERIFY(item("clockButton_break_start"));
    QVERIFY(shoot(QStringLiteral("tab"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // The report card, scrolled into view.
    tab->toggleReport();
    QTRY_VERIFY(item("reportDay") && item("reportDay")->isVisible());
    auto *list = item("fichadorList");
    UI_VERIFY(scrollIntoView(m_window.get(), item("reportCard")));
    QVERIFY(shoot(QStringLiteral("report"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Undoes the scroll to the report card. The list must be at rest before the next steps, or a
    // later picture could catch it moving.
    list->setProperty("contentY", -16);
    UI_VERIFY(waitStill(list));

    // A tenant that asks for a location cannot clock here: the receipt needs one that does not.
    QByteArray withoutLocation(dashboardAnswer);
    // Works on a copy and by exact bytes. If the text is not found, `replace` changes nothing and
    // reports nothing; the mistake would show up below as a wait for the location note to go away
    // that times out.
    withoutLocation.replace("\"geolocation_required\":true", "\"geolocation_required\":false");
    m_fake.on("GET", "/staff/modules/fichador/dashboard", FakeResponse::raw(200, "application/json", withoutLocation));
    tab->retry();
    // Waits for both: the reload being over, and the new policy being in force. A reload that
    // failed would leave the second condition to catch it.
    QTRY_VERIFY(!tab->snapshot().waiting && !tab->showsLocationNote());
    QTRY_VERIFY(item("clockButton_break_start"));
    // Returns at once; the receipt opens when the answer has come.
    tab->clock(QStringLiteral("break_start"));
    QTRY_VERIFY(item("receiptHash") && item("receiptHash")->isVisible());
    QVERIFY(shoot(QStringLiteral("receipt"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // The clocking is still in progress while its receipt is open. Closing it lets the tab reload
    // the day, and it stays busy until that is done, so the next line waits before another screen
    // is opened.
    qobject_cast<ClockReceiptDialog *>(m_app->dialogs->topModel())->close();
    QTRY_VERIFY(!tab->busy());

    tab->reportIncident();
    QTRY_VERIFY(item("incidentSubmit") && item("incidentSubmit")->isVisible());
    // Fills the field through its model instead of the keyboard, which is enough for a picture of
    // a completed sheet.
    qobject_cast<IncidentSheet *>(m_app->sheets->topModel())
        ->detailsField()
        ->setText(QStringLiteral("Olvidé fichar la salida; me fui a las 18:05."));
    QVERIFY(shoot(QStringLiteral("incident_sheet"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Dismissing sends nothing, so no answer for `incident_create` has to be registered in this
    // test.
    m_app->sheets->dismiss();

    tab->requestAbsence();
    QTRY_VERIFY(item("absenceSubmit") && item("absenceSubmit")->isVisible());
    QVERIFY(shoot(QStringLiteral("absence_sheet"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    m_app->sheets->dismiss();

    tab->openLegalRecords();
    // 1461 is the four-year choice in days: 4 × 365 plus one leap day.
    QTRY_VERIFY(item("period_1461") && item("period_1461")->isVisible());
    QVERIFY(shoot(QStringLiteral("periods"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Answers the period sheet, after which the dialog opens and loads `recordsAnswer`.
    qobject_cast<LegalRecordsPeriodSheet *>(m_app->sheets->topModel())->choose(30);
    QTRY_VERIFY(item("recordRow") && item("recordRow")->isVisible());
    QVERIFY(shoot(QStringLiteral("records"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Upper limits for the dialog's content; exactly 540 by 620 still passes.
    QVERIFY(item("dialogContent")->width() <= 540);
    QVERIFY(item("dialogContent")->height() <= 620);
}

// Both sheets go through the same body; `incident` picks the path and the item names there.
void TimeclockScreenshotTest::sheetShowsAgainWhatWasGiven_data()
{
    QTest::addColumn<bool>("incident");
    QTest::newRow("incident") << true;
    QTest::newRow("absence") << false;
}

/// After a request whose outcome is unknown, the sheet opens again with what was given, its
/// days those of the first press although the clock has passed midnight: sending it again is
/// the same request under the same key.
void TimeclockScreenshotTest::sheetShowsAgainWhatWasGiven()
{
    QFETCH(bool, incident);
    const QString action = QStringLiteral("/staff/modules/fichador/") +
                           (incident ? QStringLiteral("incident_create") : QStringLiteral("absence_create"));
    const QString button = incident ? QStringLiteral("reportIncident") : QStringLiteral("requestAbsence");
    const QString submit = incident ? QStringLiteral("incidentSubmit") : QStringLiteral("absenceSubmit");
    const QString details = incident ? QStringLiteral("incidentDetails") : QStringLiteral("absenceNotes");
    const QString typed = QStringLiteral("Olvidé fichar la salida");
    // Half a minute before midnight, so that a short advance later lands on the next day.
    m_app->clock->current = QDateTime(QDate(2026, 3, 7), QTime(23, 59, 30));
    m_fake.on("GET", "/staff/modules/fichador/dashboard",
              FakeResponse::raw(200, "application/json", dashboardAnswer));
    // A 502 leaves open whether the request was stored, unlike a refusal such as 422. That is the
    // case in which the same request must be repeated under its old key.
    m_fake.on("POST", action, FakeResponse::json({{"message", "Error interno"}}, 502));
    FichadorTab *tab = openTab();
    m_window = createPageWindow(m_engine, screenHostsQml(), FichadorTab::pageSource(), tab,
                                {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())},
                                 {QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    QVERIFY(m_window);
    QTRY_VERIFY(item(button) && item(button)->isVisible());
    // Scrolls to the button, clicks it and waits for the text field. The first step that fails is
    // returned as it is, so `UI_VERIFY` reports that step and not a later consequence.
    const auto openSheet = [&]() -> UiStep {
        if (UiStep step = scrollIntoView(m_window.get(), item(button)); !step)
            return step;
        if (UiStep step = clickNamed(m_window.get(), button); !step)
            return step;
        return waitNamed(m_window.get(), details);
    };
    // Reads a field's text. A missing field gives "(none)", so the comparison fails with a
    // readable value instead of following a null pointer.
    const auto shown = [&](const QString &name) {
        QQuickItem *shownItem = findInput(m_window->contentItem(), name);
        return shownItem ? shownItem->property("text").toString() : QStringLiteral("(none)");
    };
    UI_VERIFY(openSheet());
    UI_VERIFY(clickAndType(m_window.get(), findInput(m_window->contentItem(), details), typed));
    UI_VERIFY(clickNamed(m_window.get(), submit));
    QTRY_COMPARE(m_app->messenger->text(), QStringLiteral("Error interno"));
    QTRY_COMPARE(m_app->sheets->depth(), 0);
    // Taken as the base for the later count. It is compared by size and not with 1, so the test
    // does not depend on how many attempts the first submission took.
    const std::vector<RecordedRequest> failed = m_fake.requestsTo(action);
    QVERIFY(!failed.empty());
    // The failure's snack bar lies over the sheet's button; the user waits until it has gone.
    m_app->messenger->clearSnackBars();

    // 90 seconds after 23:59:30 is 00:01:00 on 8 March. A sheet that took today's date again would
    // now show 2026-03-08.
    m_app->clock->advance(90'000);
    m_fake.on("POST", action, FakeResponse::json({{"data", {{"id", 4}}}}));
    UI_VERIFY(openSheet());
    // An incident has one day, an absence a first and a last; each must still be the 7th.
    const QStringList days = incident
                                 ? QStringList{QStringLiteral("incidentDate")}
                                 : QStringList{QStringLiteral("absenceStart"), QStringLiteral("absenceEnd")};
    for (const QString &day : days)
        QCOMPARE(shown(day), QStringLiteral("2026-03-07"));
    QCOMPARE(shown(details), typed);
    UI_VERIFY(clickNamed(m_window.get(), submit));
    QTRY_COMPARE(m_fake.requestsTo(action).size(), failed.size() + 1);
    // The count is read again once the tab's tasks have ended, so that a second, late sending
    // would be noticed too.
    QTRY_VERIFY(!tab->tasks()->busy());
    const std::vector<RecordedRequest> all = m_fake.requestsTo(action);
    QCOMPARE(all.size(), failed.size() + 1);
    // The equal key is what lets a server recognise the repeat. The bodies must match as well,
    // since one key with different contents would no longer be the same request.
    QCOMPARE(all.back().header("Idempotency-Key"), failed.front().header("Idempotency-Key"));
    QVERIFY(*all.back().json == *failed.front().json);
}

/// An incident's details of 200 KB are on the tab to their last words, which scroll into sight.
void TimeclockScreenshotTest::longIncidentDetailsShowWhole()
{
    Json answer = Json::parse(dashboardAnswer);
    // Replaces the text of the first incident in a parsed copy, leaving the rest of the dashboard
    // as it was. The marker closes the long text, and the same marker is searched for at the end
    // of the test, so the two strings must stay equal.
    answer["data"]["incidents"][0]["details"] = json::ss(longRecordText(QStringLiteral("FIN-DEL-TEXTO")));
    m_fake.on("GET", "/staff/modules/fichador/dashboard", FakeResponse::json(answer));
    FichadorTab *tab = openTab();
    m_window = createPageWindow(m_engine, screenHostsQml(), FichadorTab::pageSource(), tab,
                                {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())},
                                 {QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    QVERIFY(m_window);
    QTRY_VERIFY(item("incidentsList") && item("incidentsList")->isVisible());
    UI_VERIFY(scrollToTextEnd(m_window.get(), QStringLiteral("FIN-DEL-TEXTO")));
}

// The class with `Q_OBJECT` is declared in this .cpp and not in a header, so its moc output has to
// be included below the class.
QTEST_MAIN(TimeclockScreenshotTest)
#include "timeclock_screenshot_test.moc"
