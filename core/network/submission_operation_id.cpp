#include "submission_operation_id.h"

#include "crm_api.h"

SubmissionOperationId::SubmissionOperationId() : m_kept(std::make_shared<Kept>()) {}

QString SubmissionOperationId::idFor(const QString &path, const Json &body) const
{
    if (m_kept->id.isEmpty() || m_kept->path != path || m_kept->body != body)
        *m_kept = {path, body, CrmApi::newClientOperationId()};
    return m_kept->id;
}

void SubmissionOperationId::settle(const QString &id, const std::exception_ptr &failure) const
{
    if (id.isEmpty() || m_kept->id != id || (failure && outcomeUnknown(failure)))
        return;
    *m_kept = {};
}

QCoro::Task<Json> SubmissionOperationId::post(SessionData session, QString path, Json body) const
{
    return submit(path, body, [&](const QString &id) {
        return CrmApi::requestJson(std::move(session), QStringLiteral("POST"), path, body, id);
    });
}

bool SubmissionOperationId::outcomeUnknown(const std::exception_ptr &failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ReadBackFailure &) {
        return true;
    } catch (const CrmApiException &error) {
        // Only a 4xx answer tells for sure that nothing was committed.
        const std::optional<int> status = error.statusCode();
        return !(status && *status >= 400 && *status < 500);
    } catch (...) {
        // Anything else failed after the request went out, or with no answer read.
    }
    return true;
}
