/*
 * Shows the user's assigned routes as cards and opens a route or a free report from them. The
 * constructor, pull to refresh, retry and the return from a pushed page all lead to reload, which
 * fetches the dashboard, turns its items into rows and records the outcome in m_load. Loads can
 * overlap, so a ticket decides whose result counts. Coroutines check a QPointer after waiting,
 * because the tab may be destroyed meanwhile. What the user may do follows the module delivered by
 * the section link.
 */
#include "work_reports_tab.h"
#include "qml_pages/vantelia_work_reports.h"

#include "core/network/crm_api_exception.h"
#include "free_report_screen.h"
#include "route_detail_screen.h"
#include "work_reports_text.h"

#include <QPointer>

const RowRoles<RouteCardRow> &RouteCardRow::roles()
{
    static const RowRoles<RouteCardRow> table{
        fieldRole("planId", &RouteCardRow::planId),       fieldRole("title", &RouteCardRow::title),
        fieldRole("progress", &RouteCardRow::progress),   fieldRole("dateLine", &RouteCardRow::dateLine),
        fieldRole("formsLine", &RouteCardRow::formsLine),
    };
    return table;
}

namespace {

// Turns one dashboard item into display texts. With 2 of 5 points completed the date line ends in
// "2 de 5 paradas"; with 1 of 3 forms delivered the forms line starts with "1 / 3 formularios",
// followed by the delivery state.
RouteCardRow cardOf(int position, const Json &item)
{
    const qint64 points = json::integerOf(item, "point_count");
    const qint64 completed = json::integerOf(item, "completed_points");
    const qint64 forms = json::integerOf(item, "form_count");
    const qint64 delivered = json::integerOf(item, "delivered_forms");
    const Json *date = json::member(item, "plan_date");
    RouteCardRow row;
    row.position = position;
    row.planId = json::integerOf(item, "id");
    row.title = json::optionalTextOf(item, "title").value_or(QStringLiteral("Ruta asignada"));
    row.progress = QString::number(completed + 1) + QLatin1Char('/') + QString::number(points);
    // An item without a date hands a null value to formatDate, so the pointer is never
    // dereferenced when absent.
    row.dateLine = work_reports::formatDate(date ? *date : Json()) + QStringLiteral(" · ") +
                   QString::number(completed) + QStringLiteral(" de ") + QString::number(points) +
                   QStringLiteral(" paradas");
    row.formsLine = QString::number(delivered) + QStringLiteral(" / ") + QString::number(forms) +
                    QStringLiteral(" formularios · ") + work_reports::deliveryState(item, delivered, forms);
    return row;
}

} // namespace

