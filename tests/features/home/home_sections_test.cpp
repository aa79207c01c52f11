/*
 * Runs table-driven Qt tests over the functions that turn a section list and a session's
 * capabilities into navigation, section keys and screen plans. Each test builds its input with the
 * small helpers below, calls the function directly and compares plain values, so no widget is ever
 * created. Sections are referred to by their position in one vector. The tests therefore translate
 * positions to titles before comparing, and must use the same vector for both steps.
 */
#include "features/home/home_sections.h"

#include "home_test_capabilities.h"

#include <QTest>

using home_test::fullCapabilities;
using home_test::grants;

namespace {

// Only the capabilities differ between tests; the other fields are fixed filler, so a changed
// result can be traced to the capabilities alone.
SessionData sessionWith(Json capabilities)
{
    SessionData session;
    session.destinationId = QStringLiteral("d");
    session.crmUrl = QStringLiteral("https://acme.vantelia.cloud");
    session.email = QStringLiteral("ana@acme.es");
    session.accessToken = QStringLiteral("t");
    session.capabilities = std::move(capabilities);
    return session;
}

// The positions must come from a navigation built on this same vector, because the index is not
// bounds-checked. Order is kept, so comparing the result also checks display order.
QStringList titlesAt(const std::vector<SectionConfig> &sections, const std::vector<int> &positions)
{
    QStringList titles;
    for (int position : positions)
        titles << sections[std::size_t(position)].title;
    return titles;
}

// Returns a reference into the caller's vector, so pass a named vector that outlives the result,
// never a temporary. The first match wins. A missing title ends the whole run through qFatal,
// which does not return; that is why no return follows the loop.
const SectionConfig &titled(const std::vector<SectionConfig> &sections, const QString &title)
{
    for (const SectionConfig &section : sections) {
        if (section.title == title)
            return section;
    }
    qFatal("no section titled %s", qPrintable(title));
}

// The two flags decide only whether a list or form description is present; its content stays
// default. The title is left unset, and tests that need a different slug or a title assign them
// afterwards.
StaffMobileModule module(qint64 version, const char *type, bool list, bool form)
{
    StaffMobileModule m;
    m.slug = QStringLiteral("m");
    m.version = version;
    m.screenType = QString::fromLatin1(type);
    if (list)
        m.list = StaffMobileListUi{};
    if (form)
        m.form = StaffMobileFormUi{};
    return m;
}

} // namespace

/// The shell's pure rules: which sections show where, which modules get a section, and what
/// each section's screen is handed online and offline.
class HomeSectionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs slots by name: navigation_data() fills the table first, then navigation() runs
    // once per row. Renaming one of a pair without the other breaks the link.
    void navigation_data();
    void navigation();
    void hiddenSelectionFallsBackToFirstVisible();
    void sectionKeysKeepTheTwoAgendasApart();
    void supportedModules_data();
    void supportedModules();
    void moduleIcons_data();
    void moduleIcons();
    void moduleScreens();
    void rights_data();
    void rights();
};

void HomeSectionsTest::navigation_data()
{
    // Holds JSON text, except for two special values that navigation() handles itself: an empty
    // string for no capabilities and "full" for the complete set.
    QTest::addColumn<QString>("capabilities");
    QTest::addColumn<QStringList>("quick");
    QTest::addColumn<QStringList>("drawer");
    QTest::addColumn<bool>("quickBar");
    // Inicio needs no capability, yet alone it does not bring up the quick bar. In this table the
    // bar appears in the rows with two or more quick entries.
    QTest::newRow("none") << QString() << QStringList{QStringLiteral("Inicio")} << QStringList{} << false;
    // Only a JSON boolean true counts as a grant; the string "true" and the number 1 leave both
    // sections hidden.
    QTest::newRow("read granted only as text")
        << QStringLiteral(R"({"tasks":{"read":"true"},"notes":{"read":1}})")
        << QStringList{QStringLiteral("Inicio")} << QStringList{} << false;
    QTest::newRow("tasks only") << QStringLiteral(R"({"tasks":{"read":true}})")
                                << QStringList{QStringLiteral("Inicio"), QStringLiteral("Tareas")}
                                << QStringList{} << true;
    // Presupuestos and Facturas are readable here, but the drawer lists just their parent,
    // Finanzas.
    QTest::newRow("finance children stay out of the drawer")
        << QStringLiteral(R"({"finance":{"read":true},"proposals":{"read":true},"invoices":{"read":true}})")
        << QStringList{QStringLiteral("Inicio")} << QStringList{QStringLiteral("Finanzas")} << false;
    QTest::newRow("full") << QStringLiteral("full")
                          << QStringList{QStringLiteral("Inicio"), QStringLiteral("Tareas"),
                                         QStringLiteral("Notas"), QStringLiteral("Chat"),
                                         QStringLiteral("Agenda")}
                          << QStringList{QStringLiteral("Clientes"),    QStringLiteral("Prospectos"),
                                         QStringLiteral("Finanzas"),    QStringLiteral("Tickets"),
                                         QStringLiteral("Formularios"), QStringLiteral("Citas y reservas"),
                                         QStringLiteral("Calendario")}
                          << true;
}

