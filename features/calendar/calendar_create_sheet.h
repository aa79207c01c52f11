#pragma once

#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/form_text_field.h"
#include "core/widgets/member_picker_field.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

/// The sheet's fixed texts.
struct CalendarCreateSheetLabels
{
    Q_GADGET
    QML_VALUE_TYPE(calendarCreateSheetLabels)
    Q_PROPERTY(QString heading MEMBER heading CONSTANT)
    Q_PROPERTY(QString startLabel MEMBER startLabel CONSTANT)
    Q_PROPERTY(QString endLabel MEMBER endLabel CONSTANT)
    Q_PROPERTY(QString saveLabel MEMBER saveLabel CONSTANT)
    Q_PROPERTY(QString savingLabel MEMBER savingLabel CONSTANT)

public:
    QString heading = QStringLiteral("Nuevo evento");
    QString startLabel = QStringLiteral("Inicio");
    QString endLabel = QStringLiteral("Fin");
    QString saveLabel = QStringLiteral("Crear evento");
    QString savingLabel = QStringLiteral("Guardando…");
};

/// View-model of the sheet that creates one agenda event: title, description, start and end
/// (proposed at the next whole hour, for one hour) and participants. Closes with true once
/// the server has the event; a failed save keeps everything entered and shows why.
class CalendarCreateSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the agenda")
    Q_PROPERTY(FormTextFieldModel *titleField READ titleField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *descriptionField READ descriptionField CONSTANT)
    Q_PROPERTY(MemberPickerFieldModel *members READ members CONSTANT)
    /// The start and the end as "dd/MM · HH:mm".
    Q_PROPERTY(QString startText READ startText NOTIFY timesChanged)
    Q_PROPERTY(QString endText READ endText NOTIFY timesChanged)
    /// The message of the last failed save; empty when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(CalendarCreateSheetLabels labels READ labels CONSTANT)

public:
    CalendarCreateSheet(AppContext context, SessionData session, QObject *parent = nullptr);
    ~CalendarCreateSheet() override;

    [[nodiscard]] static QUrl source();
    /// The sheet as the sheet host shows it; the host owns the model. Closes with a `bool`.
    [[nodiscard]] static ModalRequest request(const AppContext &context, SessionData session);

    /// The first and last days the date picker offers.
    [[nodiscard]] static QDate firstDay() { return QDate(2020, 1, 1); }
    [[nodiscard]] static QDate lastDay() { return QDate(2100, 1, 1); }
    /// The next whole hour after `now`, local (after 23:00, midnight of the next day).
    [[nodiscard]] static QDateTime nextWholeHour(const QDateTime &now);
    /// "dd/MM · HH:mm".
    [[nodiscard]] static QString format(const QDateTime &time);

    [[nodiscard]] FormTextFieldModel *titleField() const { return m_title; }
    [[nodiscard]] FormTextFieldModel *descriptionField() const { return m_description; }
    [[nodiscard]] MemberPickerFieldModel *members() const { return m_members; }
    [[nodiscard]] QString startText() const { return format(m_startAt); }
    [[nodiscard]] QString endText() const { return format(m_endAt); }
    [[nodiscard]] QString errorText() const { return m_error; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] static CalendarCreateSheetLabels labels() { return {}; }
    [[nodiscard]] const QDateTime &startAt() const { return m_startAt; }
    [[nodiscard]] const QDateTime &endAt() const { return m_endAt; }
    [[nodiscard]] const QList<qint64> &selectedIds() const { return m_selectedIds; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// A new start; an end that is not after it moves to one hour after it.
    void setStart(const QDateTime &start);
    /// A new end; one before the start becomes one hour after the start (equal stays).
    void setEnd(const QDateTime &end);
    /// The date picker, then the time picker, for the start or the end.
    QCoro::Task<> pickDateTime(bool forStart);
    /// Validates and sends the event; closes the sheet with true when the server has it.
    QCoro::Task<> save();

    Q_INVOKABLE void pickStart();
    Q_INVOKABLE void pickEnd();
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void timesChanged();
    void stateChanged();

private:
    void setSaving(bool saving);

    AppContext m_context;
    SessionData m_session;
    SubmissionOperationId m_submission;
    ScreenTasks *m_tasks;
    FormTextFieldModel *m_title;
    FormTextFieldModel *m_description;
    MemberPickerFieldModel *m_members;
    QDateTime m_startAt;
    QDateTime m_endAt;
    QList<qint64> m_selectedIds;
    QString m_error;
    bool m_saving = false;
};
