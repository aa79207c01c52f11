/*
 * Loads the agenda from the server, turns each received item into a card and opens the record
 * behind a tapped one. The first load, a pull, a retry and a created event all go through
 * `reload`, which replaces the rows and reports its progress through `m_load`. Loads may overlap,
 * so each holds a ticket and drops its result once that ticket is no longer current. Whether
 * events can be created is read from the section link at each call, not stored.
 */
#include "calendar_tab.h"
#include "qml_pages/vantelia_calendar.h"

#include "calendar_create_sheet.h"
#include "core/network/crm_api.h"
#include "core/network/path_encoding.h"

namespace {

/// The answer's "items" when it is a list, else its "data" when that is one; elements as received.
std::vector<Json> agendaItems(const Json &answer)
{
    // The first key holding a list wins, even an empty one: with "items" null and "data" a list,
    // "data" is used. With neither, the agenda is empty and the load does not fail.
    for (const std::string_view key : {std::string_view("items"), std::string_view("data")}) {
        const Json *list = json::member(answer, key);
        if (list && list->is_array())
            return std::vector<Json>(list->begin(), list->end());
    }
    return {};
}

// `position` becomes the row's key, so it must be unique within a load. Urgency and date text are
// both worked out against the same `today`.
CalendarEventRow rowFor(qint64 position, Json item, QDate today)
{
    CalendarEventRow row;
    row.position = position;
    // An element that is no object shows as an undated event that opens nothing.
    const Json object = item.is_object() ? item : Json::object();
    row.tone = calendar_visuals::calendarTypeTone(calendar_visuals::itemKind(object));
    const std::optional<QDateTime> start = calendar_visuals::itemStart(object);
    row.urgency = calendar_visuals::calendarUrgency(start, today);
    row.dateText = calendar_visuals::formatCalendarDate(start, today);
    row.title = calendar_visuals::itemTitle(object);
    row.link = calendar_visuals::recordLink(object);
    // Moved only now, after the checks above have read it; the row keeps the element as received,
    // even when it is no object.
    row.item = std::move(item);
    return row;
}

} // namespace

// --- CalendarEventRow

const RowRoles<CalendarEventRow> &CalendarEventRow::roles()
{
    // Built once, on first use. The entries stand in the same order as the model's `Role` enum;
    // keep the two in step.
    static const RowRoles<CalendarEventRow> table{
        fieldRole("title", &CalendarEventRow::title),
        fieldRole("dateText", &CalendarEventRow::dateText),
        {"kindLabel", [](const CalendarEventRow &row) { return QVariant(row.tone.label); }},
        {"kindColor", [](const CalendarEventRow &row) { return QVariant(row.tone.color); }},
        {"kindIcon", [](const CalendarEventRow &row) { return QVariant(row.tone.icon); }},
        {"urgencyLabel", [](const CalendarEventRow &row) { return QVariant(row.urgency.label); }},
        {"urgencyColor", [](const CalendarEventRow &row) { return QVariant(row.urgency.color); }},
        {"opens", [](const CalendarEventRow &row) { return QVariant(row.link.has_value()); }},
    };
    return table;
}

// --- CalendarTab

CalendarTab::CalendarTab(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_link(section.link),
      m_tasks(new ScreenTasks(this)), m_events(new CalendarEventListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // A change of the section's arguments may change the flag behind `canCreate`, so the button is
    // told to read it again.
    if (m_link)
        connect(m_link, &SectionLink::argumentsChanged, this, &CalendarTab::canCreateChanged);
    m_tasks->launch([this] { return reload(); });
}

CalendarTab::~CalendarTab() = default;

QUrl CalendarTab::pageSource()
{
    return qml_pages::calendar::CalendarTabPage();
}

bool CalendarTab::canCreate() const
{
    return m_link && m_link->flag(QStringLiteral("canCreate"));
}

QDate CalendarTab::today() const
{
    return m_context.clock ? m_context.clock->now().toLocalTime().date() : QDate::currentDate();
}

QCoro::Task<> CalendarTab::reload()
{
    const QPointer<CalendarTab> self(this);
    // Starting the load changes the snapshot, and the signal that follows lets the page show it
    // before the request is sent.
    const auto ticket = m_load.begin();
    Q_EMIT itemsChanged();
    std::optional<Json> answer;
    QString failure;
    try {
        auto request = CrmApi::requestJson(m_session, QStringLiteral("GET"), listPath());
        answer = co_await std::move(request);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    // Checked before any member is changed: the tab may be gone, or a newer reload may have begun
    // during the wait. A slow earlier answer thus cannot replace later rows.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    // The rows of the previous load stay in the model; only the load's state changes.
    if (!answer) {
        m_load.fail(ticket, failure);
        Q_EMIT itemsChanged();
        co_return;
    }
    std::vector<CalendarEventRow> rows;
    // Taken once per load, so all cards compare with the same day even if midnight passes while
    // they are built.
    const QDate day = today();
    qint64 position = 0;
    // Positions start at 1 and follow the server's order. The loop owns the list `agendaItems`
    // returns, so its elements can be moved out.
    for (Json &item : agendaItems(*answer))
        rows.push_back(rowFor(++position, std::move(item), day));
    // Rows go in before the load is finished, because `empty` combines the load's state with the
    // row count.
    m_events->setRows(std::move(rows));
    m_load.finish(ticket, true);
    Q_EMIT itemsChanged();
}

QCoro::Task<> CalendarTab::createEvent()
{
    // Checked again here, since the shell may have withdrawn the right after the button was shown.
    if (!canCreate() || !m_context.sheets)
        co_return;
    const QPointer<CalendarTab> self(this);
    auto showing = m_context.sheets->show<bool>(CalendarCreateSheet::request(m_context, m_session));
    const std::optional<bool> created = co_await std::move(showing);
    // A sheet dismissed without a result counts as false, so only a saved event causes a reload.
    if (!self || !created.value_or(false))
        co_return;
    co_await reload();
}

void CalendarTab::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void CalendarTab::create()
{
    m_tasks->launch([this] { return createEvent(); });
}

void CalendarTab::openAt(int row)
{
    // The row comes from QML and may be out of range. Without a detail route or a navigator the
    // tap does nothing.
    if (row < 0 || row >= m_events->rowCount() || !m_context.routes.recordDetail || !m_context.navigator)
        return;
    const CalendarEventRow &card = m_events->rowAt(row);
    if (!card.link)
        return;
    // A link of kind "task" and number 12 gives "/staff/calendar/task/12" under the title "Tarea";
    // other kinds are titled "Evento".
    const bool task = card.link->kind == QLatin1String("task");
    // The kind comes from the server: one encoded segment, so it cannot change the route.
    const QString endpoint = QStringLiteral("/staff/calendar/") + path_encoding::encodePathSegment(card.link->kind) +
                             QLatin1Char('/') + QString::number(card.link->number);
    try {
        m_context.navigator->open(m_context.routes.recordDetail(
            m_session, endpoint, task ? QStringLiteral("Tarea") : QStringLiteral("Evento"),
            task ? QStringLiteral("task_alt") : QStringLiteral("calendar_month"), card.item));
    } catch (const std::exception &) {
        // A screen that cannot be built leaves the agenda as it is.
    }
}