void HomeSectionsTest::navigation()
{
    QFETCH(QString, capabilities);
    QFETCH(QStringList, quick);
    QFETCH(QStringList, drawer);
    QFETCH(bool, quickBar);
    // An empty string is not valid JSON, so it is mapped to an empty object instead of being
    // parsed.
    const Json granted = capabilities == QLatin1String("full") ? fullCapabilities()
                         : capabilities.isEmpty()              ? Json::object()
                                                               : Json::parse(capabilities.toStdString());
    const auto sections = homeSectionCatalogue();
    const HomeNavigation navigation = homeNavigation(sections, sessionWith(granted), 0);
    QCOMPARE(titlesAt(sections, navigation.quick), quick);
    QCOMPARE(titlesAt(sections, navigation.drawer), drawer);
    QCOMPARE(navigation.showsQuickBar(), quickBar);
    // QCOMPARE wants both sides to have the same type, hence the explicit optional around the 0.
    QCOMPARE(navigation.home, std::optional<int>(0));
    QCOMPARE(navigation.selected, 0);
}

void HomeSectionsTest::hiddenSelectionFallsBackToFirstVisible()
{
    auto sections = homeSectionCatalogue();
    // A module section is always visible, whatever the capabilities say.
    StaffMobileModule clock = module(1, "time_clock_v1", false, false);
    // Appended at the end so the catalogue positions used below do not shift; the module's own
    // position is size() - 1.
    sections.push_back(moduleSection(clock));
    const SessionData session = sessionWith(Json::parse(R"({"tasks":{"read":true}})"));
    // A hard-coded catalogue position. The next check fails first if the catalogue is reordered,
    // before the fallback check can mislead.
    const int proposals = 6;
    QCOMPARE(sections[proposals].title, QStringLiteral("Presupuestos"));
    // Only tasks can be read, so position 6 is hidden and the selection moves to 0. The following
    // line is the counterpart: a visible position is kept as requested.
    QCOMPARE(homeNavigation(sections, session, proposals).selected, 0);
    QCOMPARE(homeNavigation(sections, session, 1).selected, 1);
    const HomeNavigation withModule = homeNavigation(sections, session, int(sections.size()) - 1);
    QCOMPARE(withModule.selected, int(sections.size()) - 1);
    // The untitled module is shown as Módulo, and it is the sole drawer entry because tasks.read
    // adds nothing there.
    QCOMPARE(titlesAt(sections, withModule.drawer), QStringList{QStringLiteral("Módulo")});
}

void HomeSectionsTest::sectionKeysKeepTheTwoAgendasApart()
{
    const auto sections = homeSectionCatalogue();
    const SectionConfig &agenda = titled(sections, QStringLiteral("Agenda"));
    const SectionConfig &calendar = titled(sections, QStringLiteral("Calendario"));
    // The plain key is the same for both, so it cannot tell them apart; sectionKey() has to.
    QCOMPARE(agenda.key, calendar.key);
    // Four parts joined by bars: key, path, module slug and title. The slug is empty here, which
    // gives the double bar. For the module below it is the path that is empty: "module:obras",
    // nothing, "obras", "Obras".
    QCOMPARE(sectionKey(agenda), QStringLiteral("calendar|/staff/calendar?range=today_7d||Agenda"));
    QVERIFY(sectionKey(agenda) != sectionKey(calendar));
    StaffMobileModule m = module(1, "list_v1", true, false);
    m.slug = QStringLiteral("obras");
    m.title = QStringLiteral("Obras");
    QCOMPARE(sectionKey(moduleSection(m)), QStringLiteral("module:obras||obras|Obras"));
}

