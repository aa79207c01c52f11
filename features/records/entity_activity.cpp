#include "entity_activity.h"
#include "qml_pages/vantelia_records.h"

#include "core/network/crm_api.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/ui_text.h"
#include "core/theme/status_colors.h"
#include "core/domain/note.h"
#include "core/domain/task.h"
#include "record_values.h"

#include <QPointer>

namespace {

/// How each group looks and what its rows open, in the groups' order.
struct GroupLook
{
    const char *title;
    const char *icon;
    QRgb accent;
    const char *path;
    const char *detailTitle;
    const char *detailIcon;
};

constexpr std::array<GroupLook, 5> looks{{
    {"Tareas", "check_circle", status_colors::greenRgb, "/staff/tasks", "Tarea", "task_alt"},
    {"Notas", "sticky_note_2", status_colors::amberRgb, "/staff/notes", "Nota", "sticky_note_2"},
    {"Tickets", "confirmation_number", status_colors::redRgb, "/staff/tickets", "Ticket", "confirmation_number"},
    {"Respuestas de formulario", "assignment", status_colors::blueRgb, "/staff/form-submissions",
     "Respuesta de formulario", "assignment"},
    {"Citas y reservas", "event_available", status_colors::greenRgb, "/staff/bookings", "Cita o reserva",
     "event_available"},
}};

constexpr int shownRows = 3;

const QString waitingText = QStringLiteral("Pendiente de sincronización");

// Built in a plain function: braced JSON with text literals does not compile inside a coroutine.
Json unsentTaskRow(const Task &task)
{
    return Json{{"title", json::ss(task.title)}, {"status", json::ss(waitingText)}, {"priority", json::ss(task.priority)}};
}

Json unsentNoteRow(const Note &note)
{
    return Json{{"title", json::ss(note.title)}, {"category", json::ss(waitingText)}};
}

const QString missingNoteTexts = QStringLiteral("Indica un título y el contenido.");

} // namespace

namespace activity_texts {

QString title(const Json &row)
{
    const QString text = record_values::value(row, {"title", "form_name", "service_name", "guest_name", "submitter_name"});
    return text.isEmpty() ? QStringLiteral("Sin título") : text;
}

QString meta(const Json &row)
{
    for (const char *key : {"status", "category", "priority", "starts_at", "submitted_at", "due_at", "updated_at"}) {
        const QString text = json::textOf(row, key).trimmed();
        if (!text.isEmpty())
            return UiText::value(QString::fromLatin1(key), Json(json::ss(text)));
    }
    return {};
}

} // namespace activity_texts

QVariantList ActivityGroup::rowList() const
{
    QVariantList list;
    for (const ActivityRow &row : rows)
        list.append(QVariant::fromValue(row));
    return list;
}

// --- EntityActivity

