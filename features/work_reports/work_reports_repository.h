#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// The route-execution module's actions on the tenant's server ("/staff/modules/{key}/{action}").
/// Stateless; ids go as JSON numbers. `CrmApiException`s pass through unchanged.
class WorkReportsRepository
{
public:
    /// GET "dashboard": the object elements of data "items".
    [[nodiscard]] QCoro::Task<std::vector<Json>> dashboard(SessionData session, QString moduleKey) const;
    /// POST "task" with {"plan_id"}: the route's data object.
    [[nodiscard]] QCoro::Task<Json> task(SessionData session, QString moduleKey, qint64 planId) const;
    /// GET "free_templates": the object elements of data "templates".
    [[nodiscard]] QCoro::Task<std::vector<Json>> freeTemplates(SessionData session, QString moduleKey) const;
    /// GET "free_reports": the object elements of data "reports".
    [[nodiscard]] QCoro::Task<std::vector<Json>> freeReports(SessionData session, QString moduleKey) const;
    /// POST "save_draft" with {"plan_id", "assignment_id", "data"}.
    [[nodiscard]] QCoro::Task<> saveDraft(SessionData session, QString moduleKey, qint64 planId,
                                          qint64 assignmentId, Json answers) const;
    /// POST "submit_delivery" with {"plan_id", "assignment_id", "data"}.
    /// `operationId` is the delivery's idempotency key (see `SubmissionOperationId`), as for
    /// `submitFreeReport`.
    [[nodiscard]] QCoro::Task<> submitDelivery(SessionData session, QString moduleKey, qint64 planId,
                                               qint64 assignmentId, Json answers, QString operationId) const;
    /// POST "upload_attachment" with `attachmentBody`: the data object. `operationId` is the
    /// upload's idempotency key, as for `submitDelivery`.
    [[nodiscard]] QCoro::Task<Json> uploadAttachment(SessionData session, QString moduleKey, qint64 planId,
                                                     qint64 assignmentId, QString fileName, QString mimeType,
                                                     QString base64, QString operationId) const;
    /// POST "upload_free_attachment" with `freeAttachmentBody`: the data object. `operationId`
    /// as for `uploadAttachment`.
    [[nodiscard]] QCoro::Task<Json> uploadFreeAttachment(SessionData session, QString moduleKey,
                                                         qint64 templateId, QString fileName,
                                                         QString mimeType, QString base64,
                                                         QString operationId) const;
    /// POST "submit_free_report" with {"template_id", the report fields in their order, "data"}.
    [[nodiscard]] QCoro::Task<> submitFreeReport(SessionData session, QString moduleKey, qint64 templateId,
                                                 Json fields, Json answers, QString operationId) const;

    [[nodiscard]] static QString actionPath(const QString &moduleKey, const QString &action);
    /// {"plan_id", "assignment_id", "data"}: the answers of an assigned form.
    [[nodiscard]] static Json answersBody(qint64 planId, qint64 assignmentId, Json answers);
    [[nodiscard]] static Json freeReportBody(qint64 templateId, const Json &fields, Json answers);
    /// {"plan_id", "assignment_id", "filename", "mime_type", "content_base64"}.
    [[nodiscard]] static Json attachmentBody(qint64 planId, qint64 assignmentId, const QString &fileName,
                                             const QString &mimeType, const QString &base64);
    /// {"template_id", "filename", "mime_type", "content_base64"}.
    [[nodiscard]] static Json freeAttachmentBody(qint64 templateId, const QString &fileName,
                                                 const QString &mimeType, const QString &base64);

private:
    /// The action's "data" when it is an object, else an empty object.
    [[nodiscard]] static QCoro::Task<Json> call(SessionData session, QString method, QString moduleKey,
                                                QString action, std::optional<Json> body = std::nullopt,
                                                std::optional<QString> operationId = std::nullopt);
    [[nodiscard]] static QCoro::Task<std::vector<Json>> listOf(SessionData session, QString moduleKey,
                                                               QString action, std::string key);
    [[nodiscard]] static QCoro::Task<> send(SessionData session, QString moduleKey, QString action, Json body,
                                            std::optional<QString> operationId = std::nullopt);
};
