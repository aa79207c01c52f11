/*
 * Edits the texts and assignees of a new or existing note and keeps a draft of the texts beside
 * them. The constructor fills the fields from the note, then launches the member load and
 * `restoreDraft`, which lays the draft over them. Each accepted edit passes through `edited` to
 * `saveDraft`. `saveNote` creates or updates the note, clears the draft on success and closes the
 * sheet with the result; on failure it unlocks the fields and shows the error.
 */
#include "note_editor_sheet.h"
#include "qml_pages/vantelia_notes.h"

#include "core/presentation/screen_state.h"
#include "core/services/staff_modules_repository.h"

#include <any>

namespace {

// `edited` also compares the shown error with this text to tell the refusal from a failed save.
const QString missingTexts = QStringLiteral("El título y el contenido son obligatorios.");

} // namespace

NoteEditorSheet::NoteEditorSheet(AppContext context, SessionData session, NoteDraftStore drafts,
                                 NotesRepository repository, std::optional<Note> note, bool editable,
                                 QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_drafts(std::move(drafts)), m_repository(std::move(repository)), m_note(std::move(note)),
      m_editable(editable), m_tasks(new ScreenTasks(this)),
      m_picker(new MemberPickerFieldModel(m_context.sheets, QStringLiteral("Compartir con"), this))
{
    if (m_note) {
        m_title = m_note->title;
        m_content = m_note->content;
        for (const NoteAssignee &assignee : m_note->assignees) {
            // Ids of zero or below are dropped, so they are neither selected in the picker nor
            // sent with a save.
            if (assignee.id > 0)
                m_assigneeIds.push_back(assignee.id);
        }
    }
    m_picker->setSelectedIds(m_assigneeIds);
    connect(m_picker, &MemberPickerFieldModel::changed, this, &NoteEditorSheet::setAssignees);
    const StaffMembersRepository members(
        std::make_shared<CachedCollectionStore>(m_context.secureStorage, m_context.clock));
    MemberPickerFieldModel *picker = m_picker;
    m_tasks->launch([picker, members, session = m_session] {
        return picker->setMembers(members.list(session, QStringLiteral("notes")));
    });
    // Launched after the note's texts are in place, because the draft has to replace them and not
    // the other way round.
    m_tasks->launch([this] { return restoreDraft(); });
}

QUrl NoteEditorSheet::source()
{
    return qml_pages::notes::NoteEditorSheet();
}

QString NoteEditorSheet::heading() const
{
    return isNew() ? QStringLiteral("Nueva nota") : QStringLiteral("Nota");
}

QString NoteEditorSheet::category() const
{
    return m_note ? m_note->category : QStringLiteral("General");
}

QColor NoteEditorSheet::accent() const
{
    // A new note has no id yet, so its colour is taken for id 0.
    return noteColor(category(), m_note ? m_note->id : 0);
}

bool NoteEditorSheet::shown() const
{
    if (!m_context.sheets)
        return false;
    // The host's layers are searched for this very object; without a host the sheet counts as not
    // shown, and `saveNote` then ends without closing it.
    for (const ModalLayer &layer : m_context.sheets->rows()) {
        if (layer.model == this)
            return true;
    }
    return false;
}

void NoteEditorSheet::setAssignees(const QList<qint64> &ids)
{
    m_assigneeIds = ids;
    // The picker's selection is set to the same ids that the next save will send.
    m_picker->setSelectedIds(ids);
}

void NoteEditorSheet::editTitle(const QString &text)
{
    // Unchanged text is ignored, so a field that reports back a title set by `restoreDraft`
    // neither counts as a user edit nor writes the draft again.
    if (!fieldsEnabled() || text == m_title)
        return;
    m_title = text;
    m_titleEdited = true;
    Q_EMIT textsChanged();
    edited();
}

void NoteEditorSheet::editContent(const QString &text)
{
    if (!fieldsEnabled() || text == m_content)
        return;
    m_content = text;
    m_contentEdited = true;
    Q_EMIT textsChanged();
    edited();
}

void NoteEditorSheet::edited()
{
    // The refusal concerns what was typed; a failure of the last save still stands.
    if (m_errorText == missingTexts) {
        m_errorText.clear();
        Q_EMIT stateChanged();
    }
    saveDraft();
}

void NoteEditorSheet::saveDraft()
{
    // Not awaited: the store runs the scope's writes in order, so a save's clear comes last.
    const NoteDraftStore drafts = m_drafts;
    // Both texts are copied at the call, so each write holds the pair as it stood after that edit,
    // whatever is typed later.
    m_tasks->launch([drafts, scope = scope(), title = m_title, content = m_content] {
        return drafts.save(scope, title, content);
    });
}

QCoro::Task<> NoteEditorSheet::restoreDraft()
{
    const QPointer<NoteEditorSheet> self(this);
    auto loading = m_drafts.load(scope());
    const NoteDraft draft = co_await std::move(loading);
    // A sheet that was closed is deleted soon after; its draft stays for the next editor. (The
    // read may end before the host shows the sheet at all, so being listed is not the test.)
    if (!self)
        co_return;
    // An empty draft text reads the same as a missing key, so it leaves its field alone: for a
    // note titled "Compra", a draft of "" and "pan" shows "Compra" and "pan".
    if (draft.title.isEmpty() && draft.content.isEmpty())
        co_return;
    // A field the user changed while the draft was read keeps what was typed.
    if (!draft.title.isEmpty() && !m_titleEdited)
        m_title = draft.title;
    if (!draft.content.isEmpty() && !m_contentEdited)
        m_content = draft.content;
    Q_EMIT textsChanged();
}

void NoteEditorSheet::save()
{
    m_tasks->launch([this] { return saveNote(); });
}

QCoro::Task<> NoteEditorSheet::saveNote()
{
    if (m_saving || !m_editable)
        co_return;
    // Only these trimmed copies are checked and sent; the fields keep what was typed. A title of
    // blanks alone is refused as empty.
    const QString title = m_title.trimmed();
    const QString content = m_content.trimmed();
    if (title.isEmpty() || content.isEmpty()) {
        m_errorText = missingTexts;
        Q_EMIT stateChanged();
        co_return;
    }
    const QPointer<NoteEditorSheet> self(this);
    m_saving = true;
    m_errorText.clear();
    Q_EMIT stateChanged();
    // The text fields lock through `fieldsEnabled`, but the picker has its own switch, set back
    // below if the save fails.
    m_picker->setEnabled(false);

    // The store and the scope are copied before the first wait, so that clearing the draft needs
    // nothing from a sheet deleted meanwhile.
    const NoteDraftStore drafts = m_drafts;
    const QString draftScope = scope();
    std::optional<Note> saved;
    std::optional<QString> failure;
    try {
        if (isNew()) {
            std::vector<qint64> ids(m_assigneeIds.begin(), m_assigneeIds.end());
            // The body has to be built before the submission, since the lambda moves `ids` away.
            const Json body = NotesRepository::createBody(title, content, ids, std::nullopt, std::nullopt);
            auto creating = m_creation.submit(NotesRepository::createRoute(), body, [&](const QString &id) {
                return m_repository.create(m_session, title, content, std::move(ids), std::nullopt,
                                           std::nullopt, id);
            });
            saved = co_await std::move(creating);
        } else {
            // After an update the sheet closes with this object, not with an answer from the
            // server. Its assignees carry ids and empty names.
            Note edited;
            edited.id = m_note->id;
            edited.title = title;
            edited.content = content;
            edited.category = m_note->category;
            for (const qint64 id : m_assigneeIds)
                edited.assignees.push_back({id, QString()});
            auto updating = m_repository.update(m_session, edited);
            co_await std::move(updating);
            saved = std::move(edited);
        }
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    // After a failure the draft stays, so the typed texts can still be restored later.
    if (saved) {
        // The note is made whatever comes after: a draft left behind is only offered again.
        try {
            auto clearing = drafts.clear(draftScope);
            co_await std::move(clearing);
        } catch (...) {
        }
    }
    // The pointer is tested first because `shown` reads members. The draft is already cleared by
    // now, so a sheet closed during the save has nothing left to do.
    if (!self || !shown())
        co_return;
    // On success `m_saving` stays set, so no second save can start while the sheet closes.
    if (!failure) {
        m_context.sheets->close(this, std::any(*saved));
        co_return;
    }
    m_errorText = *failure;
    m_saving = false;
    m_picker->setEnabled(true);
    Q_EMIT stateChanged();
}
