/*
 * Loads the capture board and turns one answer into both of its views, the kanban columns and the
 * flat table. `reload` fetches with the current module key and search, and `show` rebuilds the
 * counters and models from the answer. The constructor, a retry, a changed search and the return
 * from a pushed page all end in `reload`, so loads can overlap; the ticket from `m_board` decides
 * which one may write. The rights read from the section's module decide whether the detail page
 * and the creation form may open.
 */
#include "vehicle_capture_screen.h"
#include "qml_pages/vantelia_vehicle_capture.h"

#include "core/presentation/choice_option.h"
#include "vehicle_capture_detail_screen.h"
#include "vehicle_capture_form_screen.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

namespace {

/// A member's text form, or `fallback` when it is missing or null.
QString receivedOr(const Json &object, std::string_view key, const QString &fallback)
{
    const Json *value = json::member(object, key);
    return value && !value->is_null() ? json::text(*value) : fallback;
}

} // namespace

// --- rows

const RowRoles<VehicleCardRow> &VehicleCardRow::roles()
{
    // Built once, on the first call, and shared by later ones. `position` is set by `fromJson` but
    // has no role here.
    static const RowRoles<VehicleCardRow> table{
        fieldRole("captureId", &VehicleCardRow::captureId),
        fieldRole("title", &VehicleCardRow::title),
        fieldRole("subtitle", &VehicleCardRow::subtitle),
        fieldRole("tag", &VehicleCardRow::tag),
        fieldRole("state", &VehicleCardRow::state),
        fieldRole("light", &VehicleCardRow::light),
        fieldRole("salesperson", &VehicleCardRow::salesperson),
    };
    return table;
}

VehicleCardRow VehicleCardRow::fromJson(const Json &row, int position)
{
    VehicleCardRow card;
    card.captureId = vehicle_capture::asInt(row, "id");
    card.position = position;
    card.title = json::textOf(row, "vehiculo").trimmed();
    if (card.title.isEmpty())
        card.title = QStringLiteral("Vehículo sin identificar");
    QStringList parts;
    for (const char *key : {"matricula", "propietario"}) {
        const QString text = json::textOf(row, key).trimmed();
        // Blank parts are skipped so that no separator is left dangling: a plate without an owner
        // gives just the plate, and both together give "plate · owner".
        if (!text.isEmpty())
            parts << text;
    }
    card.subtitle = parts.join(QStringLiteral(" · "));
    // Kept untrimmed, because `show` compares it exactly with the column values to place the card.
    card.state = json::textOf(row, "estado");
    card.tag = json::optionalTextOf(row, "estado_label").value_or(card.state);
    card.light = json::textOf(row, "semaforo");
    card.salesperson = json::textOf(row, "comercial").trimmed();
    return card;
}

const RowRoles<VehicleColumnRow> &VehicleColumnRow::roles()
{
    static const RowRoles<VehicleColumnRow> table{
        fieldRole("value", &VehicleColumnRow::value),
        fieldRole("title", &VehicleColumnRow::title),
        fieldRole("countText", &VehicleColumnRow::countText),
        {"cards", [](const VehicleColumnRow &row) { return QVariant::fromValue<QObject *>(row.cards); }},
    };
    return table;
}

// --- VehicleCaptureScreen

VehicleCaptureScreen::VehicleCaptureScreen(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session),
      m_tasks(new ScreenTasks(this)), m_columns(new VehicleColumnListModel(this)),
      m_rows(new VehicleCardListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // Without a link the module key keeps its default. The key must be settled before the launch
    // at the end, since `reload` reads it.
    if (SectionLink *link = section.link) {
        const QString key = link->argument(QStringLiteral("moduleKey")).toString();
        if (!key.isEmpty())
            m_moduleKey = key;
        m_module = link->module();
        // A module reload may change what the staff member may do here.
        connect(link, &SectionLink::moduleChanged, this, [this, link] {
            m_module = link->module();
            Q_EMIT rightsChanged();
        });
    }
    m_tasks->launch([this] { return reload(); });
}

VehicleCaptureScreen::~VehicleCaptureScreen() = default;

