/*
 * Runs the notes grid: loads the list, turns notes into card rows and puts saved notes into the
 * list shown. m_load holds the load's state and value, m_notes the rows copied from it;
 * notesChanged goes out once both are in step. A reload takes a ticket, and an answer whose ticket
 * is no longer current is dropped. Creating and editing go through the editor sheet, then wait in
 * settledLoad for a running reload before changing the list.
 */
#include "notes_tab.h"
#include "qml_pages/vantelia_notes.h"

#include "core/presentation/next_signal.h"
#include "core/theme/status_colors.h"
#include "note_detail_screen.h"
#include "note_editor_sheet.h"

#include <cmath>

namespace {

// Gives the edit callback a finished "no" in task form for a tab that is gone.
QCoro::Task<bool> notSaved()
{
    co_return false;
}

// Takes the task by value, so that the coroutine's frame owns it while it is awaited.
QCoro::Task<> ignoreOutcome(QCoro::Task<bool> task)
{
    co_await std::move(task);
}

NotesRepository repositoryFor(const AppContext &context)
{
    return NotesRepository(CachedCollectionStore(context.secureStorage, context.clock),
                           MutationOutbox(context.secureStorage, context.clock));
}

} // namespace

const RowRoles<NoteRow> &NoteRow::roles()
{
    // Wraps a reader of Note as a reader of NoteRow that yields a QVariant.
    const auto of = [](auto read) {
        return [read](const NoteRow &row) { return QVariant::fromValue(read(row.note)); };
    };
    // The entries stand in the order of NoteListModel::Role, from IdRole to PendingRole.
    static const RowRoles<NoteRow> table{
        {"noteId", of([](const Note &n) { return n.id; })},
        {"title", of([](const Note &n) { return n.title; })},
        {"content", of([](const Note &n) { return n.content; })},
        {"pillText", of([](const Note &n) { return n.pillText(); })},
        {"accent", of([](const Note &n) { return noteColor(n.category, n.id); })},
        {"pending", of([](const Note &n) { return n.localState.has_value(); })},
    };
    return table;
}

// The repository and the drafts are built from m_context and m_session, since `context` has been
// moved from; this relies on the order in which the members are declared.
NotesTab::NotesTab(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_link(section.link),
      m_repository(repositoryFor(m_context)), m_drafts(m_context.preferences, m_session),
      m_tasks(new ScreenTasks(this)), m_notes(new NoteListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    if (m_link)
        connect(m_link, &SectionLink::argumentsChanged, this, &NotesTab::rightsChanged);
    // showsNew also depends on the load but notifies through rightsChanged, so list changes are
    // passed on.
    connect(this, &NotesTab::notesChanged, this, &NotesTab::rightsChanged);
    m_tasks->launch([this] { return reload(); });
}

NotesTab::~NotesTab() = default;

QUrl NotesTab::pageSource()
{
    return qml_pages::notes::NotesTabPage();
}

// For a width of 512 and a gap of 12, (512 + 12) / 262 is exactly 2: two columns of 250. At 513
// the quotient passes 2 and three columns result. The 1e-9 keeps a rounding error on an exact fit
// from adding a column.
int NotesTab::columnsFor(qreal width)
{
    const NotesTabLabels sizes;
    constexpr qreal widest = 250;
    // The fewest columns that keep each one within the widest, the gaps between them counted.
    const int columns = int(std::ceil((width + sizes.gap) / (widest + sizes.gap) - 1e-9));
    return std::max(1, columns);
}

NotesTabLabels NotesTab::labels()
{
    NotesTabLabels labels;
    labels.emptyColor = status_colors::blue();
    return labels;
}

QVariant NotesTab::savedAt() const
{
    if (!m_load.value() || !m_load.value()->savedAt)
        return {};
    return QVariant::fromValue(*m_load.value()->savedAt);
}

bool NotesTab::canCreate() const
{
    // Without a link, or once it has been destroyed, the right is refused.
    return m_link && m_link->flag(QStringLiteral("canCreate"));
}

bool NotesTab::canUpdate() const
{
    return m_link && m_link->flag(QStringLiteral("canUpdate"));
}

void NotesTab::show(CachedCollectionLoad<Note> load)
{
    const auto ticket = m_load.begin();
    // The rows are copied out before finish takes the load by move.
    std::vector<NoteRow> rows;
    rows.reserve(load.items.size());
    for (const Note &note : load.items)
        rows.push_back({note});
    m_notes->setRows(std::move(rows));
    m_load.finish(ticket, std::move(load));
    Q_EMIT notesChanged();
}

QCoro::Task<> NotesTab::reload()
{
    // The tab may be destroyed during the wait, so `self` is tested before a member is touched
    // again.
    const QPointer<NotesTab> self(this);
    const auto ticket = m_load.begin();
    // Sent before the request, so that the page shows the waiting state.
    Q_EMIT notesChanged();
    std::optional<CachedCollectionLoad<Note>> loaded;
    try {
        auto loading = m_repository.load(m_session);
        loaded = co_await std::move(loading);
    } catch (...) {
        // Every failure looks the same here: "Reintentar" alone.
    }
    // A stale ticket means that a later load has taken over and will report its own outcome.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (loaded) {
        std::vector<NoteRow> rows;
        rows.reserve(loaded->items.size());
        for (const Note &note : loaded->items)
            rows.push_back({note});
        m_notes->setRows(std::move(rows));
        m_load.finish(ticket, std::move(*loaded));
    } else {
        // The model keeps its old rows here; the failure shows in the snapshot alone.
        m_load.fail(ticket, QString());
    }
    Q_EMIT notesChanged();
}

