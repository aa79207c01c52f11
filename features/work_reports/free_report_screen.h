#pragma once

#include "core/models/json.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"
#include "form_answers.h"
#include "task_forms_screen.h"
#include "work_reports_repository.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// The confirmation before a free report is sent; closes with true ("Enviar") or false.
class FreeReportConfirmDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the free report")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    explicit FreeReportConfirmDialog(ModalHost *host, QObject *parent = nullptr) : QObject(parent), m_host(host) {}
    [[nodiscard]] static QUrl source();
    [[nodiscard]] static QString title() { return QStringLiteral("Enviar parte libre"); }
    [[nodiscard]] static QString text() { return QStringLiteral("Se enviará a revisión y no podrá modificarse después."); }
    Q_INVOKABLE void answer(bool send);

private:
    QPointer<ModalHost> m_host;
};

/// View-model of a free report (a pushed page): a new report of an unplanned intervention, or
/// the correction of a returned one. Its page ends with true once the report was sent.
class FreeReportScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the routes section")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool correcting READ correcting CONSTANT)
    Q_PROPERTY(QString headerTitle READ headerTitle CONSTANT)
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle CONSTANT)
    /// "Corrección solicitada: …" when correcting a report with a note; else empty.
    Q_PROPERTY(QString reviewNote READ reviewNote CONSTANT)
    Q_PROPERTY(AsyncSnapshot templatesSnapshot READ templatesSnapshot NOTIFY templatesChanged)
    /// The centred text in place of the form; empty while loading or with templates.
    Q_PROPERTY(QString templatesMessage READ templatesMessage NOTIFY templatesChanged)
    /// Returned reports of a new report's card: { title, subtitle }.
    Q_PROPERTY(QVariantList returnedReports READ returnedReports NOTIFY reportsChanged)
    /// "Tipo de parte": one option per template, in order; shows the applied template.
    Q_PROPERTY(FormDropDownModel *templateChoice READ templateChoice CONSTANT)
    /// "Origen": the five origin types.
    Q_PROPERTY(FormDropDownModel *originChoice READ originChoice CONSTANT)
    Q_PROPERTY(FormTextFieldModel *destinationField READ destinationField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *contactField READ contactField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *addressField READ addressField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *travelKmField READ travelKmField CONSTANT)
    Q_PROPERTY(FormFieldListModel *fields READ fields CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY formChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY busyChanged)

public:
    FreeReportScreen(AppContext context, SessionData session, QString moduleKey, std::optional<Json> report,
                     FormPickers pickers = {}, QObject *parent = nullptr);
    ~FreeReportScreen() override;

    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] bool correcting() const { return m_report.has_value(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString headerTitle() const;
    [[nodiscard]] QString headerSubtitle() const;
    [[nodiscard]] QString reviewNote() const;
    [[nodiscard]] AsyncSnapshot templatesSnapshot() const { return m_templates.snapshot(); }
    [[nodiscard]] QString templatesMessage() const;
    [[nodiscard]] QVariantList returnedReports() const;
    /// The row of the applied template among the loaded ones; -1 when none.
    [[nodiscard]] int templateIndex() const;
    [[nodiscard]] FormDropDownModel *templateChoice() const { return m_templateChoice; }
    [[nodiscard]] FormDropDownModel *originChoice() const { return m_originChoice; }
    [[nodiscard]] FormTextFieldModel *destinationField() const { return m_destination; }
    [[nodiscard]] FormTextFieldModel *contactField() const { return m_contact; }
    [[nodiscard]] FormTextFieldModel *addressField() const { return m_address; }
    [[nodiscard]] FormTextFieldModel *travelKmField() const { return m_travelKm; }
    [[nodiscard]] FormFieldListModel *fields() const { return m_rows; }
    [[nodiscard]] bool busy() const { return m_runner->busy(); }
    [[nodiscard]] bool canSubmit() const { return !busy() && m_templateId >= 1; }
    [[nodiscard]] QString submitLabel() const;
    [[nodiscard]] qint64 templateId() const { return m_templateId; }
    [[nodiscard]] const QString &originType() const { return m_originType; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] Json data() const { return m_answers.data(); }

    /// Applies the template with `id` among the loaded ones; nothing when none has it.
    void selectTemplate(qint64 id);
    QCoro::Task<> submit();
    QCoro::Task<> attach(int position);

    Q_INVOKABLE void setChecked(int position, bool checked);
    /// Stores the text of the field at `position` (what its input sends).
    void setText(int position, const QString &text);
    Q_INVOKABLE void requestAttach(int position);
    Q_INVOKABLE void requestSubmit();
    /// The app bar's back arrow.
    Q_INVOKABLE void goBack()
    {
        if (m_context.navigator)
            m_context.navigator->close(this);
    }
    /// A row of the returned-reports card: this page gives way to its correction.
    Q_INVOKABLE void openReturned(int index);

Q_SIGNALS:
    void templatesChanged();
    void reportsChanged();
    void formChanged();
    void busyChanged();
    /// A submit stopped at a missing answer (the snack bar names it): the page brings the row
    /// of `fields` into view, or the destination when `row` is -1.
    void incomplete(int row);

private:
    QCoro::Task<> loadTemplates();
    QCoro::Task<> loadReports();
    [[nodiscard]] const Json *fieldAt(int position) const;
    [[nodiscard]] std::vector<Json> returned() const;
    void refresh();
    /// The template entry in row `index` was chosen.
    void chooseTemplate(int index);
    /// The drop-downs show the applied template and the origin type.
    void showChoices();
    /// What the user gave besides the answers, in the body's order.
    [[nodiscard]] Json reportFields() const;
    /// The clock's time to the millisecond, as the report's "arrival_time".
    [[nodiscard]] Json arrivalTime() const;

    AppContext m_context;
    SessionData m_session;
    QString m_moduleKey;
    std::optional<Json> m_report;
    FormPickers m_pickers;
    WorkReportsRepository m_repository;
    SubmissionOperationId m_submission;
    SubmissionOperationId m_upload;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_runner;
    FormFieldListModel *m_rows;
    PendingLoad<std::vector<Json>> m_templates;
    PendingLoad<std::vector<Json>> m_reports;
    std::vector<Json> m_fieldDefinitions;
    qint64 m_templateId = 0;
    /// Counts the templates applied: an upload started for an earlier one is dropped.
    quint64 m_formGeneration = 0;
    QString m_originType = QStringLiteral("emergency");
    FormDropDownModel *m_templateChoice;
    FormDropDownModel *m_originChoice;
    FormTextFieldModel *m_destination;
    FormTextFieldModel *m_contact;
    FormTextFieldModel *m_address;
    FormTextFieldModel *m_travelKm;
    FormAnswers m_answers;
    bool m_autoChosen = false;
    bool m_confirming = false;
};
