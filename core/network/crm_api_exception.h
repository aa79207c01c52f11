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

    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    CrmApiErrorKind m_kind;
    std::optional<int> m_statusCode;
    QByteArray m_utf8;
};
