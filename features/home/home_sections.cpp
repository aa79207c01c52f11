/*
 * Decides which sections the home shell has, where each is listed and which screen it opens. The
 * built-in catalogue and the sections made from supported modules share one SectionConfig form.
 * homeNavigation sorts such a list into index lists by the session's read rights, and
 * planSectionScreen turns one section into a screen name, an identity and arguments that reflect
 * the session's rights and offline mode. The indices point into the list passed in, so they must
 * be worked out again whenever that list changes. The only changing state here is the uid counter.
 */
#include "home_sections.h"

#include <QStringList>

#include <atomic>

namespace {

// Numbers start at 1, so 0, the default uid of a HomeSectionRow, is not handed out. The counter is
// atomic, so calls from several threads still get different numbers.
quint64 nextUid()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

// One built-in section as plain literals. Title and empty message are read as UTF-8, while key,
// path and icon are read as Latin-1 and must stay ASCII. The order of the rows gives the sections
// their indices.
struct CatalogueRow
{
    const char *title;
    const char *key;
    const char *path;
    const char *icon;
    const char *emptyMessage;
    bool quickNav;
    bool alwaysVisible;
    bool home;
    bool financeChild;
};

// Flags: quick bar, always visible, home, finance child.
const CatalogueRow catalogue[] = {
    {"Inicio", "dashboard", "", "space_dashboard_outlined", "", false, true, true, false},
    {"Tareas", "tasks", "/staff/tasks?scope=mine", "task_alt_outlined", "No hay tareas para mostrar.", true,
     false, false, false},
    {"Notas", "notes", "/staff/notes?scope=mine", "sticky_note_2_outlined", "No hay notas disponibles.", true,
     false, false, false},
    {"Clientes", "clients", "/staff/clients?limit=50", "groups_outlined", "No hay clientes disponibles.",
     false, false, false, false},
    {"Prospectos", "prospects", "/staff/prospects?limit=50", "person_search_outlined",
     "No hay prospectos disponibles.", false, false, false, false},
    {"Finanzas", "finance", "", "account_balance_outlined", "", false, false, false, false},
    {"Presupuestos", "proposals", "/staff/commercial-documents?document_type=budget&limit=50",
     "request_quote_outlined", "No hay presupuestos disponibles.", false, false, false, true},
    {"Facturas", "invoices", "/staff/fiscal-invoices", "receipt_long_outlined",
     "No hay facturas disponibles.", false, false, false, true},
    {"Gastos", "expenses", "/staff/expenses?limit=50", "account_balance_wallet_outlined",
     "No hay gastos disponibles.", false, false, false, true},
    {"Chat", "chat", "/staff/talvora/bootstrap", "forum_outlined", "No hay conversaciones disponibles.", true,
     false, false, false},
    {"Tickets", "tickets", "/staff/tickets?limit=20", "confirmation_num_outlined",
     "No hay tickets recientes.", false, false, false, false},
    {"Formularios", "forms", "/staff/forms?limit=50", "dynamic_form_outlined",
     "No hay formularios disponibles.", false, false, false, false},
    {"Citas y reservas", "bookings", "/staff/bookings?limit=50", "event_available_outlined",
     "No hay citas ni reservas disponibles.", false, false, false, false},
    {"Agenda", "calendar", "/staff/calendar?range=today_7d", "calendar_month_outlined",
     "No hay eventos en agenda.", true, false, false, false},
    {"Calendario", "calendar", "/staff/calendar?range=today_7d", "calendar_view_month_outlined",
     "No hay eventos de calendario disponibles.", false, false, false, false},
};

// Each type listed here has its own branch in planSectionScreen. A type added only here would pass
// isSupportedModule and then end in that function's last branch, the CalendarTab.
const QStringList supportedScreenTypes = {
    QStringLiteral("time_clock_v1"),
    QStringLiteral("route_execution_v1"),
    QStringLiteral("list_v1"),
    QStringLiteral("form_v1"),
    QStringLiteral("workshop_v1"),
    QStringLiteral("vehicle_capture_v1"),
    QStringLiteral("energy_contracts_v1"),
};

std::string keyOf(const QString &text)
{
    return text.toStdString();
}

// Only the read right counts here; write rights affect the arguments of a screen, not whether its
// section is listed.
bool isVisible(const SectionConfig &section, const SessionData &session)
{
    return section.alwaysVisible || session.can(keyOf(section.key), "read");
}

// The slug a module screen works under, or the screen's own name when the section has none.
QString moduleKeyOr(const SectionConfig &section, const char *fallback)
{
    // An empty slug is treated like a missing one, so the screen gets a key that is not empty
    // either way.
    return section.moduleSlug && !section.moduleSlug->isEmpty() ? *section.moduleSlug
                                                                : QString::fromLatin1(fallback);
}

} // namespace

