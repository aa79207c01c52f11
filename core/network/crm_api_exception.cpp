/*
 * Classifies failures for the retry and candidate loops: whether to try again, and whether the
 * change may have happened anyway.
 */
#include "crm_api_exception.h"

// The UTF-8 copy is a member so that the pointer from what() lives as long as the exception.
CrmApiException::CrmApiException(QString message, CrmApiErrorKind kind, std::optional<int> statusCode)
    : m_message(std::move(message)), m_kind(kind), m_statusCode(statusCode), m_utf8(m_message.toUtf8())
{
}

bool CrmApiException::isTransient() const
{
    if (m_kind == CrmApiErrorKind::network || m_kind == CrmApiErrorKind::timeout)
        return true;
    if (!m_statusCode)
        return false;
    const int status = *m_statusCode;
    return status == 408 || status == 429 || (status >= 500 && status <= 599);
}

bool CrmApiException::outcomeUnknown() const
{
    // Without a status nothing was refused. A 408 is transient yet counts as refused.
    const bool refused = m_statusCode && *m_statusCode >= 400 && *m_statusCode < 500;
    return m_earlierOutcomeUnknown || !refused;
}

CrmApiException CrmApiException::afterUnknownOutcome() const
{
    CrmApiException marked(*this);
    marked.m_earlierOutcomeUnknown = true;
    return marked;
}
