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

/// The most an answer's body may hold, by what the answer is read for. A server's answer is
/// held whole in memory (and a JSON one parsed into far more): without a bound, one answer
/// could take all of it.
namespace answer_size {
inline constexpr qint64 mib = 1024 * 1024;
inline constexpr qint64 json = 32 * mib;     ///< a JSON answer
inline constexpr qint64 document = 64 * mib; ///< a downloaded document (a budget's PDF)
inline constexpr qint64 picture = 4 * mib;   ///< an avatar, a logo, a map tile
inline constexpr qint64 manifest = 4 * mib;  ///< the update manifest
} // namespace answer_size

/// Limits of one exchange: the time until the status and headers arrive, then for the body,
/// and the body's size.
struct HttpLimits {
    std::chrono::milliseconds headers{20000};
    std::chrono::milliseconds body{20000};
    qint64 maxBodyBytes = answer_size::json;
};

/// A failure below HTTP: no answer could be read.
class HttpTransportException : public std::exception
{
public:
    enum class Kind {
        socket,  ///< name resolution, connection refused or reset
        other,   ///< TLS failure, broken or incomplete answer, anything else of the client
        timeout, ///< one of the two time limits
        tooLarge, ///< the body is, or says it is, over the size limit; the status came
    };
    explicit HttpTransportException(Kind kind, std::optional<int> status = std::nullopt)
        : m_kind(kind), m_status(status)
    {}
    [[nodiscard]] Kind kind() const { return m_kind; }
    /// The answer's status, when one came (an answer too large).
    [[nodiscard]] std::optional<int> status() const { return m_status; }
    [[nodiscard]] const char *what() const noexcept override { return "http transport failure"; }

private:
    Kind m_kind;
    std::optional<int> m_status;
};

/// Sends one request; any status counts as an answer. Fails with HttpTransportException, also
/// for a body over `HttpLimits::maxBodyBytes`, which is never read whole.
class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    [[nodiscard]] virtual QCoro::Task<HttpResponse> send(HttpRequest request, HttpLimits limits) = 0;
};