// Builds a new list on each call with new uids. Two calls give sections with equal section keys
// but different uids, so a uid kept from an earlier list matches nothing in a later one.
std::vector<SectionConfig> homeSectionCatalogue()
{
    std::vector<SectionConfig> sections;
    for (const CatalogueRow &row : catalogue) {
        SectionConfig section;
        section.title = QString::fromUtf8(row.title);
        section.key = QString::fromLatin1(row.key);
        section.path = QString::fromLatin1(row.path);
        section.icon = QString::fromLatin1(row.icon);
        section.emptyMessage = QString::fromUtf8(row.emptyMessage);
        section.quickNav = row.quickNav;
        section.alwaysVisible = row.alwaysVisible;
        section.home = row.home;
        section.financeChild = row.financeChild;
        section.uid = nextUid();
        sections.push_back(std::move(section));
    }
    return sections;
}

// The title is part of the key because two sections can share everything else: Agenda and
// Calendario have the same key and path, and differ only as
// "calendar|/staff/calendar?range=today_7d||Agenda" and the same text ending in "Calendario". The
// empty third part is the slug, which built-in sections lack.
QString sectionKey(const SectionConfig &section)
{
    return section.key + QLatin1Char('|') + section.path + QLatin1Char('|') +
           section.moduleSlug.value_or(QString()) + QLatin1Char('|') + section.title;
}

QString moduleIcon(const QString &name)
{
    if (name == QLatin1String("schedule"))
        return QStringLiteral("schedule_outlined");
    if (name == QLatin1String("assignment"))
        return QStringLiteral("assignment_outlined");
    if (name == QLatin1String("calendar"))
        return QStringLiteral("calendar_month_outlined");
    if (name == QLatin1String("route"))
        return QStringLiteral("route_outlined");
    if (name == QLatin1String("car_repair") || name == QLatin1String("directions_car"))
        return QStringLiteral("directions_car_outlined");
    // An unknown or empty name still gets an icon.
    return QStringLiteral("extension_outlined");
}

bool isSupportedModule(const StaffMobileModule &module)
{
    // The version must be exactly 1; a higher one is refused too, even with a known screen type.
    if (module.version != 1 || !supportedScreenTypes.contains(module.screenType))
        return false;
    // The list and form types also need their own description in the module; the other types pass
    // on version and type alone.
    if (module.screenType == QLatin1String("list_v1"))
        return module.list.has_value();
    if (module.screenType == QLatin1String("form_v1"))
        return module.form.has_value();
    return true;
}

SectionConfig moduleSection(const StaffMobileModule &module)
{
    SectionConfig section;
    section.title = module.title;
    // The prefix keeps a slug from matching a built-in key. A module with slug "tasks" becomes
    // "module:tasks", so planSectionScreen passes over the TasksTab branch and chooses by screen
    // type.
    section.key = QStringLiteral("module:") + module.slug;
    section.icon = moduleIcon(module.icon);
    // Module sections skip the read-right check in isVisible.
    section.alwaysVisible = true;
    section.moduleSlug = module.slug;
    section.screenType = module.screenType;
    section.module = module;
    section.uid = nextUid();
    return section;
}

