#pragma once

#include <QString>

#include <exception>
#include <optional>

/// What went wrong in a piece of server work. Never stored or sent.
enum class CrmApiErrorKind { network, timeout, unauthorized, forbidden, invalidResponse, server, twoFactorRequired };

/// The failure of any server work; `message` is shown to the user unchanged.
class CrmApiException : public std::exception
{
public:
    CrmApiException(QString message, CrmApiErrorKind kind, std::optional<int> statusCode = std::nullopt);

    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] CrmApiErrorKind kind() const { return m_kind; }
    [[nodiscard]] std::optional<int> statusCode() const { return m_statusCode; }
    /// No connection, time-out, 408, 429 or 5xx: worth trying again later.
    [[nodiscard]] bool isTransient() const;
    /// Whether the change that failed may have been made all the same: only a 4xx answer tells
    /// for sure that nothing was, and only when no earlier attempt of the same call ended
    /// without such an answer (a time-out on one address form followed by a 404 from the
    /// other may have been committed by the first).
    [[nodiscard]] bool outcomeUnknown() const;
    /// This failure, marked as ending a call one of whose attempts had an unknown outcome.
    [[nodiscard]] CrmApiException afterUnknownOutcome() const;

    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    CrmApiErrorKind m_kind;
    std::optional<int> m_statusCode;
    bool m_earlierOutcomeUnknown = false;
    QByteArray m_utf8;
};
