#pragma once

#include "core/models/json.h"
#include "core/network/http_transport.h"

#include <QObject>
#include <QSslServer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace test_support {

/// A body made while it is sent: `head`, then `unit` `units` times, then `tail`. A large answer
/// costs the test neither the memory nor the time of building it.
struct GeneratedBody {
    /// How the answer says where its body ends.
    enum class End {
        declared, ///< "Content-Length"
        chunked,  ///< "Transfer-Encoding: chunked"
        closed,   ///< no length: the body ends when the server hangs up
    };
    QByteArray head;
    QByteArray unit;
    qint64 units = 0;
    QByteArray tail;
    End end = End::declared;

    [[nodiscard]] qint64 size() const { return head.size() + units * unit.size() + tail.size(); }
};

/// What the fake answers to one request.
struct FakeResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    std::chrono::milliseconds delayBeforeHeaders{0};
    std::chrono::milliseconds delayBeforeBody{0};
    bool closeWithoutAnswer = false;
    /// Hangs up after this many bytes of the body, its full length announced: a transfer cut short.
    std::optional<qsizetype> cutBodyAfter;
    QList<QPair<QByteArray, QByteArray>> headers; ///< sent after the content type
    /// Sent in place of `body`, as the socket takes it.
    std::optional<GeneratedBody> generated;

    static FakeResponse json(const Json &value, int status = 200);
    static FakeResponse raw(int status, QByteArray contentType, QByteArray body);
    static FakeResponse close();
    static FakeResponse generate(int status, QByteArray contentType, GeneratedBody body);
    FakeResponse &afterHeaders(std::chrono::milliseconds delay);
    FakeResponse &beforeBody(std::chrono::milliseconds delay);
    FakeResponse &cutAfter(qsizetype bytes);
};

/// One request as it reached the fake.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;  ///< path and query verbatim
    int form = -1;      ///< 0: "/api/v1" form, 1: "/api/index.php?route=" form, -1: neither
    /// The API path with its query ("/staff/notes"), or the target. Behind "route=" the path
    /// is the value as the server's front script decodes it.
    QString apiPath;
    QList<QPair<QByteArray, QByteArray>> headers; ///< in the order received
    QByteArray body;
    std::optional<Json> json; ///< the body parsed, when it is JSON

    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] bool hasHeader(const QByteArray &name) const;
};

/// A transport whose failure is no API failure at all: every send throws
/// std::runtime_error("transporte roto").
class BrokenTransport : public HttpTransport
{
public:
    QCoro::Task<HttpResponse> send(HttpRequest request, HttpLimits limits) override;
};

/// A real HTTPS server on 127.0.0.1 standing in for a tenant's CRM, scripted per route.
class FakeCrm : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const RecordedRequest &)>;

    /// Listens on 127.0.0.1:`port`, a free port when 0. Tests cannot go on without their server,
    /// so a failure to listen ends the process, unless `listenError` is given to receive it.
    explicit FakeCrm(quint16 port = 0, QString *listenError = nullptr);
    ~FakeCrm() override;

    /// "https://127.0.0.1:<port>"; tests append a path of their own to keep addresses apart.
    [[nodiscard]] QString baseUrl() const;
    [[nodiscard]] quint16 port() const;

    /// Answers `method` on `apiPath` (matched with its query first, then without it) with the
    /// queued responses in turn, the last one repeating. `form` limits it to one address form.
    void on(const QByteArray &method, const QString &apiPath, std::vector<FakeResponse> responses, int form = -1);
    void on(const QByteArray &method, const QString &apiPath, FakeResponse response, int form = -1);
    void onHandler(const QByteArray &method, const QString &apiPath, Handler handler, int form = -1);
    /// Answers every request that no route takes; without it such a request gets a 404.
    void otherwise(Handler handler);
    /// Forgets the routes and the recorded requests.
    void reset();
    /// Keeps to one test's address (`baseUrl()` and a path of the test's own): an API request
    /// under any other address is a late one of an earlier test, whose screen sent it before it
    /// went. It is answered 404 without touching the routes, and not recorded.
    void scopeTo(const QString &crmUrl);

    [[nodiscard]] const std::vector<RecordedRequest> &requests() const { return m_requests; }
    [[nodiscard]] std::vector<RecordedRequest> requestsTo(const QString &apiPath) const;
    /// The changes to `apiPath` as the server takes them, one per operation id (the first
    /// request that carried it); a request without one counts alone. Qt sends a request again
    /// by itself when a connection closes before an answer, and the API client tries a change
    /// again after a transient failure: both repeat its id, which a second press would not.
    [[nodiscard]] std::vector<RecordedRequest> operationsTo(const QString &apiPath) const;

    /// What `request` is answered, as if it had come in (nothing recorded): lets one fake's
    /// answers be the source of another's.
    FakeResponse answerFor(const RecordedRequest &request);

    /// A transport that trusts the fake's certificate.
    [[nodiscard]] static std::shared_ptr<HttpTransport> transport();
    /// An address on 127.0.0.1 where nothing listens.
    [[nodiscard]] static QString refusedBaseUrl();

private:
    struct Route {
        QByteArray method;
        QString apiPath;
        int form = -1;
        std::deque<FakeResponse> responses;
        Handler handler;
    };
    struct Connection;

    void accept();
    void onReadable(const std::shared_ptr<Connection> &connection);
    void respond(const std::shared_ptr<Connection> &connection, FakeResponse response);

    QSslServer m_server;
    std::vector<Route> m_routes;
    Handler m_otherwise;
    std::optional<QByteArray> m_scope; ///< the path before "/api/" of the test's address
    std::vector<RecordedRequest> m_requests;
    std::vector<std::shared_ptr<Connection>> m_connections;
};

} // namespace test_support
