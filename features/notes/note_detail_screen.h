#pragma once

#include "core/presentation/app_context.h"
#include "core/presentation/screen_tasks.h"
#include "core/domain/note.h"

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

/// The detail page's fixed texts.
struct NoteDetailLabels
{
    Q_GADGET
    QML_VALUE_TYPE(noteDetailLabels)
    Q_PROPERTY(QString appBarTitle MEMBER appBarTitle CONSTANT)
    Q_PROPERTY(QString heading MEMBER heading CONSTANT)
    Q_PROPERTY(QString sharedTitle MEMBER sharedTitle CONSTANT)
    Q_PROPERTY(QString editLabel MEMBER editLabel CONSTANT)
    Q_PROPERTY(QString openingLabel MEMBER openingLabel CONSTANT)

public:
    QString appBarTitle = QStringLiteral("Nota");
    QString heading = QStringLiteral("Nota");
    QString sharedTitle = QStringLiteral("Compartida con");
    QString editLabel = QStringLiteral("Editar nota");
    QString openingLabel = QStringLiteral("Abriendo editor...");
};

/// View-model of a note's full page: its title and content, who it is shared with, the local
/// state of a pending note and "Editar nota". The page never shows an edited text: after a
/// successful edit it closes with true and the list shows the saved note.
class NoteDetailScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the notes section")
    Q_PROPERTY(QString noteTitle READ noteTitle CONSTANT)
    Q_PROPERTY(QString content READ content CONSTANT)
    Q_PROPERTY(QString pillText READ pillText CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    /// The trimmed names that are not blank, joined by ", "; empty hides the card.
    Q_PROPERTY(QString sharedWith READ sharedWith CONSTANT)
    /// The local state's line; empty without one.
    Q_PROPERTY(QString localStateText READ localStateText CONSTANT)
    /// The pending creation waits for review (the card takes the error colours).
    Q_PROPERTY(bool heldForReview READ heldForReview CONSTANT)
    Q_PROPERTY(bool canEdit READ canEdit CONSTANT)
    /// The editor is being opened: the button waits.
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)
    Q_PROPERTY(NoteDetailLabels labels READ labels CONSTANT)

public:
    using EditAction = std::function<QCoro::Task<bool>()>;

    NoteDetailScreen(AppContext context, Note note, bool canEdit, EditAction onEdit,
                     QObject *parent = nullptr);

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] const Note &note() const { return m_note; }
    [[nodiscard]] QString noteTitle() const { return m_note.title; }
    [[nodiscard]] QString content() const { return m_note.content; }
    [[nodiscard]] QString pillText() const { return m_note.pillText(); }
    [[nodiscard]] QColor accent() const { return noteColor(m_note.category, m_note.id); }
    [[nodiscard]] QString sharedWith() const;
    [[nodiscard]] QString localStateText() const;
    [[nodiscard]] bool heldForReview() const
    {
        return m_note.localState && m_note.localState->requiresReview;
    }
    [[nodiscard]] bool canEdit() const { return m_canEdit; }
    [[nodiscard]] bool opening() const { return m_opening; }
    [[nodiscard]] static NoteDetailLabels labels() { return {}; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// "Editar nota".
    Q_INVOKABLE void edit();
    Q_INVOKABLE void goBack();
    /// Opens the editor and closes the page with true when the note was saved.
    QCoro::Task<> editNote();

Q_SIGNALS:
    void openingChanged();

private:
    AppContext m_context;
    Note m_note;
    bool m_canEdit;
    EditAction m_onEdit;
    bool m_opening = false;
    ScreenTasks *m_tasks;
};