WorkReportsTab::WorkReportsTab(AppContext context, const SectionContext &section, WorkReportsOptions options,
                               QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_options(std::move(options)),
      m_tasks(new ScreenTasks(this)), m_routes(new RouteCardListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // A section may come without a link. The module key then keeps its initial value, as it does
    // when the link's argument is empty, and without a module allows refuses everything.
    if (SectionLink *link = section.link) {
        const QString key = link->argument(QStringLiteral("moduleKey")).toString();
        if (!key.isEmpty())
            m_moduleKey = key;
        m_module = link->module();
        // Rights can change while the tab is open, so the module is read again and the page told.
        // Passing this as context ends the connection when the tab is destroyed.
        connect(link, &SectionLink::moduleChanged, this, [this, link] {
            m_module = link->module();
            Q_EMIT rightsChanged();
        });
    }
    m_tasks->launch([this] { return reload(); });
}

WorkReportsTab::~WorkReportsTab() = default;

QUrl WorkReportsTab::pageSource()
{
    return qml_pages::work_reports::WorkReportsTabPage();
}

bool WorkReportsTab::allows(const QString &operation, const QString &method) const
{
    return m_module && m_module->allows(operation, method);
}

// Needs all three rights: reading the templates, reading the earlier reports and submitting.
// Lacking one of them is enough to refuse.
bool WorkReportsTab::canFreeReport() const
{
    return allows(QStringLiteral("free_templates"), QStringLiteral("GET")) &&
           allows(QStringLiteral("free_reports"), QStringLiteral("GET")) &&
           allows(QStringLiteral("submit_free_report"), QStringLiteral("POST"));
}

QCoro::Task<> WorkReportsTab::reload()
{
    const QPointer<WorkReportsTab> self(this);
    // Starting a load takes a new ticket, and the signal right after it lets the page show the new
    // state before the request is awaited.
    const auto ticket = m_load.begin();
    Q_EMIT routesChanged();
    // Stays unset on failure, which keeps a failed load apart from a successful one with no
    // routes.
    std::optional<std::vector<Json>> items;
    QString failure = QStringLiteral("No se pudieron cargar tus rutas.");
    try {
        auto loading = m_repository.dashboard(m_session, m_moduleKey);
        items = co_await std::move(loading);
    } catch (const CrmApiException &e) {
        failure = e.message();
    } catch (...) {
        // Any other failure keeps the section's own sentence.
    }
    // Checked before any member is touched: the tab may be gone, or a newer load may have begun,
    // in which case this older result is dropped. The order matters, since m_load belongs to the
    // tab.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (items) {
        std::vector<RouteCardRow> rows;
        rows.reserve(items->size());
        for (std::size_t i = 0; i < items->size(); ++i)
            rows.push_back(cardOf(int(i), (*items)[i]));
        // Rows are replaced only on success; after a failure the cards of the last good load stay
        // in the model.
        m_routes->setRows(std::move(rows));
        m_load.finish(ticket, true);
    } else {
        m_load.fail(ticket, failure);
    }
    Q_EMIT routesChanged();
}

// Waits until the pushed page is done and then reloads, because work on the route can change the
// counts on its card.
QCoro::Task<> WorkReportsTab::openRoute(qint64 planId)
{
    const QPointer<WorkReportsTab> self(this);
    if (planId <= 0 || !m_context.navigator)
        co_return;
    auto *screen = new RouteDetailScreen(m_context, m_session, m_moduleKey, planId, m_module, m_options);
    auto shown = m_context.navigator->pushForResult({RouteDetailScreen::pageSource(), screen});
    co_await std::move(shown);
    // The wait lasts as long as the user stays on the other page, so the tab must be checked again
    // before reload uses it.
    if (!self)
        co_return;
    co_await reload();
}

QCoro::Task<> WorkReportsTab::openFreeReport()
{
    const QPointer<WorkReportsTab> self(this);
    if (!m_context.navigator)
        co_return;
    auto *screen = new FreeReportScreen(m_context, m_session, m_moduleKey, std::nullopt, m_options.pickers);
    // A correction replacing this page ends the wait too.
    auto shown = m_context.navigator->pushForResult({FreeReportScreen::pageSource(), screen});
    co_await std::move(shown);
    if (!self)
        co_return;
    co_await reload();
}

// May run while another load is under way; the ticket in reload then lets the newer one win.
void WorkReportsTab::retry()
{
    m_tasks->launch([this] { return reload(); });
}

// Ignores a row outside the list, such as one from a tap that arrives after the rows were
// replaced. The plan id is read now and captured by value, so a later reload cannot switch the
// route being opened.
void WorkReportsTab::openAt(int row)
{
    if (row < 0 || row >= m_routes->rowCount())
        return;
    const qint64 planId = m_routes->rowAt(row).planId;
    if (planId <= 0)
        return;
    m_tasks->launch([this, planId] { return openRoute(planId); });
}

// Checks the rights at the moment of the call, so a page still showing the action after they were
// withdrawn opens nothing.
void WorkReportsTab::startFreeReport()
{
    if (canFreeReport())
        m_tasks->launch([this] { return openFreeReport(); });
}