QUrl VehicleCaptureScreen::pageSource()
{
    return qml_pages::vehicle_capture::VehicleCaptureBoardPage();
}

// The codes must stay the two that `setViewMode` accepts; it ignores others.
QVariantList VehicleCaptureScreen::viewOptions()
{
    return choiceOptionList(
        {ChoiceOption{QStringLiteral("kanban"), QStringLiteral("Kanban"), QStringLiteral("view_kanban")},
         ChoiceOption{QStringLiteral("tabla"), QStringLiteral("Tabla"), QStringLiteral("table_rows")}});
}

bool VehicleCaptureScreen::allows(const QString &operation, const QString &method) const
{
    // No module means no rights, so each operation is refused until one is known.
    return m_module && m_module->allows(operation, method);
}

bool VehicleCaptureScreen::canCreate() const
{
    // The form first loads its schema and finally posts the creation, so either right alone would
    // lead to a form that cannot be completed.
    return allows(QStringLiteral("new_schema"), QStringLiteral("GET")) &&
           allows(QStringLiteral("create"), QStringLiteral("POST"));
}

bool VehicleCaptureScreen::canOpen() const
{
    return allows(QStringLiteral("detail"), QStringLiteral("GET"));
}

QCoro::Task<> VehicleCaptureScreen::reload()
{
    const QPointer<VehicleCaptureScreen> self(this);
    // Each load takes a new ticket. If a search for "a" is still running when "b" is submitted,
    // the late answer for "a" no longer holds the current ticket and is dropped below.
    const auto ticket = m_board.begin();
    Q_EMIT boardChanged();
    std::optional<Json> data;
    try {
        auto request = m_repository.board(m_session, m_moduleKey, m_search);
        data = co_await std::move(request);
    } catch (const std::exception &) {
        // The board shows its own sentence for every failure.
    }
    // The screen may have been destroyed during the wait, so `self` is tested before the member
    // `m_board` is touched. The test covers failures too: an outdated error must not replace a
    // newer result.
    if (!self || !m_board.isCurrent(ticket))
        co_return;
    if (data) {
        // The models are filled before the load is marked finished, so the page does not see a
        // finished load with old rows.
        show(*data);
        m_board.finish(ticket, true);
    } else {
        m_board.fail(ticket, QString());
    }
    Q_EMIT boardChanged();
}

void VehicleCaptureScreen::show(const Json &data)
{
    // Taken from the answer's own total, not from the number of items received.
    m_visible = receivedOr(data, "total", QStringLiteral("0"));
    const Json counts = json::objectAt(data, "counts");
    qint64 active = 0;
    // With nueva 3, comprada 2 and archivada 4, the active count is 3 + 2 = 5.
    for (const auto &[state, count] : counts.items()) {
        // Rejected and bought captures still count as active.
        if (state != "archivada" && state != "liberada")
            active += vehicle_capture::asInt(&count);
    }
    m_active = QString::number(active);
    m_new = receivedOr(counts, "nueva", QStringLiteral("0"));

    const std::vector<Json> columns = vehicle_capture::maps(data, "columns");
    // Maps a state to a list of column indexes because two columns may have the same value; a card
    // then goes into both.
    QHash<QString, std::vector<std::size_t>> columnsOfState;
    columnsOfState.reserve(qsizetype(columns.size()));
    for (std::size_t index = 0; index < columns.size(); ++index)
        columnsOfState[json::textOf(columns[index], "value")].push_back(index);

    std::vector<VehicleCardRow> all;
    std::vector<std::vector<VehicleCardRow>> grouped(columns.size());
    const Json *items = json::member(data, "items");
    if (items && items->is_array()) {
        all.reserve(items->size());
        int position = 0;
        for (const Json &item : *items) {
            // Elements that are not objects are skipped without using up a position, so object,
            // number, object gives positions 0 and 1.
            if (!item.is_object())
                continue;
            VehicleCardRow card = VehicleCardRow::fromJson(item, position++);
            const auto found = columnsOfState.constFind(card.state);
            // A card whose state has no column is missing from the kanban but still reaches the
            // table through `all`. The columns get copies first, because the card is moved away
            // afterwards.
            if (found != columnsOfState.cend())
                for (std::size_t column : *found)
                    grouped[column].push_back(card);
            all.push_back(std::move(card));
        }
    }

    // Card lists are reused by column index across loads; new ones are added only when the answer
    // has more columns than before.
    while (m_columnCards.size() < columns.size())
        m_columnCards.push_back(new VehicleCardListModel(this));
    std::vector<VehicleColumnRow> heads;
    heads.reserve(columns.size());
    for (std::size_t index = 0; index < columns.size(); ++index) {
        const Json &column = columns[index];
        VehicleColumnRow head;
        head.position = int(index);
        head.value = json::textOf(column, "value");
        head.title = json::optionalTextOf(column, "label").value_or(head.value);
        // The column's own count wins over the number of cards grouped here. The fallback must
        // read the size before the group is moved into its model two lines below.
        head.countText = receivedOr(column, "count", QString::number(grouped[index].size()));
        head.cards = m_columnCards[index];
        head.cards->setRows(std::move(grouped[index]));
        heads.push_back(std::move(head));
    }
    m_columns->setRows(std::move(heads));
    // Card lists of columns that went away are no longer shown by anyone.
    while (m_columnCards.size() > columns.size()) {
        // Runs after `m_columns` has its new heads, so no head still points at a list being
        // removed. Going from five columns to three drops the last two, and `deleteLater` leaves
        // their destruction to the event loop.
        m_columnCards.back()->deleteLater();
        m_columnCards.pop_back();
    }
    m_rows->setRows(std::move(all));
}

