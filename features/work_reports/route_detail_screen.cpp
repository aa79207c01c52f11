/*
 * Loads one assigned route and turns its JSON into stop cards, map markers and form lists, then
 * leads the user on to a map application or a forms screen. Construction launches reload(), which
 * hands the answer to show(); show() fills the task, stops and forms that the getters read, and
 * routeChanged makes the page read them again. Invokable methods launch the coroutines through the
 * shared task runner. Since the screen can be destroyed while a coroutine is suspended, each one
 * holds a guarded pointer and checks it before touching members again.
 */
#include "route_detail_screen.h"
#include "qml_pages/vantelia_work_reports.h"

#include "task_forms_screen.h"

#include <QPointer>

const RowRoles<StopRow> &StopRow::roles()
{
    // Keep these entries in the order of StopListModel::Role, which numbers them from firstRole.
    // The position is not exposed here; it serves as the row key.
    static const RowRoles<StopRow> table{
        fieldRole("number", &StopRow::number),       fieldRole("title", &StopRow::title),
        fieldRole("subtitle", &StopRow::subtitle),   fieldRole("formCount", &StopRow::formCount),
        fieldRole("formsLine", &StopRow::formsLine),
    };
    return table;
}

// --- MapProviderSheet

QUrl MapProviderSheet::source()
{
    return qml_pages::work_reports::MapProviderSheetView();
}

QVariantList MapProviderSheet::providers()
{
    // The provider travels through QML as a plain int and comes back the same way in choose().
    const auto row = [](const QString &title, const QString &icon, MapProvider provider) {
        return QVariantMap{{QStringLiteral("title"), title},
                           {QStringLiteral("icon"), icon},
                           {QStringLiteral("provider"), int(provider)}};
    };
    return {row(QStringLiteral("Google Maps"), QStringLiteral("map"), MapProvider::google),
            row(QStringLiteral("Apple Maps"), QStringLiteral("navigation"), MapProvider::apple),
            row(QStringLiteral("OpenStreetMap"), QStringLiteral("public"), MapProvider::osm)};
}

void MapProviderSheet::choose(int provider)
{
    // Values outside the range google to osm are ignored and leave the sheet open. The result is
    // wrapped as a MapProvider, not as the int received, because chooseProvider() asks the host
    // for that type.
    if (m_host && provider >= int(MapProvider::google) && provider <= int(MapProvider::osm))
        m_host->close(this, std::any(MapProvider(provider)));
}

// --- RouteDetailScreen