EntityActivity::EntityActivity(AppContext context, SessionData session, QString contextEndpoint, qint64 contactId,
                               QString kindWord, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_endpoint(std::move(contextEndpoint)), m_contactId(contactId), m_kindWord(std::move(kindWord)),
      m_tasks(new ScreenTasks(this))
{
    m_tasks->launch([this] { return reload(); });
}

EntityActivity::~EntityActivity() = default;

bool EntityActivity::canCreateTask() const
{
    return m_session.can("tasks", "create");
}

bool EntityActivity::canCreateNote() const
{
    return m_session.can("notes", "create");
}

EntityActivity::Groups EntityActivity::rows() const
{
    Groups groups = m_loaded;
    groups[0].insert(groups[0].begin(), m_unsentTasks.begin(), m_unsentTasks.end());
    groups[1].insert(groups[1].begin(), m_unsentNotes.begin(), m_unsentNotes.end());
    return groups;
}

bool EntityActivity::hasActivity() const
{
    if (!m_unsentTasks.empty() || !m_unsentNotes.empty())
        return true;
    for (const std::vector<Json> &group : m_loaded) {
        if (!group.empty())
            return true;
    }
    return false;
}

bool EntityActivity::shown() const
{
    return m_loading || canCreateTask() || canCreateNote() || hasActivity();
}

QList<ActivityGroup> EntityActivity::groups() const
{
    QList<ActivityGroup> shown;
    const Groups all = rows();
    for (std::size_t g = 0; g < all.size(); ++g) {
        const std::vector<Json> &rows = all[g];
        if (rows.empty())
            continue;
        const GroupLook &look = looks[g];
        ActivityGroup group;
        group.header = QString::fromUtf8(look.title) + QStringLiteral(" (") + QString::number(rows.size()) +
                       QLatin1Char(')');
        group.icon = QString::fromUtf8(look.icon);
        group.accent = QColor::fromRgb(look.accent);
        for (std::size_t r = 0; r < rows.size() && r < std::size_t(shownRows); ++r) {
            const QString meta = activity_texts::meta(rows[r]);
            QString text = activity_texts::title(rows[r]);
            if (!meta.isEmpty())
                text += QStringLiteral(" · ") + meta;
            group.rows.append({text, json::integerOf(rows[r], "id", 0) > 0});
        }
        if (rows.size() > std::size_t(shownRows))
            group.more = QStringLiteral("+ ") + QString::number(rows.size() - shownRows) + QStringLiteral(" más");
        shown.append(std::move(group));
    }
    return shown;
}

QVariantList EntityActivity::groupList() const
{
    QVariantList list;
    for (const ActivityGroup &group : groups())
        list.append(QVariant::fromValue(group));
    return list;
}

EntityActivity::Groups EntityActivity::readGroups(const Json &answer)
{
    Groups groups;
    const Json *data = json::member(answer, "data");
    if (!data || !data->is_object())
        return groups;
    for (std::size_t g = 0; g < groupKeys.size(); ++g)
        groups[g] = json::objectsOf(*data, groupKeys[g]);
    return groups;
}

QCoro::Task<> EntityActivity::reload()
{
    const QPointer<EntityActivity> self(this);
    const auto generation = ++m_generation;
    m_loading = true;
    Q_EMIT activityChanged();
    Groups loaded;
    try {
        const Json answer = co_await CrmApi::requestJson(m_session, QStringLiteral("GET"), m_endpoint);
        loaded = readGroups(answer);
    } catch (...) {
        // Not reported: the card shows no activity.
    }
    if (!self || generation != m_generation)
        co_return;
    m_loaded = std::move(loaded);
    m_loading = false;
    Q_EMIT activityChanged();
}

std::optional<qint64> EntityActivity::clientId() const
{
    return m_kindWord == QLatin1String("prospecto") ? std::nullopt : std::optional(m_contactId);
}

std::optional<qint64> EntityActivity::prospectId() const
{
    return m_kindWord == QLatin1String("prospecto") ? std::optional(m_contactId) : std::nullopt;
}

void EntityActivity::createTask()
{
    m_tasks->launch([this] { return addTask(); });
}

void EntityActivity::createNote()
{
    m_tasks->launch([this] { return addNote(); });
}

QCoro::Task<> EntityActivity::addTask()
{
    if (!canCreateTask() || !m_context.sheets || !m_context.routes.taskCreateSheet)
        co_return;
    const QPointer<EntityActivity> self(this);
    auto shown = m_context.sheets->show<Task>(m_context.routes.taskCreateSheet(m_session, clientId(), prospectId()));
    const std::optional<Task> task = co_await std::move(shown);
    if (!self || !task)
        co_return;
    if (task->localState) {
        m_unsentTasks.insert(m_unsentTasks.begin(), unsentTaskRow(*task));
        Q_EMIT activityChanged();
        co_return;
    }
    co_await reload();
}

QCoro::Task<> EntityActivity::addNote()
{
    if (!canCreateNote() || !m_context.sheets)
        co_return;
    const QPointer<EntityActivity> self(this);
    auto shown = m_context.sheets->show<Note>(EntityNoteSheet::request(m_context, m_session, clientId(), prospectId()));
    const std::optional<Note> note = co_await std::move(shown);
    if (!self || !note)
        co_return;
    if (note->localState) {
        m_unsentNotes.insert(m_unsentNotes.begin(), unsentNoteRow(*note));
        Q_EMIT activityChanged();
        co_return;
    }
    co_await reload();
}

void EntityActivity::openRow(int group, int row)
{
    const Groups all = rows();
    if (group < 0 || group >= int(all.size()) || !m_context.navigator || !m_context.routes.recordDetail)
        return;
    // `group` counts the groups shown, which skip the empty ones.
    int shownIndex = -1;
    for (std::size_t g = 0; g < all.size(); ++g) {
        if (all[g].empty())
            continue;
        if (++shownIndex != group)
            continue;
        if (row < 0 || row >= int(all[g].size()) || row >= shownRows)
            return;
        const Json &record = all[g][std::size_t(row)];
        const qint64 id = json::integerOf(record, "id", 0);
        if (id <= 0)
            return;
        const GroupLook &look = looks[g];
        try {
            m_context.navigator->open(m_context.routes.recordDetail(
                m_session, QString::fromUtf8(look.path) + QLatin1Char('/') + QString::number(id),
                QString::fromUtf8(look.detailTitle), QString::fromUtf8(look.detailIcon), record));
        } catch (const std::exception &) {
            // A screen that cannot be built leaves the card as it is.
        }
        return;
    }
}

// --- EntityNoteSheet

EntityNoteSheet::EntityNoteSheet(AppContext context, SessionData session, NotesRepository repository,
                                 std::optional<qint64> clientId, std::optional<qint64> prospectId, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_repository(std::move(repository)), m_clientId(clientId), m_prospectId(prospectId),
      m_tasks(new ScreenTasks(this)), m_title(new FormTextFieldModel(this)), m_content(new FormTextFieldModel(this))
{
    m_title->setLabel(QStringLiteral("Título"));
    m_content->setLabel(QStringLiteral("Contenido"));
    m_content->setLines(4);
    m_content->setMaxLines(8);
    // The refusal concerns what was typed; a failure of the last save still stands.
    for (FormTextFieldModel *field : {m_title, m_content}) {
        connect(field, &FormTextFieldModel::edited, this, [this] {
            if (m_errorText != missingNoteTexts)
                return;
            m_errorText.clear();
            Q_EMIT formChanged();
        });
    }
}

EntityNoteSheet::~EntityNoteSheet() = default;

QUrl EntityNoteSheet::source()
{
    return qml_pages::records::EntityNoteSheetView();
}

ModalRequest EntityNoteSheet::request(AppContext context, SessionData session, std::optional<qint64> clientId,
                                      std::optional<qint64> prospectId)
{
    NotesRepository repository(CachedCollectionStore(context.secureStorage, context.clock),
                               MutationOutbox(context.secureStorage, context.clock));
    return {source(), new EntityNoteSheet(std::move(context), std::move(session), std::move(repository), clientId,
                                          prospectId)};
}

bool EntityNoteSheet::shown() const
{
    if (!m_context.sheets)
        return false;
    for (const ModalLayer &layer : m_context.sheets->rows()) {
        if (layer.model == this)
            return true;
    }
    return false;
}

void EntityNoteSheet::setSaving(bool saving)
{
    m_saving = saving;
    m_title->setEnabled(!saving);
    m_content->setEnabled(!saving);
    Q_EMIT formChanged();
}

void EntityNoteSheet::save()
{
    if (m_saving)
        return;
    m_tasks->launch([this] { return submit(); });
}

QCoro::Task<> EntityNoteSheet::submit()
{
    if (m_saving)
        co_return;
    const QString title = m_title->text().trimmed();
    const QString content = m_content->text().trimmed();
    if (title.isEmpty() || content.isEmpty()) {
        m_errorText = missingNoteTexts;
        Q_EMIT formChanged();
        co_return;
    }
    const QPointer<EntityNoteSheet> self(this);
    m_errorText.clear();
    setSaving(true);
    std::optional<Note> saved;
    QString failure;
    try {
        const Json body = NotesRepository::createBody(title, content, {}, m_clientId, m_prospectId);
        auto creating = m_creation.submit(NotesRepository::createRoute(), body, [&](const QString &id) {
            return m_repository.create(m_session, title, content, {}, m_clientId, m_prospectId, id);
        });
        saved = co_await std::move(creating);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self || !shown())
        co_return;
    setSaving(false);
    if (saved) {
        m_context.sheets->close(this, std::any(std::move(*saved)));
        co_return;
    }
    m_errorText = failure;
    Q_EMIT formChanged();
}
