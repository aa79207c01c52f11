/*
 * Presents one note read-only and hands editing to the callback given at construction. `edit`
 * launches `editNote`, which awaits that callback and closes the page with true once it reports a
 * save.
 */
#include "note_detail_screen.h"
#include "qml_pages/vantelia_notes.h"

#include <QPointer>
#include <QStringList>

#include <any>

NoteDetailScreen::NoteDetailScreen(AppContext context, Note note, bool canEdit, EditAction onEdit,
                                   QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_note(std::move(note)), m_canEdit(canEdit),
      m_onEdit(std::move(onEdit)), m_tasks(new ScreenTasks(this))
{}

QUrl NoteDetailScreen::pageSource()
{
    return qml_pages::notes::NoteDetailPage();
}

QString NoteDetailScreen::sharedWith() const
{
    QStringList names;
    for (const NoteAssignee &assignee : m_note.assignees) {
        const QString name = assignee.name.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names.join(QStringLiteral(", "));
}

QString NoteDetailScreen::localStateText() const
{
    // The description needs the clock, so without one the line stays empty even for a note with a
    // local state.
    if (!m_note.localState || !m_context.clock)
        return {};
    return m_note.localState->description(*m_context.clock);
}

void NoteDetailScreen::edit()
{
    m_tasks->launch([this] { return editNote(); });
}

void NoteDetailScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}

QCoro::Task<> NoteDetailScreen::editNote()
{
    // While `m_opening` is set a second tap ends here, so the page does not await two editors at
    // once.
    if (!m_canEdit || m_opening || !m_onEdit)
        co_return;
    const QPointer<NoteDetailScreen> self(this);
    m_opening = true;
    Q_EMIT openingChanged();
    auto editing = m_onEdit();
    const bool saved = co_await std::move(editing);
    // The page can be deleted during the wait, and everything below touches its members.
    if (!self)
        co_return;
    m_opening = false;
    Q_EMIT openingChanged();
    if (saved && m_context.navigator)
        m_context.navigator->close(this, std::any(true));
}