RouteDetailScreen::RouteDetailScreen(AppContext context, SessionData session, QString moduleKey, qint64 planId,
                                     std::optional<StaffMobileModule> module, WorkReportsOptions options,
                                     QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_moduleKey(std::move(moduleKey)),
      m_planId(planId), m_module(std::move(module)), m_options(std::move(options)), m_tasks(new ScreenTasks(this)),
      m_stopRows(new StopListModel(this))
{
    m_tasks->launch([this] { return reload(); });
}

RouteDetailScreen::~RouteDetailScreen() = default;

QUrl RouteDetailScreen::pageSource()
{
    return qml_pages::work_reports::RouteDetailPage();
}

QString RouteDetailScreen::taskTitle() const
{
    return json::optionalTextOf(m_task, "title").value_or(QStringLiteral("Ruta"));
}

QString RouteDetailScreen::notes() const
{
    return json::textOf(m_task, "notes");
}

QString RouteDetailScreen::mapName() const
{
    // Counts only stops with coordinates: a route of five stops, two of them without a location,
    // reads "Mapa de la ruta con 3 paradas".
    return QStringLiteral("Mapa de la ruta con %1 paradas").arg(m_mapStops.size());
}

QString RouteDetailScreen::closingLabel() const
{
    return QStringLiteral("Completar al finalizar (%1)").arg(closingForms().size());
}

// Matches forms to the stop by point id, not by position, keeping the order in which they were
// loaded. A position out of range gives an empty list.
std::vector<Json> RouteDetailScreen::formsOfStop(int position) const
{
    std::vector<Json> forms;
    if (position < 0 || position >= int(m_stops.size()))
        return forms;
    const qint64 id = json::integerOf(m_stops[std::size_t(position)], "id");
    // A stop without an id (0) would otherwise take the closing forms.
    if (id == 0)
        return forms;
    for (const Json &form : m_forms)
        if (work_reports::formPointId(form) == id)
            forms.push_back(form);
    return forms;
}

// A point id of 0 marks a form that belongs to the whole route. A form whose id is neither 0 nor
// that of a loaded stop appears in no list: with stops 7 and 8, a form for 9 is not shown.
std::vector<Json> RouteDetailScreen::closingForms() const
{
    std::vector<Json> forms;
    for (const Json &form : m_forms)
        if (work_reports::formPointId(form) == 0)
            forms.push_back(form);
    return forms;
}

// Replaces everything derived from the previous load. The stops and forms must be stored before
// the cards are built, because formsOfStop() reads both members.
void RouteDetailScreen::show(const Json &data)
{
    m_task = json::objectAt(data, "task");
    m_stops = json::objectsOf(data, "points");
    m_forms = json::objectsOf(data, "forms");
    m_mapStops.clear();
    for (const Json &stop : m_stops) {
        // A stop without a location gets no marker but still gets its card below, so marker
        // indexes and card positions can differ.
        const std::optional<QPointF> at = work_reports::location(stop);
        if (!at)
            continue;
        const Json *color = json::member(stop, "marker_color");
        // The point carries latitude in x and longitude in y. The invalid QColor is the fallback
        // that lets the map use the theme's colour.
        m_mapStops.append(QVariantMap{{QStringLiteral("lat"), at->x()},
                                      {QStringLiteral("lng"), at->y()},
                                      {QStringLiteral("color"), work_reports::markerColor(color ? *color : Json(), QColor())}});
    }
    std::vector<StopRow> rows;
    for (std::size_t i = 0; i < m_stops.size(); ++i) {
        const Json &stop = m_stops[i];
        StopRow row;
        row.position = int(i);
        // Cards are numbered from 1 while positions start at 0, so the card "1" passes position 0
        // to formsOfStop().
        row.number = QString::number(i + 1);
        row.title = json::optionalTextOf(stop, "title").value_or(QStringLiteral("Parada"));
        QStringList lines;
        const QString client = json::textOf(stop, "client_name");
        const QString address = json::textOf(stop, "address");
        if (!client.isEmpty())
            lines << client;
        if (!address.isEmpty())
            lines << address;
        const Json *status = json::member(stop, "status");
        // The status line is added even when client and address are blank, so a stop with only an
        // address has two lines: address, then status.
        lines << work_reports::pointStatus(status ? *status : Json());
        row.subtitle = lines.join(QLatin1Char('\n'));
        row.formCount = int(formsOfStop(int(i)).size());
        if (row.formCount == 1)
            row.formsLine = QStringLiteral("Debes completar un formulario en esta parada");
        else if (row.formCount > 1)
            row.formsLine = QStringLiteral("Debes completar %1 formularios en esta parada").arg(row.formCount);
        rows.push_back(std::move(row));
    }
    m_stopRows->setRows(std::move(rows));
}

QCoro::Task<> RouteDetailScreen::reload()
{
    const QPointer<RouteDetailScreen> self(this);
    // Each load takes its own ticket, so when a retry overtakes a slower load, the late answer
    // fails the isCurrent() check and is dropped instead of overwriting newer data.
    const auto ticket = m_load.begin();
    Q_EMIT routeChanged();
    std::optional<Json> data;
    try {
        auto loading = m_repository.task(m_session, m_moduleKey, m_planId);
        data = co_await std::move(loading);
    } catch (...) {
        // Every failure reads the same here.
    }
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    // The data is stored before the load is marked finished, and the signal comes last, so
    // bindings see both together. After a failure the stops and forms of the last successful load
    // stay in place.
    if (data) {
        show(*data);
        m_load.finish(ticket, true);
    } else {
        m_load.fail(ticket, labels().failed);
    }
    Q_EMIT routeChanged();
}

QCoro::Task<std::optional<MapProvider>> RouteDetailScreen::chooseProvider()
{
    // Without a sheet host the result is the same as a dismissed sheet: no provider, and the
    // callers stop.
    if (!m_context.sheets)
        co_return std::nullopt;
    auto *sheet = new MapProviderSheet(m_context.sheets);
    auto asked = m_context.sheets->show<MapProvider>({MapProviderSheet::source(), sheet});
    co_return co_await std::move(asked);
}

QCoro::Task<> RouteDetailScreen::openRoute()
{
    const QPointer<RouteDetailScreen> self(this);
    if (m_stops.empty())
        co_return;
    // Copied before the sheet opens, since a reload finishing meanwhile would replace m_stops; the
    // link then follows the route the user asked for.
    const std::vector<Json> stops = m_stops;
    auto asking = chooseProvider();
    const std::optional<MapProvider> provider = co_await std::move(asking);
    if (!self || !provider)
        co_return;
    QStringList coordinates;
    // Stops without coordinates are left out and the rest keep their route order.
    for (const Json &stop : stops)
        if (const std::optional<QString> text = work_reports::coordinateText(stop))
            coordinates << *text;
    if (coordinates.isEmpty() || !m_context.urlLauncher)
        co_return;
    m_context.urlLauncher->open(work_reports::routeUri(*provider, coordinates));
}

QCoro::Task<> RouteDetailScreen::openPoint(int position)
{
    const QPointer<RouteDetailScreen> self(this);
    if (position < 0 || position >= int(m_stops.size()))
        co_return;
    // Read before waiting, because after a reload the same position could name another stop or
    // none.
    const std::optional<QString> text = work_reports::coordinateText(m_stops[std::size_t(position)]);
    auto asking = chooseProvider();
    const std::optional<MapProvider> provider = co_await std::move(asking);
    if (!self || !provider || !text || !m_context.urlLauncher)
        co_return;
    m_context.urlLauncher->open(work_reports::routeUri(*provider, {*text}));
}

QCoro::Task<> RouteDetailScreen::openForms(std::vector<Json> forms, QString title, QString hint)
{
    const QPointer<RouteDetailScreen> self(this);
    if (!m_context.navigator)
        co_return;
    auto *screen = new TaskFormsScreen(m_context, m_session, m_moduleKey, m_planId, std::move(forms),
                                       std::move(title), std::move(hint), m_module, m_options.pickers);
    auto shown = m_context.navigator->pushForResult({TaskFormsScreen::pageSource(), screen});
    // The result of the forms screen is ignored: the route reloads however it was closed, so the
    // form counts follow what the server now holds.
    co_await std::move(shown);
    if (!self)
        co_return;
    co_await reload();
}

void RouteDetailScreen::retry()
{
    // Takes the same path as the first load, and its new ticket supersedes any load still running.
    m_tasks->launch([this] { return reload(); });
}

void RouteDetailScreen::openRouteDirections()
{
    m_tasks->launch([this] { return openRoute(); });
}

void RouteDetailScreen::openStopDirections(int position)
{
    m_tasks->launch([this, position] { return openPoint(position); });
}

void RouteDetailScreen::openStopForms(int position)
{
    std::vector<Json> forms = formsOfStop(position);
    if (forms.empty())
        return;
    // The task owns its copy of the forms, so a reload cannot change them before the screen opens.
    // The lambda is mutable because moving out of a captured value needs it to be non-const; it
    // can therefore deliver the forms only once.
    m_tasks->launch([this, forms = std::move(forms)]() mutable {
        return openForms(std::move(forms), QStringLiteral("Formularios de esta parada"),
                         QStringLiteral("Completa estos formularios antes de dar por terminada esta parada."));
    });
}

void RouteDetailScreen::openClosingForms()
{
    // Collected again at the tap rather than taken from the label, so nothing opens if a reload
    // has removed the closing forms.
    std::vector<Json> forms = closingForms();
    if (forms.empty())
        return;
    m_tasks->launch([this, forms = std::move(forms)]() mutable {
        return openForms(std::move(forms), QStringLiteral("Cierre de la tarea"),
                         QStringLiteral("Completa estos formularios cuando hayas terminado toda la ruta."));
    });
}
