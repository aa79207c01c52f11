/*
 * Turns the loaded lists into the values a QML page binds to, and keeps them in step with the
 * session's rights and the clock. Constructing the view-model starts a load and an hour timer; the
 * data and the tenant load side by side, each under a ticket that lets an outdated result be
 * dropped. The getters cache nothing: viewChanged makes the page read them again, and they work on
 * whatever data is held at that moment. Most blocks are built by static functions that need no
 * instance, and their map keys are a contract with the page.
 */
#include "dashboard_screen.h"
#include "qml_pages/vantelia_dashboard.h"

#include "core/presentation/money_text.h"
#include "core/theme/status_colors.h"
#include "core/widgets/operation_visuals.h"

#include <QDateTime>

#include <algorithm>

namespace {

/// The agenda shortcut's own blue.
const QColor agendaBlue = QColor::fromRgb(0xFF2B6682);

// Builds one map for the page. Keys are read as Latin-1, and a key given twice keeps its last
// value, since insert replaces.
QVariantMap row(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap map;
    for (const auto &[key, value] : values)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

// For example, 3 of 12 gives 0.25. The zero test avoids dividing by zero when there are no tasks,
// and the casts keep the fraction that an integer division would cut off.
double shareOf(int part, std::size_t whole)
{
    return whole == 0 ? 0.0 : double(part) / double(whole);
}

} // namespace

// The loader is built from m_context, not from the parameter, which has been moved from by then;
// this relies on m_context being declared before m_loader. The helper objects take this screen as
// their parent and are deleted with it.
DashboardScreen::DashboardScreen(AppContext context, const SectionContext &section, DashboardOptions options,
                                 QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_link(section.link),
      m_loader(m_context.secureStorage, m_context.clock), m_weatherService(std::move(options.weather)),
      m_tasks(new ScreenTasks(this)), m_refresher(new PullToRefresh([this] { return reload(); }, this)),
      m_hourTick(new QTimer(this))
{
    // Fires once and is then set anew from the clock, so delays do not add up from hour to hour.
    m_hourTick->setSingleShot(true);
    connect(m_hourTick, &QTimer::timeout, this, [this] {
        refresh();
        scheduleHourTick();
    });
    // The hour or the day may have changed while the app was away, so the figures are worked out
    // again without a request. Naming `this` as the receiver ends the connection with the screen.
    if (m_context.lifecycle)
        connect(m_context.lifecycle, &AppLifecycle::resumedChanged, this, [this](bool resumed) {
            if (resumed)
                refresh();
        });
    scheduleHourTick();
    m_tasks->launch([this] { return reload(); });
}

DashboardScreen::~DashboardScreen() = default;

QUrl DashboardScreen::pageSource()
{
    return qml_pages::dashboard::DashboardScreenPage();
}

// The texts have their defaults in the struct; only the colours, which come from the theme, are
// filled in here.
DashboardLabels DashboardScreen::labels()
{
    DashboardLabels labels;
    labels.failureColor = status_colors::amber();
    labels.insightColor = status_colors::blue();
    labels.progressColor = status_colors::green();
    return labels;
}

QCoro::Task<> DashboardScreen::reload()
{
    // The screen may be destroyed while this coroutine is suspended. The pointer then reads null
    // and must be tested before a member is touched.
    const QPointer<DashboardScreen> self(this);
    const auto ticket = m_data.begin();
    // Started but not awaited: a slow profile or weather answer does not hold back the end of the
    // reload, which the pull gesture waits for.
    m_tasks->launch([this] { return loadTenant(); });
    // Lets the page show the waiting state before the first answer arrives.
    Q_EMIT viewChanged();
    std::optional<DashboardData> loaded;
    QString failure;
    try {
        loaded = co_await m_loader.load(m_session);
    } catch (const std::exception &error) {
        failure = failureText(error);
    } catch (...) {
        // Something thrown that is not a std::exception carries no text to show.
        failure = QString();
    }
    // `self` comes first so that m_data is not read on a destroyed screen. The ticket test drops
    // this result when another reload has begun meanwhile, whichever of the two ends first.
    if (!self || !m_data.isCurrent(ticket))
        co_return;
    if (loaded)
        m_data.finish(ticket, std::move(*loaded));
    else
        m_data.fail(ticket, failure);
    Q_EMIT viewChanged();
}

QCoro::Task<> DashboardScreen::loadTenant()
{
    const QPointer<DashboardScreen> self(this);
    const auto ticket = m_tenant.begin();
    // The old weather may belong to another city, so it is cleared at once and showsWeather()
    // stays false until a new answer is stored.
    m_weather.reset();
    DashboardTenant tenant = co_await DashboardLoader::loadTenant(m_session);
    if (!self || !m_tenant.isCurrent(ticket))
        co_return;
    // Published before the weather is looked up, so the name and logo do not wait for it.
    m_tenant.finish(ticket, tenant);
    Q_EMIT viewChanged();
    // Without a city there is nothing to look up, and the weather stays cleared.
    if (tenant.city.isEmpty())
        co_return;
    std::optional<TenantWeather> weather = co_await m_weatherService.loadForCity(tenant.city);
    // Both conditions are tested again after the second wait: a reload begun during the lookup has
    // cleared the weather, and this older answer must not fill it.
    if (!self || !m_tenant.isCurrent(ticket))
        co_return;
    m_weather = weather;
    Q_EMIT viewChanged();
}

// The page cannot await a coroutine, so the reload is handed to the screen's task runner.
void DashboardScreen::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void DashboardScreen::open(const QString &resource)
{
    // The link is a guarded pointer: once the object behind it is gone, opening a section does
    // nothing.
    if (m_link)
        m_link->selectSection(resource);
}

void DashboardScreen::refresh()
{
    // No figure is stored, so the signal alone is enough: the page's bindings call the getters,
    // and these read the clock anew.
    Q_EMIT viewChanged();
}

void DashboardScreen::scheduleHourTick()
{
    // Without a clock the figures still follow the system time, but no hourly update is scheduled.
    if (!m_context.clock)
        return;
    const QDateTime now = m_context.clock->now();
    const QTime time = now.time();
    // Milliseconds since the last full hour. At 10:59:30.250 this is 3570250, so the timer below
    // runs 30250 ms and fires at 11:00:00.500. The delay lies between 501 and 3600500 ms, which
    // fits an int.
    const qint64 intoHour = (qint64(time.minute()) * 60 + time.second()) * 1000 + time.msec();
    // A little past the boundary, so the clock reads the new hour.
    m_hourTick->start(int(3600 * 1000 - intoHour + 500));
}

QDate DashboardScreen::today() const
{
    // The clock's own reading (the device's local time), never converted.
    return m_context.clock ? m_context.clock->now().date() : QDate::currentDate();
}

DashboardTenant DashboardScreen::tenant() const
{
    // While a reload waits, an earlier tenant is not shown either: the default name stands alone,
    // without city or logo, which also hides the weather.
    if (const auto &loaded = m_tenant.value(); loaded && !m_tenant.waiting())
        return *loaded;
    return DashboardTenant{labels().defaultTenantName, QString(), std::nullopt};
}

QString DashboardScreen::greeting() const
{
    // The hour is taken from the same source as today(), so greeting and date agree.
    const int hour = m_context.clock ? m_context.clock->now().time().hour() : QTime::currentTime().hour();
    return dashboard::greeting(hour, m_session.displayName);
}

QString DashboardScreen::focusLine() const
{
    return dashboard::focusLine(shown(), today());
}

QString DashboardScreen::weatherIcon() const
{
    // Empty without a weather answer; a code is only translated once there is one.
    return m_weather ? dashboard::weatherIcon(m_weather->weatherCode) : QString();
}

QString DashboardScreen::temperature() const
{
    return m_weather ? dashboard::temperatureText(m_weather->temperature) : QString();
}

// Keys: label, value, caption, icon, color, progress, resource.
QVariantList DashboardScreen::kpiCards() const
{
    return kpiCardsOf(shown(), today(), m_session);
}

// Without the right to read tasks there are no cards at all, since zeros would wrongly say that
// nothing is pending. With 12 tasks, 3 completed and 2 overdue, the first caption reads "3 hechas
// · 12 total" and its bar stands at 0.25. That bar shows the completed share although the card's
// value counts pending tasks; the second bar shows 2 of 12, about 0.17.
QVariantList DashboardScreen::kpiCardsOf(const DashboardData &data, QDate today, const SessionData &session)
{
    if (!session.can("tasks", "read"))
        return {};
    const int completed = data.completedTasks();
    const int overdue = data.overdueTasks(today);
    const QString total = QString::number(data.tasks.size());
    return {
        row({{"label", QStringLiteral("Pendientes")},
             {"value", QString::number(data.pendingTasks())},
             {"caption", QString::number(completed) + QStringLiteral(" hechas · ") + total + QStringLiteral(" total")},
             {"icon", QStringLiteral("task_alt")},
             {"color", status_colors::blue()},
             {"progress", shareOf(completed, data.tasks.size())},
             {"resource", QStringLiteral("tasks")}}),
        row({{"label", QStringLiteral("Vencidas")},
             {"value", QString::number(overdue)},
             {"caption", overdue == 0 ? QStringLiteral("Todo al día") : QStringLiteral("Requieren atención")},
             {"icon", QStringLiteral("warning_amber")},
             {"color", overdue == 0 ? status_colors::green() : status_colors::red()},
             {"progress", shareOf(overdue, data.tasks.size())},
             {"resource", QStringLiteral("tasks")}}),
    };
}

// Keys: label, value, caption, icon, color, resource, accessibleName, divider.
QVariantList DashboardScreen::metricRows() const
{
    return metricRowsOf(shown(), today(), m_session);
}

// Each row depends on its own read right, so a forbidden list leaves no row instead of a
// misleading 0. The result is empty when none of the four rights is held.
QVariantList DashboardScreen::metricRowsOf(const DashboardData &data, QDate today, const SessionData &session)
{
    const auto may = [&session](const char *resource) { return session.can(resource, "read"); };
    QVariantList rows;
    const auto add = [&rows](const QString &resource, const QString &label, int value, const QString &caption,
                             const QString &icon, const QColor &color) {
        // The number is made text once, for the value and for the accessible name, which reads for
        // example "Notas: 4. Registradas".
        const QString number = QString::number(value);
        rows.append(row({{"label", label},
                         {"value", number},
                         {"caption", caption},
                         {"icon", icon},
                         {"color", color},
                         {"resource", resource},
                         {"accessibleName", label + QStringLiteral(": ") + number + QStringLiteral(". ") + caption},
                         {"divider", true}}));
    };
    if (may("notes"))
        add(QStringLiteral("notes"), QStringLiteral("Notas"), int(data.notes.size()),
            data.notes.size() == 1 ? QStringLiteral("1 registrada") : QStringLiteral("Registradas"),
            QStringLiteral("sticky_note_2"), status_colors::blue());
    if (may("proposals"))
        add(QStringLiteral("proposals"), QStringLiteral("Borradores"), data.draftBudgets(),
            QStringLiteral("Pendientes de envío"), QStringLiteral("request_quote"), status_colors::blue());
    if (may("tickets")) {
        const int open = data.openTickets();
        add(QStringLiteral("tickets"), QStringLiteral("Tickets abiertos"), open,
            open == 0 ? QStringLiteral("Sin incidencias") : QStringLiteral("Sin resolver"),
            QStringLiteral("confirmation_number"), open == 0 ? status_colors::green() : status_colors::amber());
    }
    if (may("calendar"))
        add(QStringLiteral("calendar"), QStringLiteral("Citas hoy"), data.todayEvents(today),
            QStringLiteral("Próximos 7 días"), QStringLiteral("event"), status_colors::blue());
    // Which row comes last is known only after all rights were tested, so its divider is switched
    // off afterwards. The row sits in the list as a QVariant, and toMap() returns a copy; the
    // changed map must therefore be written back.
    if (!rows.isEmpty()) {
        QVariantMap last = rows.constLast().toMap();
        last.insert(QStringLiteral("divider"), false);
        rows.last() = last;
    }
    return rows;
}

// Keys: caption, chart, accessibleName, note, alert.
QVariantMap DashboardScreen::loadCard() const
{
    return loadCardOf(shown(), today());
}

// The colour of the third bar, the note and the alert all hang on whether `overdue` is zero and
// must change together. With 2 overdue tasks the bar is red, the note advises starting with them
// and the alert is on; with none the bar is green and the alert off.
QVariantMap DashboardScreen::loadCardOf(const DashboardData &data, QDate today)
{
    const int pending = data.pendingTasks();
    const int completed = data.completedTasks();
    const int overdue = data.overdueTasks(today);
    const QList<OperationChartDatum> chart{
        {QStringLiteral("Pend."), pending, status_colors::blue()},
        {QStringLiteral("Hechas"), completed, status_colors::green()},
        {QStringLiteral("Venc."), overdue, overdue == 0 ? status_colors::green() : status_colors::red()},
    };
    return row({{"caption", QString::number(data.tasks.size()) + QStringLiteral(" visibles")},
                {"chart", operationChartDataList(chart)},
                {"accessibleName", QStringLiteral("Carga de trabajo: ") + QString::number(pending) +
                                       QStringLiteral(" pendientes, ") + QString::number(completed) +
                                       QStringLiteral(" completadas y ") + QString::number(overdue) +
                                       QStringLiteral(" vencidas.")},
                {"note", overdue == 0 ? QStringLiteral("No hay tareas vencidas en la vista actual.")
                                      : QStringLiteral("Conviene empezar por las tareas vencidas.")},
                {"alert", overdue != 0},
                {"alertColor", status_colors::red()}});
}

// Keys: title, subtitle, resource, icon, color.
QVariantList DashboardScreen::priorityItems() const
{
    // The order and the limit on the number of entries come from DashboardData; this only converts
    // each entry to a map. The vector is returned by value and lives until the loop ends.
    QVariantList items;
    for (const DashboardPriorityItem &item : shown().priorityItems(today()))
        items.append(row({{"title", item.title},
                          {"subtitle", item.subtitle},
                          {"resource", item.resource},
                          {"icon", item.icon},
                          {"color", item.color}}));
    return items;
}

// Keys: entries (label, icon, color, resource, value, money, share, accessibleName), empty,
// showsBalance, balance, balanceColor.
QVariantMap DashboardScreen::finance() const
{
    return financeOf(shown());
}

// Tests no rights itself: the loader leaves a forbidden list empty, and an empty list gets no
// entry. The test is on the list, not on its sum, so invoices that add up to 0 still show a line.
QVariantMap DashboardScreen::financeOf(const DashboardData &data)
{
    struct Entry
    {
        QString label;
        QString resource;
        QColor color;
        QString icon;
        double value;
    };
    std::vector<Entry> entries;
    if (!data.budgets.empty())
        entries.push_back({QStringLiteral("Presupuestos"), QStringLiteral("proposals"), status_colors::blue(),
                           QStringLiteral("request_quote"), data.budgetTotal()});
    if (!data.invoices.empty())
        entries.push_back({QStringLiteral("Facturación"), QStringLiteral("invoices"), status_colors::green(),
                           QStringLiteral("receipt_long"), data.invoiceTotal()});
    if (!data.expenses.empty())
        entries.push_back({QStringLiteral("Gastos"), QStringLiteral("expenses"), status_colors::red(),
                           QStringLiteral("account_balance_wallet"), data.expenseTotal()});
    // The largest total fills its bar and the others are measured against it: 5000, 2000 and 500
    // give shares of 1, 0.4 and 0.1. Starting at 1.0 keeps the divisor positive when all totals
    // are zero or negative; a lone total of 0.5 therefore gives 0.5, not a full bar. The clamp
    // below turns a negative total into an empty bar.
    double scale = 1.0;
    for (const Entry &entry : entries)
        scale = std::max(scale, entry.value);
    QVariantList lines;
    for (const Entry &entry : entries) {
        const QString money = dashboardMoney(entry.value);
        lines.append(row({{"label", entry.label},
                          {"icon", entry.icon},
                          {"color", entry.color},
                          {"resource", entry.resource},
                          {"value", entry.value},
                          {"money", money},
                          {"share", std::clamp(entry.value / scale, 0.0, 1.0)},
                          {"accessibleName", entry.label + QStringLiteral(": ") + money}}));
    }
    // A balance needs both sides; with one list empty, the other total alone would pass for a
    // result. Budgets take no part in it. Invoices of 2000 and expenses of 500 give 1500 in green,
    // and a balance of exactly 0 is green too.
    const bool showsBalance = !data.invoices.empty() && !data.expenses.empty();
    const double balance = data.invoiceTotal() - data.expenseTotal();
    return row({{"entries", lines},
                {"empty", lines.isEmpty()},
                {"showsBalance", showsBalance},
                {"balance", showsBalance ? QStringLiteral("Balance ") + dashboardMoney(balance) : QString()},
                {"balanceColor", balance >= 0 ? status_colors::green() : status_colors::red()}});
}

// Keys: percent, share, line.
QVariantMap DashboardScreen::progress() const
{
    return progressOf(shown());
}

// The share is handed over unrounded, so 3 of 8 tasks give 0.375, while the percentage beside it
// is text made for reading.
QVariantMap DashboardScreen::progressOf(const DashboardData &data)
{
    return row({{"percent", dashboard::percentText(data.completion())},
                {"share", data.completion()},
                {"line", QString::number(data.completedTasks()) + QStringLiteral(" completadas de ") +
                             QString::number(data.tasks.size()) + QStringLiteral(" tareas visibles")}});
}

// Keys: title, subtitle, icon, color, resource.
QVariantList DashboardScreen::quickActions() const
{
    return quickActionsOf(m_session);
}

// Depends on the session alone, so the shortcuts are there before the first load ends and after a
// failed one. They appear in the order of the add calls.
QVariantList DashboardScreen::quickActionsOf(const SessionData &session)
{
    QVariantList actions;
    const auto add = [&](const char *resource, const QString &title, const QString &subtitle, const QString &icon,
                         const QColor &color) {
        // The key tested here is also the one stored as "resource", so a shortcut leads to the
        // very section whose right was checked.
        if (session.can(resource, "read"))
            actions.append(row({{"title", title},
                                {"subtitle", subtitle},
                                {"icon", icon},
                                {"color", color},
                                {"resource", QString::fromLatin1(resource)}}));
    };
    add("tasks", QStringLiteral("Tareas"), QStringLiteral("Revisa tu carga pendiente"), QStringLiteral("task_alt"),
        status_colors::blue());
    add("notes", QStringLiteral("Notas"), QStringLiteral("Captura una idea o seguimiento"),
        QStringLiteral("sticky_note_2"), status_colors::amber());
    add("chat", QStringLiteral("Chat"), QStringLiteral("Continúa tus conversaciones"), QStringLiteral("forum"),
        status_colors::green());
    add("calendar", QStringLiteral("Agenda"), QStringLiteral("Consulta tus próximas citas"),
        QStringLiteral("calendar_month"), agendaBlue);
    return actions;
}
