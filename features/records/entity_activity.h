#pragma once

#include "core/domain/notes_repository.h"
#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/screen_tasks.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>
#include <vector>

/// One row of an activity group: its line and whether a tap opens it.
struct ActivityRow
{
    Q_GADGET
    QML_VALUE_TYPE(activityRow)
    /// The title, then " · " and the meta when there is one.
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool opens MEMBER opens)

public:
    QString text;
    bool opens = false;
};

/// One kind of linked activity as the card shows it: the header, the first three rows and the
/// count of the others.
struct ActivityGroup
{
    Q_GADGET
    QML_VALUE_TYPE(activityGroup)
    /// "Tareas (4)".
    Q_PROPERTY(QString header MEMBER header)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor accent MEMBER accent)
    /// The `ActivityRow`s shown.
    Q_PROPERTY(QVariantList rows READ rowList)
    /// "+ N más"; empty with three rows or fewer.
    Q_PROPERTY(QString more MEMBER more)

public:
    QString header;
    QString icon;
    QColor accent;
    QList<ActivityRow> rows;
    QString more;

    [[nodiscard]] QVariantList rowList() const;
};

/// What the activity card reads of a row.
namespace activity_texts {
/// The first non-empty name-like value; "Sin título" when none.
[[nodiscard]] QString title(const Json &row);
/// The first status-, category-, priority- or date-like value as shown; empty when none.
[[nodiscard]] QString meta(const Json &row);
} // namespace activity_texts

/// The activity linked to a client or a prospect on its profile: tasks, notes, tickets, form
/// responses and bookings, with buttons that create a task or a note bound to the contact. A
/// failed load reads as no activity. Tasks and notes created offline stay first in their groups,
/// marked as waiting, for as long as the card lives.
class EntityActivity : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the record detail screen")
    Q_PROPERTY(bool loading READ loading NOTIFY activityChanged)
    /// Whether the card shows at all.
    Q_PROPERTY(bool shown READ shown NOTIFY activityChanged)
    Q_PROPERTY(bool canCreateTask READ canCreateTask CONSTANT)
    Q_PROPERTY(bool canCreateNote READ canCreateNote CONSTANT)
    Q_PROPERTY(bool hasActivity READ hasActivity NOTIFY activityChanged)
    /// The `ActivityGroup`s with rows, in their fixed order.
    Q_PROPERTY(QVariantList groups READ groupList NOTIFY activityChanged)

public:
    /// The five groups' keys in the answer, in their order.
    static constexpr std::array<const char *, 5> groupKeys{"tasks", "notes", "tickets", "form_submissions",
                                                           "bookings"};
    using Groups = std::array<std::vector<Json>, 5>;

    /// `kindWord` is "cliente" or "prospecto".
    EntityActivity(AppContext context, SessionData session, QString contextEndpoint, qint64 contactId,
                   QString kindWord, QObject *parent = nullptr);
    ~EntityActivity() override;

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool shown() const;
    [[nodiscard]] bool canCreateTask() const;
    [[nodiscard]] bool canCreateNote() const;
    [[nodiscard]] bool hasActivity() const;
    [[nodiscard]] QVariantList groupList() const;
    /// The rows of each group as shown: unsent creations first.
    [[nodiscard]] Groups rows() const;
    [[nodiscard]] QList<ActivityGroup> groups() const;
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// The groups of an answer: each list's objects, nothing for anything else.
    [[nodiscard]] static Groups readGroups(const Json &answer);

    /// Loads the activity again; ends when done. A failure reads as no activity.
    QCoro::Task<> reload();
    /// The task sheet bound to the contact, then the new task; ends when done.
    QCoro::Task<> addTask();
    /// The note sheet bound to the contact, then the new note; ends when done.
    QCoro::Task<> addNote();

    /// "Nueva tarea", "Nueva nota".
    Q_INVOKABLE void createTask();
    Q_INVOKABLE void createNote();
    /// A tapped row: its record's detail, when it has an id.
    Q_INVOKABLE void openRow(int group, int row);

Q_SIGNALS:
    void activityChanged();

private:
    [[nodiscard]] std::optional<qint64> clientId() const;
    [[nodiscard]] std::optional<qint64> prospectId() const;

    AppContext m_context;
    SessionData m_session;
    QString m_endpoint;
    qint64 m_contactId;
    QString m_kindWord;
    ScreenTasks *m_tasks;
    bool m_loading = true;
    unsigned long long m_generation = 0;
    Groups m_loaded;
    std::vector<Json> m_unsentTasks;
    std::vector<Json> m_unsentNotes;
};

/// The profile's note sheet: a title and a content, posted bound to the contact (or queued
/// when offline). Closes with the saved note.
class EntityNoteSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by a profile's activity card")
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(QString content READ content NOTIFY formChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY formChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY formChanged)

public:
    EntityNoteSheet(AppContext context, SessionData session, NotesRepository repository,
                    std::optional<qint64> clientId, std::optional<qint64> prospectId, QObject *parent = nullptr);
    ~EntityNoteSheet() override;

    [[nodiscard]] static QUrl source();
    [[nodiscard]] static ModalRequest request(AppContext context, SessionData session, std::optional<qint64> clientId,
                                              std::optional<qint64> prospectId);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString content() const { return m_content; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    Q_INVOKABLE void editTitle(const QString &text);
    Q_INVOKABLE void editContent(const QString &text);
    /// "Guardar nota"; nothing while a save runs.
    Q_INVOKABLE void save();
    /// Checks, saves and closes with the note; ends when done.
    QCoro::Task<> submit();

Q_SIGNALS:
    void formChanged();

private:
    [[nodiscard]] bool shown() const;

    AppContext m_context;
    SessionData m_session;
    NotesRepository m_repository;
    SubmissionOperationId m_creation;
    std::optional<qint64> m_clientId;
    std::optional<qint64> m_prospectId;
    ScreenTasks *m_tasks;
    QString m_title;
    QString m_content;
    bool m_saving = false;
    QString m_errorText;
};
