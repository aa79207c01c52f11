#include "submission_operation_id.h"

#include "crm_api.h"

namespace {

bool isConflict(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CrmApiException &error) {
        return error.statusCode() == 409;
    } catch (...) {
    }
    return false;
}

} // namespace

SubmissionOperationId::SubmissionOperationId() : m_kept(std::make_shared<Kept>()) {}

QString SubmissionOperationId::idFor(const QString &path, const Json &body) const
{
    if (m_kept->id.isEmpty() || m_kept->path != path || m_kept->body != body)
        *m_kept = {path, body, CrmApi::newClientOperationId(), 0, std::nullopt};
    return m_kept->id;
}

std::optional<Json> SubmissionOperationId::kept() const
{
    if (m_kept->id.isEmpty())
        return std::nullopt;
    return m_kept->body;
}

std::optional<Json> SubmissionOperationId::filled(const QString &path, const Json &input) const
{
    if (m_kept->id.isEmpty() || m_kept->path != path || m_kept->body != input)
        return std::nullopt;
    return m_kept->filled;
}

QString SubmissionOperationId::sending(const QString &path, const Json &body) const
{
    QString id = idFor(path, body);
    ++m_kept->sends;
    return id;
}

void SubmissionOperationId::settle(const QString &id, const std::exception_ptr &failure) const
{
    if (id.isEmpty() || m_kept->id != id)
        return;
    // A conflict answered to a repeat may be the server's word that the first attempt holds the
    // id: a new id could make the change twice, the same one at worst hears the conflict again.
    if (failure && (outcomeUnknown(failure) || (m_kept->sends > 1 && isConflict(failure))))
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
        return error.outcomeUnknown();
    } catch (...) {
        // Anything else failed after the request went out, or with no answer read.
    }
    return true;
}