void VehicleCaptureScreen::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void VehicleCaptureScreen::submitSearch(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Compares trimmed texts, so adding a space to the current search causes no new request.
    if (trimmed == m_search)
        return;
    // Stored before the launch, because `reload` takes the search from this member.
    m_search = trimmed;
    Q_EMIT searchChanged();
    m_tasks->launch([this] { return reload(); });
}

void VehicleCaptureScreen::setViewMode(const QString &mode)
{
    // Unknown modes are ignored. Switching needs no load, since `show` fills the columns and the
    // table together.
    if (mode == m_viewMode || (mode != QLatin1String("kanban") && mode != QLatin1String("tabla")))
        return;
    m_viewMode = mode;
    Q_EMIT viewModeChanged();
}

QCoro::Task<> VehicleCaptureScreen::openDetail(qint64 captureId)
{
    const QPointer<VehicleCaptureScreen> self(this);
    if (!canOpen() || !m_context.navigator)
        co_return;
    auto *screen = new VehicleCaptureDetailScreen(m_context, m_session, m_moduleKey, m_module, captureId);
    auto pushed = m_context.navigator->pushForResult({VehicleCaptureDetailScreen::pageSource(), screen});
    co_await std::move(pushed);
    // The wait lasts as long as the pushed page is open, and the board may be gone by then. If it
    // is still there, it reloads whatever the page returned, since the capture may have changed.
    if (!self)
        co_return;
    auto again = reload();
    co_await std::move(again);
}

QCoro::Task<> VehicleCaptureScreen::create()
{
    const QPointer<VehicleCaptureScreen> self(this);
    if (!canCreate() || !m_context.navigator)
        co_return;
    auto *screen = new VehicleCaptureFormScreen(m_context, m_session, m_moduleKey);
    auto pushed = m_context.navigator->pushForResult({VehicleCaptureFormScreen::pageSource(), screen});
    // The form's result is not read, so the board also reloads after a form closed without
    // creating anything.
    co_await std::move(pushed);
    if (!self)
        co_return;
    auto again = reload();
    co_await std::move(again);
}

void VehicleCaptureScreen::openCapture(qint64 captureId)
{
    // The id is captured by value, so it does not depend on this call's argument still existing
    // when the task runs.
    m_tasks->launch([this, captureId] { return openDetail(captureId); });
}

void VehicleCaptureScreen::add()
{
    m_tasks->launch([this] { return create(); });
}