QString iconGlyph(const QString &icon)
{
    // Drops the ending and keeps the base name: "task_alt_outlined" has 17 characters, the ending
    // 9, so the first 8, "task_alt", remain. A name without the ending is returned as it is.
    static const QLatin1String outlined("_outlined");
    return icon.endsWith(outlined) ? icon.left(icon.size() - outlined.size()) : icon;
}

// Sorts the sections the session may see into the quick bar and the drawer, keeping their order.
// Every number stored is an index into the sections argument, not a position among the visible
// ones.
HomeNavigation homeNavigation(const std::vector<SectionConfig> &sections, const SessionData &session,
                              int selectedIndex)
{
    HomeNavigation navigation;
    bool selectedVisible = false;
    for (int i = 0; i < int(sections.size()); ++i) {
        const SectionConfig &section = sections[std::size_t(i)];
        if (!isVisible(section, session))
            continue;
        navigation.visible.push_back(i);
        selectedVisible = selectedVisible || i == selectedIndex;
        // With several home sections the first visible one wins.
        if (section.home && !navigation.home)
            navigation.home = i;
        // A home section joins the quick list even without the quickNav flag, so it stays out of
        // the drawer list. A finance child such as Facturas, index 7 in the catalogue, lands in
        // visible only: it can be selected, but neither list shows it.
        if (section.quickNav || section.home)
            navigation.quick.push_back(i);
        else if (!section.financeChild)
            navigation.drawer.push_back(i);
    }
    // A selection that is hidden or out of range falls back to the first visible section. If only
    // Inicio is visible and index 3 was selected, the result is 0. With nothing visible, selected
    // keeps its default.
    if (selectedVisible)
        navigation.selected = selectedIndex;
    else if (!navigation.visible.empty())
        navigation.selected = navigation.visible.front();
    return navigation;
}

// Offline mode can only take rights away, since the session is asked first. With both rights
// granted, offline still allows creating a task but not completing it.
bool canMutate(const SessionData &session, bool offline, std::string_view resource, std::string_view action)
{
    if (!session.can(resource, action))
        return false;
    if (!offline)
        return true;
    return (resource == "tasks" && action == "create") || (resource == "notes" && action == "create") ||
           (resource == "proposals" && action == "write");
}