void HomeSectionsTest::supportedModules_data()
{
    QTest::addColumn<qint64>("version");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("form");
    QTest::addColumn<bool>("supported");
    // The cast is needed because a streamed value must have exactly the column's type; a plain 1
    // would be an int.
    QTest::newRow("time clock") << qint64(1) << "time_clock_v1" << false << false << true;
    QTest::newRow("version 2") << qint64(2) << "time_clock_v1" << false << false << false;
    // Both list and form are present, so the unknown type is the only possible reason for the
    // rejection.
    QTest::newRow("unknown type") << qint64(1) << "kanban_v1" << true << true << false;
    // Having a form does not make up for the missing list; the form_v1 row below tests the
    // reverse.
    QTest::newRow("list without list") << qint64(1) << "list_v1" << false << true << false;
    QTest::newRow("list with list") << qint64(1) << "list_v1" << true << false << true;
    QTest::newRow("form without form") << qint64(1) << "form_v1" << true << false << false;
    QTest::newRow("form with form") << qint64(1) << "form_v1" << false << true << true;
    QTest::newRow("energy contracts") << qint64(1) << "energy_contracts_v1" << false << false << true;
}

void HomeSectionsTest::supportedModules()
{
    QFETCH(qint64, version);
    QFETCH(QString, type);
    QFETCH(bool, list);
    QFETCH(bool, form);
    QFETCH(bool, supported);
    // The temporary byte array lives until the end of this full expression, so the pointer stays
    // valid while module() copies the text.
    QCOMPARE(isSupportedModule(module(version, type.toLatin1().constData(), list, form)), supported);
}

void HomeSectionsTest::moduleIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::newRow("schedule") << "schedule"
                              << "schedule_outlined";
    QTest::newRow("assignment") << "assignment"
                                << "assignment_outlined";
    QTest::newRow("calendar") << "calendar"
                              << "calendar_month_outlined";
    QTest::newRow("route") << "route"
                           << "route_outlined";
    // Two different names lead to the same car icon, while a name outside the mapping, as in the
    // last row, gets the extension icon.
    QTest::newRow("car repair") << "car_repair"
                                << "directions_car_outlined";
    QTest::newRow("car") << "directions_car"
                         << "directions_car_outlined";
    QTest::newRow("other") << "bolt"
                           << "extension_outlined";
}

void HomeSectionsTest::moduleIcons()
{
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QCOMPARE(moduleIcon(name), icon);
    // The suffix "_outlined" is 9 characters long, so "route_outlined" must give the glyph
    // "route". An expected icon without that suffix would be cut in the wrong place.
    QCOMPARE(iconGlyph(icon), icon.chopped(9));
}

void HomeSectionsTest::moduleScreens()
{
    // No capabilities at all, which shows that a module's plan does not depend on them.
    const SessionData session = sessionWith(Json::object());
    StaffMobileModule clock = module(1, "time_clock_v1", false, false);
    clock.slug = QStringLiteral("fichaje_oficina");
    clock.title = QStringLiteral("Fichaje");
    const SectionConfig section = moduleSection(clock);
    QCOMPARE(section.title, QStringLiteral("Fichaje"));
    QVERIFY(section.alwaysVisible && !section.quickNav && !section.home && !section.financeChild);
    // The two numbers can become part of a screen's identity. A module ignores them and uses its
    // section key, as checked just below.
    const SectionScreenPlan plan = planSectionScreen(section, session, false, {3, 4});
    QCOMPARE(plan.screen, QStringLiteral("FichadorTab"));
    QCOMPARE(plan.identity, sectionKey(section));
    // The order of the arguments matters in this comparison. The extra parentheses keep the commas
    // inside the braces from being read as separate macro arguments.
    QVERIFY(plan.arguments == (std::vector<std::pair<QString, QVariant>>{
                                  {QStringLiteral("moduleKey"), QStringLiteral("fichaje_oficina")},
                                  {QStringLiteral("title"), QStringLiteral("Fichaje")}}));

    // A section without a slug falls back to the screen's own key.
    SectionConfig bare = section;
    bare.moduleSlug = QString();
    bare.screenType = QStringLiteral("vehicle_capture_v1");
    // The first argument is the module key, here filled from the screen type because the slug was
    // cleared.
    QCOMPARE(planSectionScreen(bare, session, false, {}).arguments.front().second.toString(),
             QStringLiteral("captacion_vehiculos"));
    bare.screenType = QStringLiteral("form_v1");
    QCOMPARE(planSectionScreen(bare, session, false, {}).screen, QStringLiteral("GenericModuleScreen"));

    const auto sections = homeSectionCatalogue();
    // Inicio takes the first number and Presupuestos the second, so a new number gives that screen
    // a new identity. Gastos, checked in between, keeps its section key whatever the numbers are.
    QCOMPARE(planSectionScreen(sections[0], session, false, {3, 4}).identity, QStringLiteral("dashboard_3"));
    QCOMPARE(planSectionScreen(titled(sections, QStringLiteral("Gastos")), session, false, {3, 4}).identity,
             sectionKey(titled(sections, QStringLiteral("Gastos"))));
    QCOMPARE(
        planSectionScreen(titled(sections, QStringLiteral("Presupuestos")), session, false, {3, 4}).identity,
        QStringLiteral("budgets_4"));
    QCOMPARE(planSectionScreen(titled(sections, QStringLiteral("Clientes")), session, false, {}).screen,
             QStringLiteral("SectionList"));
    QCOMPARE(planSectionScreen(titled(sections, QStringLiteral("Calendario")), session, false, {}).screen,
             QStringLiteral("CalendarTab"));
}