QCoro::Task<std::optional<CachedCollectionLoad<Note>>> NotesTab::settledLoad()
{
    const QPointer<NotesTab> self(this);
    // A loop, because notesChanged also marks the start of a load: being woken does not mean that
    // the load has ended.
    while (self && m_load.waiting()) {
        auto changed = nextSignal(self, &NotesTab::notesChanged);
        if (!co_await std::move(changed))
            co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    co_return std::optional<CachedCollectionLoad<Note>>(m_load.value());
}

QCoro::Task<std::optional<Note>> NotesTab::openEditor(std::optional<Note> note)
{
    if (!m_context.sheets)
        co_return std::nullopt;
    // Worked out before the note is moved into the sheet. An existing note needs the right to
    // update and no local state; a pending one opens read-only.
    const bool editable = !note || (canUpdate() && !note->localState);
    auto *sheet =
        new NoteEditorSheet(m_context, m_session, m_drafts, m_repository, std::move(note), editable);
    auto shown = m_context.sheets->show<Note>({NoteEditorSheet::source(), sheet});
    co_return co_await std::move(shown);
}

QCoro::Task<bool> NotesTab::createNote()
{
    const QPointer<NotesTab> self(this);
    auto editing = openEditor(std::nullopt);
    const std::optional<Note> saved = co_await std::move(editing);
    // A note saved after the tab has gone still counts as saved.
    if (!saved || !self)
        co_return saved.has_value();
    // Inserting during a reload would lose the note from view when the answer replaced the list.
    auto waiting = settledLoad();
    std::optional<CachedCollectionLoad<Note>> current = co_await std::move(waiting);
    if (!self || !current)
        co_return true;
    current->items.insert(current->items.begin(), *saved);
    show(std::move(*current));
    co_return true;
}

QCoro::Task<bool> NotesTab::edit(Note note)
{
    const QPointer<NotesTab> self(this);
    auto editing = openEditor(std::move(note));
    const std::optional<Note> saved = co_await std::move(editing);
    if (!saved)
        co_return false;
    if (!self)
        co_return true;
    auto waiting = settledLoad();
    std::optional<CachedCollectionLoad<Note>> current = co_await std::move(waiting);
    if (!self || !current)
        co_return true;
    // Matched by id; a note that the newer list no longer holds is not added.
    for (Note &shown : current->items) {
        if (shown.id == saved->id)
            shown = *saved;
    }
    show(std::move(*current));
    co_return true;
}

void NotesTab::open(const Note &note)
{
    if (!m_context.navigator)
        return;
    const QPointer<NotesTab> self(this);
    // Holds a copy of the note and a guarded pointer, because the page can outlive this tab.
    auto onEdit = [self, note]() -> QCoro::Task<bool> {
        // The shell may have rebuilt the section while the page was open.
        if (!self)
            return notSaved();
        return self->edit(note);
    };
    m_context.navigator->open(
        {NoteDetailScreen::pageSource(),
         new NoteDetailScreen(m_context, note, canUpdate() && !note.localState, std::move(onEdit))});
}

void NotesTab::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void NotesTab::create()
{
    // Checked again at the tap, as the rights can change while the page is open.
    if (!canCreate())
        return;
    m_tasks->launch([this] { return ignoreOutcome(createNote()); });
}

void NotesTab::openAt(int row)
{
    if (row < 0 || row >= m_notes->rowCount())
        return;
    open(m_notes->rowAt(row).note);
}
