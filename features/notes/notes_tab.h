#pragma once

#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"
#include "core/domain/note.h"
#include "note_draft_store.h"
#include "core/domain/notes_repository.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// One card of the notes grid.
struct NoteRow
{
    Note note;

    [[nodiscard]] qint64 key() const { return note.id; }
    static const RowRoles<NoteRow> &roles();
    bool operator==(const NoteRow &) const = default;
};

/// The cards of the notes grid, in the load's order. Roles: `noteId`, `title`, `content`,
/// `pillText`, `accent` (the note colour), `pending`.
class NoteListModel : public VANTELIA_ROW_LIST_MODEL(NoteRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { IdRole = firstRole, TitleRole, ContentRole, PillTextRole, AccentRole, PendingRole };

    using RowListModel::RowListModel;
};

/// The section's fixed texts and sizes.
struct NotesTabLabels
{
    Q_GADGET
    QML_VALUE_TYPE(notesTabLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString emptyText MEMBER emptyText CONSTANT)
    Q_PROPERTY(QString newLabel MEMBER newLabel CONSTANT)
    Q_PROPERTY(QString openLabel MEMBER openLabel CONSTANT)
    Q_PROPERTY(QColor emptyColor MEMBER emptyColor CONSTANT)
    Q_PROPERTY(int cardHeight MEMBER cardHeight CONSTANT)
    Q_PROPERTY(int gap MEMBER gap CONSTANT)
    Q_PROPERTY(int bottomSpace MEMBER bottomSpace CONSTANT)

public:
    QString title = QStringLiteral("Notas");
    QString subtitle = QStringLiteral("Captura contexto, seguimiento e información útil.");
    QString emptyText = QStringLiteral("No hay notas disponibles.");
    QString newLabel = QStringLiteral("Nueva");
    QString openLabel = QStringLiteral("Ver nota");
    QColor emptyColor;
    int cardHeight = 220;
    int gap = 12;
    /// Free below the last cards, so they scroll above "Nueva".
    int bottomSpace = 96;
};

/// View-model of the home shell's notes section: a grid of note cards (pending creations
/// first), "Nueva" for a new note, and each card opening the note's page, from which the note
/// is edited. Every reload shows the spinner until its answer; a failed load shows
/// "Reintentar" alone. A saved note replaces the list shown without asking the server again.
class NotesTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY notesChanged)
    /// Loaded without any note: the empty tile.
    Q_PROPERTY(bool empty READ empty NOTIFY notesChanged)
    /// The list shown came from the device copy.
    Q_PROPERTY(bool fromCache READ fromCache NOTIFY notesChanged)
    /// When the device copy was saved; invalid when unknown.
    Q_PROPERTY(QVariant savedAt READ savedAt NOTIFY notesChanged)
    /// "Nueva" is shown: new notes may be made and a load has finished.
    Q_PROPERTY(bool showsNew READ showsNew NOTIFY rightsChanged)
    Q_PROPERTY(NoteListModel *notes READ notes CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(NotesTabLabels labels READ labels CONSTANT)

public:
    NotesTab(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~NotesTab() override;

    [[nodiscard]] static QUrl pageSource();
    /// Columns of a grid `width` wide whose columns are at most 250 wide with 12 between them.
    Q_INVOKABLE static int columnsFor(qreal width);

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] bool empty() const { return m_load.snapshot().showsContent() && m_notes->rowCount() == 0; }
    [[nodiscard]] bool fromCache() const { return m_load.value() && m_load.value()->fromCache; }
    [[nodiscard]] QVariant savedAt() const;
    [[nodiscard]] bool canCreate() const;
    [[nodiscard]] bool canUpdate() const;
    [[nodiscard]] bool showsNew() const
    {
        return canCreate() && !m_load.waiting() && m_load.value().has_value();
    }
    [[nodiscard]] NoteListModel *notes() const { return m_notes; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] static NotesTabLabels labels();
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] const NoteDraftStore &drafts() const { return m_drafts; }

    /// Loads the list again in place of the load shown; ends when that load ends.
    QCoro::Task<> reload();
    /// Opens the editor for a new note; true when a note was saved, which then heads the list.
    QCoro::Task<bool> createNote();
    /// Opens the editor for `note`; true when it was saved, which then replaces it in the list.
    QCoro::Task<bool> edit(Note note);
    /// The editor sheet, for a new note without `note`; the saved note, none when closed.
    QCoro::Task<std::optional<Note>> openEditor(std::optional<Note> note);
    /// Pushes the note's page.
    void open(const Note &note);

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// "Nueva".
    Q_INVOKABLE void create();
    /// A tapped card.
    Q_INVOKABLE void openAt(int row);

Q_SIGNALS:
    void notesChanged();
    void rightsChanged();

private:
    /// The load shown once it has ended: its value, none when it failed.
    QCoro::Task<std::optional<CachedCollectionLoad<Note>>> settledLoad();
    void show(CachedCollectionLoad<Note> load);

    AppContext m_context;
    SessionData m_session;
    QPointer<SectionLink> m_link;
    NotesRepository m_repository;
    NoteDraftStore m_drafts;
    ScreenTasks *m_tasks;
    NoteListModel *m_notes;
    PullToRefresh *m_refresher;
    PendingLoad<CachedCollectionLoad<Note>> m_load;
};
