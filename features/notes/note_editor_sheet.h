#pragma once

#include "core/domain/note.h"
#include "core/domain/notes_repository.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/member_picker_field.h"
#include "note_draft_store.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

/// The editor's fixed texts.
struct NoteEditorLabels
{
    Q_GADGET
    QML_VALUE_TYPE(noteEditorLabels)
    Q_PROPERTY(QString titleHint MEMBER titleHint CONSTANT)
    Q_PROPERTY(QString contentHint MEMBER contentHint CONSTANT)
    Q_PROPERTY(QString saveLabel MEMBER saveLabel CONSTANT)
    Q_PROPERTY(QString busyLabel MEMBER busyLabel CONSTANT)

public:
    QString titleHint = QStringLiteral("Pon un título");
    QString contentHint = QStringLiteral("Escribe aquí la nota...");
    QString saveLabel = QStringLiteral("Guardar nota");
    QString busyLabel = QStringLiteral("Guardando...");
};

/// View-model of the note editor sheet, for a new note or an existing one. Every change the user
/// makes to the title or the content is kept as the scope's draft (not awaited); the draft of
/// the scope comes back when the editor opens, except into a field the user has changed
/// meanwhile. Only a successful save removes the draft. The sheet closes with the saved note.
class NoteEditorSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the notes section")
    /// "Nueva nota" or "Nota".
    Q_PROPERTY(QString heading READ heading CONSTANT)
    /// The note's category, "General" for a new note.
    Q_PROPERTY(QString category READ category CONSTANT)
    /// The note's accent colour.
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    /// Fields, member picker and save button are offered.
    Q_PROPERTY(bool editable READ editable CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString content READ content NOTIFY textsChanged)
    /// A save runs: the fields, the picker and the button wait.
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    /// The fields take input (editable and not saving).
    Q_PROPERTY(bool fieldsEnabled READ fieldsEnabled NOTIFY stateChanged)
    /// The last save's refusal or failure; empty when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    /// "Compartir con".
    Q_PROPERTY(MemberPickerFieldModel *picker READ picker CONSTANT)
    Q_PROPERTY(NoteEditorLabels labels READ labels CONSTANT)

public:
    NoteEditorSheet(AppContext context, SessionData session, NoteDraftStore drafts,
                    NotesRepository repository, std::optional<Note> note, bool editable,
                    QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();

    [[nodiscard]] bool isNew() const { return !m_note.has_value(); }
    [[nodiscard]] QString scope() const
    {
        return NoteDraftStore::scopeFor(m_note ? std::optional(m_note->id) : std::nullopt);
    }
    [[nodiscard]] QString heading() const;
    [[nodiscard]] QString category() const;
    [[nodiscard]] QColor accent() const;
    [[nodiscard]] bool editable() const { return m_editable; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString content() const { return m_content; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] bool fieldsEnabled() const { return m_editable && !m_saving; }
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] MemberPickerFieldModel *picker() const { return m_picker; }
    [[nodiscard]] static NoteEditorLabels labels() { return {}; }
    [[nodiscard]] const QList<qint64> &assigneeIds() const { return m_assigneeIds; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// The user typed in the title or the content field.
    Q_INVOKABLE void editTitle(const QString &text);
    Q_INVOKABLE void editContent(const QString &text);
    /// "Guardar nota".
    Q_INVOKABLE void save();

    /// Puts the scope's draft into the fields the user has not changed yet.
    QCoro::Task<> restoreDraft();
    /// Checks, sends, removes the draft and closes with the saved note; ends when done.
    QCoro::Task<> saveNote();

Q_SIGNALS:
    void textsChanged();
    void stateChanged();

private:
    /// Whether the sheet host still shows this editor.
    [[nodiscard]] bool shown() const;
    /// After the user changed the title or the content.
    void edited();
    void saveDraft();
    void setAssignees(const QList<qint64> &ids);

    AppContext m_context;
    SessionData m_session;
    NoteDraftStore m_drafts;
    NotesRepository m_repository;
    SubmissionOperationId m_creation;
    std::optional<Note> m_note;
    bool m_editable;
    QString m_title;
    QString m_content;
    bool m_titleEdited = false;
    bool m_contentEdited = false;
    QList<qint64> m_assigneeIds;
    bool m_saving = false;
    QString m_errorText;
    ScreenTasks *m_tasks;
    MemberPickerFieldModel *m_picker;
};
