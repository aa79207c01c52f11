/*
 * Holds one repair order, shapes it into display texts and lines, and runs the user's changes to
 * it. reload() fetches the answer, show() splits it into the members the getters read, and the
 * signals make bound properties read them again. A change starts in an invokable, passes through
 * launch() to a coroutine that asks the user in a sheet or dialog, and ends in change(), which
 * sends the request and reloads on success. The coroutines keep a QPointer to the screen and test
 * it after a wait before using members again, because the screen may be destroyed meanwhile.
 */
#include "workshop_order_screen.h"
#include "qml_pages/vantelia_workshop.h"

#include "core/network/crm_api_exception.h"
#include "core/presentation/mobile_mutation_error_message.h"
#include "core/presentation/ui_text.h"
#include "workshop_order_sheets.h"

#include <QPointer>
#include <QStringList>

namespace {

/// A member as it is, or `fallback` when it is missing or null.
Json valueOr(const Json &object, std::string_view key, const Json &fallback)
{
    const Json *value = json::member(object, key);
    return value && !value->is_null() ? *value : fallback;
}

/// The texts of `keys` that are not blank, as received, joined by " · ".
QString joinedPresent(const Json &object, std::initializer_list<const char *> keys)
{
    QStringList parts;
    for (const char *key : keys) {
        const QString text = json::textOf(object, key);
        // Trimming serves only the test; the text is added untouched. A blank description with a
        // filled "event_at" therefore gives just the second text, without a stray separator.
        if (!text.trimmed().isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral(" · "));
}

// The list properties are QVariantLists, so each line is wrapped in a QVariant for QML to read its
// gadget properties.
QVariantList linesOf(const std::vector<WorkshopLine> &lines)
{
    QVariantList list;
    list.reserve(qsizetype(lines.size()));
    for (const WorkshopLine &line : lines)
        list.append(QVariant::fromValue(line));
    return list;
}

} // namespace

WorkshopOrderScreen::WorkshopOrderScreen(AppContext context, SessionData session, QString moduleKey, qint64 orderId,
                                         std::optional<StaffMobileModule> module, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_moduleKey(std::move(moduleKey)), m_orderId(orderId), m_module(std::move(module)),
      m_tasks(new ScreenTasks(this)), m_runner(new MobileMutationRunner(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // offers() depends on the runner's busy state, so every busy change must also announce the
    // controls; otherwise the buttons would keep their old visibility while a change runs and
    // after it ends.
    connect(m_runner, &MobileMutationRunner::busyChanged, this, [this] {
        Q_EMIT busyChanged();
        Q_EMIT controlsChanged();
    });
    // The first load starts by itself, as the last step, when the task runner and the other
    // members it relies on exist.
    m_tasks->launch([this] { return reload(); });
}

WorkshopOrderScreen::~WorkshopOrderScreen()
{
    // This runs while the screen's members are still alive; the runner itself is a child object
    // and is deleted later by the QObject base.
    m_runner->dispose();
}

QUrl WorkshopOrderScreen::pageSource()
{
    return qml_pages::workshop::WorkshopOrderPage();
}

// A screen without a module is allowed nothing. The method is always POST, for every operation
// asked about here.
bool WorkshopOrderScreen::allows(const QString &operation) const
{
    return m_module && m_module->allows(operation, QStringLiteral("POST"));
}

bool WorkshopOrderScreen::isFinal() const
{
    const Json *status = json::member(m_order, "status");
    // The type test must come first, because reading a number or null as a string would throw. An
    // order without a status is not final.
    return status && status->is_string() && status->get<std::string>() == "entregado";
}

// This is stricter than the check inside the change coroutines: it also needs a loaded order and
// an idle runner. It governs what the page shows and what the invokables start.
bool WorkshopOrderScreen::offers(const QString &operation) const
{
    return hasOrder() && allows(operation) && !isFinal() && !m_runner->busy();
}

bool WorkshopOrderScreen::showsStatusButton() const
{
    // With no allowed statuses the sheet would have nothing to choose from, so the button is
    // withheld even when the operation is permitted.
    return offers(QStringLiteral("update_status")) && !m_statuses.empty();
}

QCoro::Task<> WorkshopOrderScreen::reload()
{
    const QPointer<WorkshopOrderScreen> self(this);
    // Each load takes its own ticket. When a second reload starts before the first answers, the
    // first finds its ticket outdated below and leaves the members alone.
    const auto ticket = m_detail.begin();
    Q_EMIT orderChanged();
    std::optional<Json> data;
    try {
        auto request = m_repository.order(m_session, m_moduleKey, m_orderId);
        data = co_await std::move(request);
    } catch (const std::exception &) {
        // The screen shows its own sentence for every failure.
    }
    // The pointer must be tested first: if the screen is gone, m_detail is gone too.
    if (!self || !m_detail.isCurrent(ticket))
        co_return;
    if (data) {
        // The members are filled before the load is marked finished, so that a snapshot showing
        // content never goes with the previous order's data.
        show(*data);
        m_detail.finish(ticket, true);
    } else {
        m_detail.fail(ticket, QString());
    }
    Q_EMIT orderChanged();
    // The controls depend on the order's status and the allowed statuses, both of which the answer
    // may have changed.
    Q_EMIT controlsChanged();
}

void WorkshopOrderScreen::show(const Json &data)
{
    // It stands in for missing lists. Being static, it outlives the call, which matters because
    // the lambda returns a reference.
    static const Json none;
    const auto at = [&data](std::string_view key) -> const Json & {
        const Json *value = json::member(data, key);
        return value ? *value : none;
    };
    m_order = json::objectAt(data, "order");
    m_estimate = json::objectAt(data, "estimate");
    m_parts = workshop::maps(at("parts"));
    m_labor = workshop::maps(at("labor"));
    m_events = workshop::maps(at("events"));
    // Events beyond the limit are cut from the end, so with 15 received the first 12 remain in the
    // order they came.
    if (m_events.size() > std::size_t(eventLimit))
        m_events.resize(std::size_t(eventLimit));
    m_users = workshop::maps(at("assigned_users"));
    m_statuses = workshop::optionMaps(at("allowed_statuses"));
    m_supplyStatuses = workshop::optionMaps(at("supply_statuses"));
}

QString WorkshopOrderScreen::barTitle() const
{
    // An order from an earlier load can still sit in m_order, because a failed reload does not
    // clear it; the load's own value is therefore checked as well.
    if (!m_detail.value() || !hasOrder())
        return QStringLiteral("Orden de taller");
    return workshop::textOr(m_order, "plate", QStringLiteral("Orden"));
}

QString WorkshopOrderScreen::plate() const
{
    return workshop::textOr(m_order, "plate", QStringLiteral("Vehículo"));
}

QString WorkshopOrderScreen::clientLine() const
{
    return json::textOf(m_order, "client_name") + QStringLiteral(" · ") + json::textOf(m_order, "vehicle_label");
}

QString WorkshopOrderScreen::statusChip() const
{
    // A label sent with the order wins. Without one, the raw status goes through UiText, with a
    // null value standing for a missing status. priorityChip() follows the same rule.
    if (const std::optional<QString> label = json::optionalTextOf(m_order, "status_label"))
        return *label;
    return UiText::value(QStringLiteral("status"), valueOr(m_order, "status", Json()));
}

QString WorkshopOrderScreen::priorityChip() const
{
    if (const std::optional<QString> label = json::optionalTextOf(m_order, "priority_label"))
        return *label;
    return UiText::value(QStringLiteral("priority"), valueOr(m_order, "priority", Json()));
}

QString WorkshopOrderScreen::deliveryChip() const
{
    const Json *delivery = json::member(m_order, "promised_delivery_at");
    // The empty string tells the page to show no chip, so the prefix is added only once there is a
    // date to follow it.
    if (!delivery || json::text(*delivery).isEmpty())
        return {};
    return QStringLiteral("Entrega ") + UiText::value(QStringLiteral("promised_delivery_at"), *delivery);
}

QVariantList WorkshopOrderScreen::infoLines() const
{
    struct Info
    {
        const char *label;
        const char *key;
        const char *fallback;
    };
    // Each row holds the label, the order's key and the text used when the order has no value; for
    // instance, an order without an assigned user shows "Responsable" with "Sin asignar". The
    // array order is the display order.
    static constexpr Info infos[] = {
        {"Motivo", "breakdown_reason", ""},
        {"Responsable", "assigned_user_name", "Sin asignar"},
        {"Combustible", "intake_fuel_level", "No indicado"},
        {"Llaves", "intake_key_count", "No indicado"},
        {"Avisos", "intake_warning_lights", "Sin observaciones"},
        {"Daños", "intake_visible_damage", "Sin observaciones"},
    };
    std::vector<WorkshopLine> lines;
    // The table holds narrow literals with accented letters such as "Daños", so they must be
    // decoded as UTF-8.
    for (const Info &info : infos)
        lines.push_back({QString::fromUtf8(info.label), workshop::textOr(m_order, info.key, QString::fromUtf8(info.fallback)),
                         {}});
    return linesOf(lines);
}

QString WorkshopOrderScreen::estimateSentence() const
{
    // The payment status belongs to the order, not the estimate, so it can be shown even when
    // there is no estimate. A missing one counts as "pending", here and in estimateLines().
    return QStringLiteral("Sin presupuesto. Cobro: ") +
           UiText::value(QStringLiteral("payment_status"), valueOr(m_order, "payment_status", Json("pending"))) +
           QLatin1Char('.');
}

QVariantList WorkshopOrderScreen::estimateLines() const
{
    // Amounts are shown as received, with the currency sign appended; a missing total reads "0 €".
    const auto money = [this](const char *key) {
        return workshop::textOr(m_estimate, key, QStringLiteral("0")) + QStringLiteral(" €");
    };
    const Json *status = json::member(m_estimate, "status");
    const QString statusText = status && !status->is_null() ? UiText::value(QStringLiteral("status"), *status)
                                                            : QStringLiteral("Pendiente");
    return linesOf({
        {QStringLiteral("Estado presupuesto"), statusText, {}},
        {QStringLiteral("Total"), money("total_amount"), {}},
        {QStringLiteral("Piezas"), money("total_parts"), {}},
        {QStringLiteral("Mano de obra"), money("total_labor"), {}},
        {QStringLiteral("Cobro"),
         UiText::value(QStringLiteral("payment_status"), valueOr(m_order, "payment_status", Json("pending"))),
         {}},
    });
}

QVariantList WorkshopOrderScreen::parts() const
{
    std::vector<WorkshopLine> lines;
    // A part without a quantity shows "Cantidad 0", and one without a supply status is presented
    // as "stock".
    for (const Json &part : m_parts)
        lines.push_back({workshop::textOr(part, "part_name", QStringLiteral("Pieza")),
                         QStringLiteral("Cantidad ") + workshop::textOr(part, "quantity", QStringLiteral("0")) +
                             QStringLiteral(" · ") +
                             UiText::value(QStringLiteral("supply_status"), valueOr(part, "supply_status", Json("stock"))),
                         {}});
    return linesOf(lines);
}

QVariantList WorkshopOrderScreen::labor() const
{
    std::vector<WorkshopLine> lines;
    // The minutes go under the concept and the rate to the right: 45 minutes at 38 read "45 min"
    // and "38 €/h".
    for (const Json &row : m_labor)
        lines.push_back({workshop::textOr(row, "concept", QStringLiteral("Trabajo")),
                         workshop::textOr(row, "minutes", QStringLiteral("0")) + QStringLiteral(" min"),
                         workshop::textOr(row, "hourly_rate", QStringLiteral("0")) + QStringLiteral(" €/h")});
    return linesOf(lines);
}

QVariantList WorkshopOrderScreen::events() const
{
    std::vector<WorkshopLine> lines;
    for (const Json &event : m_events)
        lines.push_back({workshop::textOr(event, "title", QStringLiteral("Evento")),
                         joinedPresent(event, {"description", "event_at"}),
                         {}});
    return linesOf(lines);
}

// Common end of the four changes. The caller passes an action that does not depend on the screen,
// since the request may outlast it.
QCoro::Task<> WorkshopOrderScreen::change(std::function<QCoro::Task<Json>()> action)
{
    const QPointer<WorkshopOrderScreen> self(this);
    std::optional<QString> failure;
    try {
        auto run = m_runner->run(std::move(action));
        co_await std::move(run);
    } catch (const CrmApiException &error) {
        failure = mobileMutationErrorMessage(error);
    }
    if (!self)
        co_return;
    if (failure) {
        // The screen keeps what it shows; the user reloads when ready.
        if (m_context.messenger)
            m_context.messenger->showMessage(*failure);
        co_return;
    }
    // The change's answer is not used to update the display; the order is fetched again so that
    // the status, lists and controls all come from one answer.
    auto again = reload();
    co_await std::move(again);
}

QCoro::Task<> WorkshopOrderScreen::updateStatus()
{
    const QPointer<WorkshopOrderScreen> self(this);
    // The permission and final status are tested again because this coroutine is public and can be
    // started without the button's check. Without a sheet host there is no way to ask, so nothing
    // happens.
    if (!allows(QStringLiteral("update_status")) || isFinal() || !m_context.sheets)
        co_return;
    // The status is read before the sheet opens and sent along with the new one. Reading it after
    // the wait could pick up a reload's newer status that the user never saw when choosing.
    const QString current = json::textOf(m_order, "status");
    auto *sheet = new WorkshopChoiceSheet(m_statuses, current, false);
    sheet->setHost(m_context.sheets);
    auto asked = m_context.sheets->show<QString>({WorkshopChoiceSheet::source(), sheet});
    const std::optional<QString> chosen = co_await std::move(asked);
    // Dismissing the sheet or choosing the status already set sends nothing.
    if (!self || !chosen || *chosen == current)
        co_return;
    // Everything is captured by value, so the action does not reach back into the screen while the
    // request runs.
    auto run = change([repository = m_repository, session = m_session, key = m_moduleKey, id = m_orderId,
                       status = *chosen, current] {
        return repository.updateStatus(session, key, id, status, current);
    });
    co_await std::move(run);
}

QCoro::Task<> WorkshopOrderScreen::updatePlanning()
{
    const QPointer<WorkshopOrderScreen> self(this);
    if (!allows(QStringLiteral("update_planning")) || isFinal() || !m_context.sheets)
        co_return;
    // Taken before the sheet opens, so the request carries the version the user edited even if a
    // reload replaces m_order meanwhile.
    const std::optional<QString> updatedAt = json::optionalTextOf(m_order, "updated_at");
    auto *sheet = new WorkshopPlanningSheet(m_order, m_users);
    sheet->setHost(m_context.sheets);
    auto asked = m_context.sheets->show<WorkshopPlanning>({WorkshopPlanningSheet::source(), sheet});
    const std::optional<WorkshopPlanning> planning = co_await std::move(asked);
    if (!self || !planning)
        co_return;
    auto run = change([repository = m_repository, session = m_session, key = m_moduleKey, id = m_orderId,
                       values = *planning, updatedAt] {
        return repository.updatePlanning(session, key, id, values.priority, values.assignedUserId, values.delivery,
                                         updatedAt);
    });
    co_await std::move(run);
}

QCoro::Task<> WorkshopOrderScreen::addNote()
{
    const QPointer<WorkshopOrderScreen> self(this);
    if (!allows(QStringLiteral("add_note")) || isFinal() || !m_context.dialogs)
        co_return;
    auto *dialog = new WorkshopNoteDialog;
    // After an unknown outcome the dialog shows the note sent: saving it again repeats it.
    if (const std::optional<Json> kept = m_noteSubmission.kept())
        dialog->restore(*kept);
    dialog->setHost(m_context.dialogs);
    auto asked = m_context.dialogs->show<WorkshopNote>({WorkshopNoteDialog::source(), dialog});
    const std::optional<WorkshopNote> note = co_await std::move(asked);
    if (!self || !note)
        co_return;
    // The path and body given to submit() are built from the same note that addNote() sends, and
    // the operation id it supplies goes with the request. Keep the two in step when adding a
    // field.
    auto run = change([repository = m_repository, session = m_session, key = m_moduleKey, id = m_orderId,
                       values = *note, submission = m_noteSubmission] {
        return submission.submit(
            WorkshopRepository::actionPath(key, QStringLiteral("add_note")),
            WorkshopRepository::noteBody(id, values.title, values.detail), [&](const QString &operationId) {
                return repository.addNote(session, key, id, values.title, values.detail, operationId);
            });
    });
    co_await std::move(run);
}

QCoro::Task<> WorkshopOrderScreen::updatePart(int index)
{
    const QPointer<WorkshopOrderScreen> self(this);
    // The index comes from the page and may refer to a list that has since shrunk, so both bounds
    // are checked; the negative test must precede the unsigned conversion.
    if (!allows(QStringLiteral("update_part_supply")) || isFinal() || !m_context.sheets || index < 0 ||
        std::size_t(index) >= m_parts.size())
        co_return;
    // A copy, not a reference: a reload while the sheet is open replaces m_parts and would leave a
    // reference dangling.
    const Json part = m_parts[std::size_t(index)];
    // The order object's own id, as the screen last saw it.
    const qint64 orderId = workshop::wholeNumber(m_order, "id");
    const QString current = json::textOf(part, "supply_status");
    auto *sheet = new WorkshopChoiceSheet(m_supplyStatuses, current, true);
    sheet->setHost(m_context.sheets);
    auto asked = m_context.sheets->show<QString>({WorkshopChoiceSheet::source(), sheet});
    const std::optional<QString> chosen = co_await std::move(asked);
    if (!self || !chosen || *chosen == current)
        co_return;
    // The part's expected date and notes are sent back as they were, alongside the new status,
    // since the sheet asks only for the status.
    auto run = change([repository = m_repository, session = m_session, key = m_moduleKey, orderId,
                       partId = workshop::wholeNumber(part, "id"), status = *chosen,
                       expectedAt = json::optionalTextOf(part, "expected_at"),
                       notes = json::optionalTextOf(part, "supply_notes")] {
        return repository.updatePartSupply(session, key, orderId, partId, status, expectedAt, notes);
    });
    co_await std::move(run);
}

void WorkshopOrderScreen::launch(std::function<QCoro::Task<>()> start)
{
    // Errors that change() did not turn into a message end here; an empty failure text shows
    // nothing.
    m_tasks->launch(std::move(start), [this](const QString &failure) {
        if (m_context.messenger && !failure.isEmpty())
            m_context.messenger->showMessage(failure);
    });
}

void WorkshopOrderScreen::refresh()
{
    // No failure handler is needed, because reload() catches standard exceptions and reports them
    // through the snapshot.
    m_tasks->launch([this] { return reload(); });
}

void WorkshopOrderScreen::changeStatus()
{
    // The check is repeated at the tap, since a change may have started or the order may have
    // become final after the button was drawn. The other three invokables do the same.
    if (showsStatusButton())
        launch([this] { return updateStatus(); });
}

void WorkshopOrderScreen::plan()
{
    if (showsPlanButton())
        launch([this] { return updatePlanning(); });
}

void WorkshopOrderScreen::note()
{
    if (showsNoteButton())
        launch([this] { return addNote(); });
}

void WorkshopOrderScreen::changePart(int index)
{
    if (partsTappable())
        launch([this, index] { return updatePart(index); });
}

void WorkshopOrderScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
