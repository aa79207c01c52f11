#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>

/// One HTTP exchange as the API client sees it.
struct HttpRequest {
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers; ///< sent in this order
    std::optional<QByteArray> body;
};

struct HttpResponse {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

/// Time limits of one exchange: until the status and headers arrive, then for the body.
struct HttpLimits {
    std::chrono::milliseconds headers{20000};
    std::chrono::milliseconds body{20000};
};

/// A failure below HTTP: no answer could be read.
class HttpTransportException : public std::exception
{
public:
    enum class Kind {
        socket,  ///< name resolution, connection refused or reset
        other,   ///< TLS failure, broken or incomplete answer, anything else of the client
        timeout, ///< one of the two time limits
    };
    explicit HttpTransportException(Kind kind) : m_kind(kind) {}
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const char *what() const noexcept override { return "http transport failure"; }

private:
    Kind m_kind;
};

/// Sends one request; any status counts as an answer. Fails with HttpTransportException.
class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    [[nodiscard]] virtual QCoro::Task<HttpResponse> send(HttpRequest request, HttpLimits limits) = 0;
};