void HomeSectionsTest::rights_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("online"); // the argument values in order, granted everything
    // Same full grants as the online column, so any 1 that turns into 0 is due to being offline
    // alone.
    QTest::addColumn<QString>("offline");
    // Creating a task stays allowed offline, completing one does not. Notes follow the same split
    // between creating and updating.
    QTest::newRow("tasks") << "Tareas"
                           << "TasksTab"
                           << "canCreate=1 canComplete=1"
                           << "canCreate=1 canComplete=0";
    QTest::newRow("notes") << "Notas"
                           << "NotesTab"
                           << "canCreate=1 canUpdate=1"
                           << "canCreate=1 canUpdate=0";
    // Budget writing survives offline, unlike invoices and expenses, which lose every right in
    // their rows.
    QTest::newRow("budgets") << "Presupuestos"
                             << "BudgetsTab"
                             << "canWrite=1"
                             << "canWrite=1";
    QTest::newRow("expenses") << "Gastos"
                              << "ExpensesTab"
                              << "canCreate=1 canUpdate=1 canDelete=1"
                              << "canCreate=0 canUpdate=0 canDelete=0";
    QTest::newRow("invoices") << "Facturas"
                              << "InvoicesTab"
                              << "canWrite=1"
                              << "canWrite=0";
    QTest::newRow("chat") << "Chat"
                          << "ChatTab"
                          << "canPost=1"
                          << "canPost=0";
    QTest::newRow("agenda") << "Agenda"
                            << "CalendarTab"
                            << "canCreate=1"
                            << "canCreate=0";
    QTest::newRow("finance reads stay") << "Finanzas"
                                        << "FinanceDashboard"
                                        << "canBudgets=1 canInvoices=1 canExpenses=1"
                                        << "canBudgets=1 canInvoices=1 canExpenses=1";
    // This screen receives no arguments, so both texts are empty.
    QTest::newRow("tickets") << "Tickets"
                             << "TicketsTab"
                             << ""
                             << "";
}

void HomeSectionsTest::rights()
{
    QFETCH(QString, title);
    QFETCH(QString, screen);
    QFETCH(QString, online);
    QFETCH(QString, offline);
    const auto sections = homeSectionCatalogue();
    const SectionConfig &section = titled(sections, title);
    // Flattens the arguments into text such as "canCreate=1 canComplete=0", so one comparison
    // covers names, values and order, and a failure prints readably.
    const auto text = [](const SectionScreenPlan &plan) {
        QStringList parts;
        for (const auto &[name, value] : plan.arguments)
            parts << name + QLatin1Char('=') + QString::number(value.toBool() ? 1 : 0);
        return parts.join(QLatin1Char(' '));
    };
    const SessionData granted = sessionWith(fullCapabilities());
    QCOMPARE(planSectionScreen(section, granted, false, {}).screen, screen);
    QCOMPARE(text(planSectionScreen(section, granted, false, {})), online);
    QCOMPARE(text(planSectionScreen(section, granted, true, {})), offline);
    // Without the capabilities nothing is allowed, online or not.
    SessionData readOnly = sessionWith(grants({{"tasks", {}}, {"notes", {}}, {"proposals", {}}}));
    const QString none = text(planSectionScreen(section, readOnly, false, {}));
    // Searching for "=1" finds any granted flag whatever its name. FinanceDashboard is exempt from
    // this check, and the text is printed on failure.
    QVERIFY2(!none.contains(QLatin1String("=1")) || screen == QLatin1String("FinanceDashboard"),
             qPrintable(none));
}

QTEST_APPLESS_MAIN(HomeSectionsTest)
#include "home_sections_test.moc"