SectionScreenPlan planSectionScreen(const SectionConfig &section, const SessionData &session, bool offline,
                                    HomeRevisions revisions)
{
    // For rights that change data; the answer already includes offline mode, so arguments must be
    // planned again when the connection state changes.
    const auto right = [&](const char *resource, const char *action) {
        return QVariant(canMutate(session, offline, resource, action));
    };
    const QString &key = section.key;
    const QString type = section.screenType.value_or(QString());
    const QString ownKey = sectionKey(section);
    SectionScreenPlan plan;
    // The default identity is the section key, which lasts across rebuilds. Branches that put a
    // revision in the identity replace it, and raising that revision makes the shell treat the
    // screen as a new one.
    plan.identity = ownKey;

    // The order of the tests matters: built-in keys come first, then module screen types, then the
    // keys that share a plain list, and the calendar takes whatever is left.
    if (key == QLatin1String("dashboard")) {
        plan.screen = QStringLiteral("DashboardScreen");
        plan.identity = QStringLiteral("dashboard_") + QString::number(revisions.dashboard);
        // Without this flag HomeSectionBody gives its link no callback for switching sections.
        plan.selectsSections = true;
    } else if (key == QLatin1String("tasks")) {
        plan.screen = QStringLiteral("TasksTab");
        // Tasks, notes and budgets use the same data revision, so raising it from 3 to 4 changes
        // "tasks_3", "notes_3" and "budgets_3" together.
        plan.identity = QStringLiteral("tasks_") + QString::number(revisions.data);
        plan.arguments = {{QStringLiteral("canCreate"), right("tasks", "create")},
                          {QStringLiteral("canComplete"), right("tasks", "complete")}};
    } else if (key == QLatin1String("notes")) {
        plan.screen = QStringLiteral("NotesTab");
        plan.identity = QStringLiteral("notes_") + QString::number(revisions.data);
        plan.arguments = {{QStringLiteral("canCreate"), right("notes", "create")},
                          {QStringLiteral("canUpdate"), right("notes", "update")}};
    } else if (key == QLatin1String("tickets")) {
        plan.screen = QStringLiteral("TicketsTab");
    } else if (key == QLatin1String("finance")) {
        // The finance figures are only read: offline mode does not reduce them.
        plan.screen = QStringLiteral("FinanceDashboard");
        plan.arguments = {{QStringLiteral("canBudgets"), session.can("proposals", "read")},
                          {QStringLiteral("canInvoices"), session.can("invoices", "read")},
                          {QStringLiteral("canExpenses"), session.can("expenses", "read")}};
        plan.selectsSections = true;
    } else if (key == QLatin1String("proposals")) {
        plan.screen = QStringLiteral("BudgetsTab");
        plan.identity = QStringLiteral("budgets_") + QString::number(revisions.data);
        // Writing proposals is one of the actions canMutate keeps offline, so this stays true
        // without a connection if the session has the right.
        plan.arguments = {{QStringLiteral("canWrite"), right("proposals", "write")}};
    } else if (key == QLatin1String("expenses")) {
        plan.screen = QStringLiteral("ExpensesTab");
        // None of these three actions is kept offline, so all turn false there whatever the
        // session allows.
        plan.arguments = {{QStringLiteral("canCreate"), right("expenses", "create")},
                          {QStringLiteral("canUpdate"), right("expenses", "update")},
                          {QStringLiteral("canDelete"), right("expenses", "delete")}};
    } else if (key == QLatin1String("invoices")) {
        plan.screen = QStringLiteral("InvoicesTab");
        plan.arguments = {{QStringLiteral("canWrite"), right("invoices", "write")}};
    } else if (key == QLatin1String("chat")) {
        plan.screen = QStringLiteral("ChatTab");
        plan.arguments = {{QStringLiteral("canPost"), right("chat", "post")}};
    } else if (type == QLatin1String("time_clock_v1")) {
        plan.screen = QStringLiteral("FichadorTab");
        // The fallback only replaces a missing slug; the title passed is always the section's own.
        plan.arguments = {{QStringLiteral("moduleKey"), moduleKeyOr(section, "fichador")},
                          {QStringLiteral("title"), section.title}};
    } else if (type == QLatin1String("route_execution_v1")) {
        plan.screen = QStringLiteral("WorkReportsTab");
        plan.arguments = {{QStringLiteral("moduleKey"), moduleKeyOr(section, "work_reports")}};
    } else if (type == QLatin1String("list_v1") || type == QLatin1String("form_v1")) {
        // Both types share one screen and need no arguments, because the module with its list or
        // form description reaches the screen through the body's link.
        plan.screen = QStringLiteral("GenericModuleScreen");
    } else if (type == QLatin1String("workshop_v1")) {
        plan.screen = QStringLiteral("WorkshopTab");
        plan.arguments = {{QStringLiteral("moduleKey"), moduleKeyOr(section, "taller_reparaciones")}};
    } else if (type == QLatin1String("vehicle_capture_v1")) {
        plan.screen = QStringLiteral("VehicleCaptureScreen");
        plan.arguments = {{QStringLiteral("moduleKey"), moduleKeyOr(section, "captacion_vehiculos")}};
    } else if (type == QLatin1String("energy_contracts_v1")) {
        plan.screen = QStringLiteral("EnergyContractsScreen");
    } else if (key == QLatin1String("clients") || key == QLatin1String("prospects") ||
               key == QLatin1String("forms") || key == QLatin1String("bookings")) {
        plan.screen = QStringLiteral("SectionList");
    } else {
        // Agenda and Calendario both arrive here and get the same screen and arguments. Their
        // identities still differ, since the default identity contains the title.
        plan.screen = QStringLiteral("CalendarTab");
        plan.arguments = {{QStringLiteral("canCreate"), right("calendar", "create")}};
    }
    return plan;
}
