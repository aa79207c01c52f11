/*
 * Runs a scripted HTTPS server on the loopback address and builds the answers it gives. A
 * connection is accepted, its bytes are gathered until one whole request is there, and the request
 * is then parsed, recorded and matched against the routes; the response found is written with its
 * delays and the connection is closed. The routes and the list of requests are shared by the
 * scripting calls and the socket callbacks, so a route has to be registered before the request it
 * should answer arrives. Everything runs from Qt signals and timers and needs a running event
 * loop.
 */
#include "fake_crm.h"

#include "core/network/qt_http_transport.h"
#include "test_tls.h"

#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace test_support {

namespace {

/// The API path a front script routes to on the "/api/index.php?route=" form: it decodes the
/// "route" value as a form value ("+" is a blank, "%XX" a byte; the value ends at the first
/// "&") and splits the path from its query at the first "?" of the decoded text. The query is
/// kept as it came, so that it reads as on the "/api/v1" form.
QString routeApiPath(const QString &afterRoute)
{
    // With "/staff/notes?q=a+b&page=2" the decoded value is "/staff/notes?q=a b", which gives the
    // path "/staff/notes"; the query "?q=a+b&page=2" is taken from the undecoded text, past the
    // "&" too.
    const qsizetype ampersand = afterRoute.indexOf(QLatin1Char('&'));
    QByteArray value = afterRoute.left(ampersand < 0 ? afterRoute.size() : ampersand).toUtf8();
    // Has to come before the percent decoding, or a "%2B" that stands for a real plus would become
    // a blank as well.
    value.replace('+', ' ');
    const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
    const qsizetype question = afterRoute.indexOf(QLatin1Char('?'));
    return decoded.section(QLatin1Char('?'), 0, 0) + (question < 0 ? QString() : afterRoute.mid(question));
}

} // namespace

FakeResponse FakeResponse::json(const Json &value, int status)
{
    FakeResponse response;
    response.status = status;
    response.body = QByteArray::fromStdString(value.dump());
    return response;
}

FakeResponse FakeResponse::raw(int status, QByteArray contentType, QByteArray body)
{
    FakeResponse response;
    response.status = status;
    response.contentType = std::move(contentType);
    response.body = std::move(body);
    return response;
}

// Once `generated` is set, respond() takes the length and the bytes from it and leaves `body`
// unused.
FakeResponse FakeResponse::generate(int status, QByteArray contentType, GeneratedBody body)
{
    FakeResponse response;
    response.status = status;
    response.contentType = std::move(contentType);
    response.generated = std::move(body);
    return response;
}

// respond() looks at this flag first, so the status, body and delays of such a response play no
// part.
FakeResponse FakeResponse::close()
{
    FakeResponse response;
    response.closeWithoutAnswer = true;
    return response;
}

// The wait comes before the status line and headers go out, not after them. Returns the same
// object so that settings can be chained.
FakeResponse &FakeResponse::afterHeaders(std::chrono::milliseconds delay)
{
    delayBeforeHeaders = delay;
    return *this;
}

FakeResponse &FakeResponse::beforeBody(std::chrono::milliseconds delay)
{
    delayBeforeBody = delay;
    return *this;
}

// Acts on `body` only: a 100-byte body with cutAfter(40) announces 100 bytes, sends 40 and hangs
// up.
FakeResponse &FakeResponse::cutAfter(qsizetype bytes)
{
    cutBodyAfter = bytes;
    return *this;
}

// The first header of that name wins, in any letter case. A missing header and an empty one both
// give an empty value; hasHeader() tells them apart.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// State of one accepted socket, which serves a single request. The socket is not owned: the
// pointer turns null when Qt deletes it, and accept() uses that to drop the entry.
struct FakeCrm::Connection {
    QPointer<QSslSocket> socket;
    QByteArray buffer;
    bool answered = false;
};

FakeCrm::FakeCrm(quint16 port, QString *listenError)
{
    m_server.setSslConfiguration(serverTlsConfiguration());
    // This signal comes once the connection is in the queue that accept() empties.
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeCrm::accept);
    if (m_server.listen(QHostAddress::LocalHost, port))
        return;
    // qFatal() ends the process, so the assignment below is reached only with a valid pointer. On
    // success the string is left untouched, and a caller can test it for being empty.
    if (!listenError)
        qFatal("fake CRM cannot listen");
    *listenError = m_server.errorString();
}

FakeCrm::~FakeCrm()
{
    // Done while the members still exist, because abort() can emit signals that lead back into
    // this object.
    for (const auto &connection : m_connections) {
        if (connection->socket)
            connection->socket->abort();
    }
}

QString FakeCrm::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort());
}

quint16 FakeCrm::port() const
{
    return m_server.serverPort();
}

// The list must hold at least one response, since answerFor() reads its front without checking.
// The null handler marks the route as answered from the queue.
void FakeCrm::on(const QByteArray &method, const QString &apiPath, std::vector<FakeResponse> responses, int form)
{
    Route route{method, apiPath, form, {responses.begin(), responses.end()}, nullptr};
    // Inserted at the front so that a later registration for the same method and path takes over
    // from an earlier one.
    m_routes.insert(m_routes.begin(), std::move(route));
}

void FakeCrm::on(const QByteArray &method, const QString &apiPath, FakeResponse response, int form)
{
    on(method, apiPath, std::vector<FakeResponse>{std::move(response)}, form);
}

void FakeCrm::onHandler(const QByteArray &method, const QString &apiPath, Handler handler, int form)
{
    m_routes.insert(m_routes.begin(), Route{method, apiPath, form, {}, std::move(handler)});
}

void FakeCrm::otherwise(Handler handler)
{
    m_otherwise = std::move(handler);
}

// The scope set by scopeTo() and the open connections stay as they are.
void FakeCrm::reset()
{
    m_routes.clear();
    m_otherwise = nullptr;
    m_requests.clear();
}

void FakeCrm::scopeTo(const QString &crmUrl)
{
    QByteArray path = QUrl(crmUrl).path().toUtf8();
    // Trailing slashes go because the scope is compared with the text before "/api/": an address
    // ending in "/t1/" is kept as "/t1", which matches "/t1/api/v1/staff/notes". An address
    // without a path gives an empty scope, matching only targets that start with the API path.
    while (path.endsWith('/'))
        path.chop(1);
    m_scope = path;
}

std::vector<RecordedRequest> FakeCrm::requestsTo(const QString &apiPath) const
{
    std::vector<RecordedRequest> result;
    for (const RecordedRequest &request : m_requests) {
        // A path given without a query finds requests with whatever query; one given with a query
        // finds only that exact query.
        if (request.apiPath == apiPath || request.apiPath.section(QLatin1Char('?'), 0, 0) == apiPath)
            result.push_back(request);
    }
    return result;
}

std::vector<RecordedRequest> FakeCrm::operationsTo(const QString &apiPath) const
{
    std::vector<RecordedRequest> result;
    for (const RecordedRequest &request : requestsTo(apiPath)) {
        const QByteArray id = request.header("Idempotency-Key");
        // Requests carrying the ids A, A, B and two without an id give four results: A, B and both
        // of the others.
        if (id.isEmpty() || std::none_of(result.begin(), result.end(), [&id](const RecordedRequest &taken) {
                return taken.header("Idempotency-Key") == id;
            }))
            result.push_back(request);
    }
    return result;
}

std::shared_ptr<HttpTransport> FakeCrm::transport()
{
    return std::make_shared<QtHttpTransport>(clientTlsConfiguration());
}

QString FakeCrm::refusedBaseUrl()
{
    // Bind a port, then free it: nothing listens there afterwards.
    QTcpServer probe;
    // Port 0 lets the system choose a free one; the number has to be read before close(), after
    // which serverPort() gives 0.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("https://127.0.0.1:%1").arg(port);
}

void FakeCrm::accept()
{
    // Closed connections go, so a long-running server does not keep every one it saw.
    std::erase_if(m_connections,
                  [](const std::shared_ptr<Connection> &connection) { return !connection->socket; });
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *pending = m_server.nextPendingConnection()) {
        auto *socket = qobject_cast<QSslSocket *>(pending);
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        // Answers go out at once: no waiting for the peer's acknowledgement of the headers.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_connections.push_back(connection);
        // The lambda shares ownership of the connection state, which thus lives at least as long
        // as the signal connection does.
        connect(socket, &QIODevice::readyRead, this, [this, connection] { onReadable(connection); });
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes may have arrived before readyRead was connected, and no further signal is certain
        // to come for them.
        onReadable(connection);
    }
}

// Called whenever bytes arrive. Until the request is complete it returns early and parses again
// from the start of the buffer next time, so nothing is recorded or answered for a partial
// request.
void FakeCrm::onReadable(const std::shared_ptr<Connection> &connection)
{
    if (!connection->socket || connection->answered)
        return;
    connection->buffer += connection->socket->readAll();
    const qsizetype headerEnd = connection->buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    const QList<QByteArray> lines = connection->buffer.left(headerEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        // Without this header the length stays 0 and the request counts as complete at the blank
        // line.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n": with headers ending at 100 and a length of 5, the
    // buffer needs 109 bytes.
    if (connection->buffer.size() < headerEnd + 4 + contentLength)
        return;
    request.body = connection->buffer.mid(headerEnd + 4, contentLength);
    // Set before responding, so bytes that arrive during a delayed answer cannot start a second
    // one.
    connection->answered = true;

    const QString target = QString::fromUtf8(request.target);
    const qsizetype v1 = target.indexOf(QStringLiteral("/api/v1/"));
    const qsizetype route = target.indexOf(QStringLiteral("/api/index.php?route="));
    // The "route=" form wins when both patterns occur, as a route value may itself contain
    // "/api/v1/".
    const qsizetype api = route >= 0 ? route : v1;
    // Only API targets are held to the scope; other targets go on to the routes. Returning here
    // keeps the request out of m_requests.
    if (m_scope && api >= 0 && target.left(api).toUtf8() != *m_scope) {
        respond(connection, FakeResponse::json(Json{{"message", "Ruta no encontrada"}}, 404));
        return;
    }
    if (route >= 0) {
        request.form = 1;
        request.apiPath = routeApiPath(target.mid(route + int(sizeof("/api/index.php?route=")) - 1));
    } else if (v1 >= 0) {
        request.form = 0;
        // sizeof counts the terminating null, hence the -1. Only "/api/v1" is cut off, so the path
        // keeps its leading slash: "/api/v1/staff/notes" gives "/staff/notes".
        request.apiPath = target.mid(v1 + int(sizeof("/api/v1")) - 1);
    } else {
        request.apiPath = target;
    }
    if (!request.body.isEmpty())
        request.json = json::parse(std::string_view(request.body.constData(), size_t(request.body.size())));

    // Recorded before the answer is looked up, so a handler already finds its own request in
    // requests().
    m_requests.push_back(request);
    respond(connection, answerFor(request));
}

FakeResponse FakeCrm::answerFor(const RecordedRequest &request)
{
    const QString pathOnly = request.apiPath.section(QLatin1Char('?'), 0, 0);
    // The first pass compares the path with its query, the second without it. An older route for
    // "/staff/notes?page=2" therefore beats a newer one for "/staff/notes" when that page is asked
    // for.
    for (int pass = 0; pass < 2; ++pass) {
        for (Route &route : m_routes) {
            if (route.method.compare(request.method, Qt::CaseInsensitive) != 0 ||
                (route.form >= 0 && route.form != request.form))
                continue;
            if (route.apiPath != (pass == 0 ? request.apiPath : pathOnly))
                continue;
            if (route.handler)
                return route.handler(request);
            // Copied before the pop. The last response stays in the queue: with A and B queued,
            // the answers are A, B, B and so on.
            FakeResponse response = route.responses.front();
            if (route.responses.size() > 1)
                route.responses.pop_front();
            return response;
        }
    }
    if (m_otherwise)
        return m_otherwise(request);
    return FakeResponse::json(Json{{"message", "Ruta no encontrada"}}, 404);
}

namespace {

/// Writes a generated body as the socket drains, never more than a little ahead of it.
class BodyPump : public QObject
{
public:
    // The socket is the parent, so the pump goes away with it. Both signals are needed because
    // fill() counts plain bytes and encrypted bytes still waiting.
    BodyPump(QSslSocket *socket, GeneratedBody body) : QObject(socket), m_socket(socket), m_body(std::move(body))
    {
        // The units repeated over a little more than one piece: any piece of them is a slice.
        if (!m_body.unit.isEmpty()) {
            // One unit more than a piece, so that a full piece can be cut from whatever position
            // inside the unit it starts at.
            while (m_pattern.size() < pieceSize + m_body.unit.size())
                m_pattern += m_body.unit;
        }
        connect(socket, &QSslSocket::encryptedBytesWritten, this, &BodyPump::fill);
        connect(socket, &QIODevice::bytesWritten, this, &BodyPump::fill);
    }

    // Writes until enough is waiting in the socket, then returns; the next written signal calls it
    // again. The first call comes from respond().
    void fill()
    {
        const qint64 total = m_body.size();
        while (m_sent < total && m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() < ahead) {
            const QByteArray piece = pieceAt(m_sent, std::min<qint64>(pieceSize, total - m_sent));
            // Advanced before the write, so that a nested call would go on at the next offset
            // instead of repeating this piece.
            m_sent += piece.size();
            // A chunk is its size in hexadecimal, a line break, the data and another: a full piece
            // starts with "10000". No piece is empty, which matters because a chunk of size zero
            // ends the body.
            if (m_body.end == GeneratedBody::End::chunked)
                m_socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            else
                m_socket->write(piece);
        }
        // Written signals keep coming while the last bytes drain; m_done keeps the ending from
        // being sent twice.
        if (m_sent < total || m_done)
            return;
        m_done = true;
        if (m_body.end == GeneratedBody::End::chunked)
            m_socket->write("0\r\n\r\n");
        // Waits for the pending bytes before closing. For End::closed this is what marks the end
        // of the body.
        m_socket->disconnectFromHost();
    }

private:
    static constexpr qint64 pieceSize = 64 * 1024;
    static constexpr qint64 ahead = 256 * 1024;

    // Builds bytes `offset` to `offset + length` of the whole body, crossing from head to units to
    // tail where needed. The range must lie within size(), or the loop would not finish.
    QByteArray pieceAt(qint64 offset, qint64 length) const
    {
        QByteArray piece;
        piece.reserve(length);
        const qint64 unitsEnd = m_body.head.size() + m_body.units * m_body.unit.size();
        while (length > 0) {
            qint64 taken = 0;
            if (offset < m_body.head.size()) {
                taken = std::min(length, m_body.head.size() - offset);
                piece += m_body.head.mid(offset, taken);
            } else if (offset < unitsEnd) {
                // With a 10-byte head and a 4-byte unit, offset 17 falls on position 3 of a unit.
                // An empty unit never gets here, as unitsEnd then equals the head's size, so the
                // remainder is never by zero.
                const qint64 start = (offset - m_body.head.size()) % m_body.unit.size();
                taken = std::min({length, unitsEnd - offset, pieceSize});
                piece += m_pattern.mid(start, taken);
            } else {
                taken = std::min(length, m_body.size() - offset);
                piece += m_body.tail.mid(offset - unitsEnd, taken);
            }
            offset += taken;
            length -= taken;
        }
        return piece;
    }

    QSslSocket *m_socket;
    GeneratedBody m_body;
    QByteArray m_pattern;
    qint64 m_sent = 0;
    bool m_done = false;
};

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}
} // namespace

// Builds the steps as lambdas that hold copies of the response and a guarded socket pointer, since
// a delayed step runs after this call has returned and the client may have left by then.
void FakeCrm::respond(const std::shared_ptr<Connection> &connection, FakeResponse response)
{
    QPointer<QSslSocket> socket = connection->socket;
    if (response.closeWithoutAnswer) {
        socket->disconnectFromHost();
        return;
    }
    const auto sendHeaders = [socket, response] {
        if (!socket)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) +
                          "\r\n";
        if (!response.contentType.isEmpty())
            head += "Content-Type: " + response.contentType + "\r\n";
        for (const auto &[name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        // The full body size is announced even when the body will be cut, which lets the client
        // notice the missing bytes. End::closed gets neither length header.
        if (!response.generated)
            head += "Content-Length: " + QByteArray::number(response.status == 204 ? 0 : response.body.size()) + "\r\n";
        else if (response.generated->end == GeneratedBody::End::declared)
            head += "Content-Length: " + QByteArray::number(response.generated->size()) + "\r\n";
        else if (response.generated->end == GeneratedBody::End::chunked)
            head += "Transfer-Encoding: chunked\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        // Pushes the headers out now, so a client can see them during a delay before the body.
        socket->flush();
    };
    const auto sendBody = [socket, response] {
        if (!socket)
            return;
        if (response.generated) {
            (new BodyPump(socket, *response.generated))->fill();
            return;
        }
        if (response.status != 204)
            socket->write(response.cutBodyAfter ? response.body.left(*response.cutBodyAfter) : response.body);
        socket->disconnectFromHost();
    };
    // The body delay starts only after the headers are written, so the two delays add up. The
    // socket as timer context cancels a step whose socket has been deleted.
    const auto afterHeaders = [socket, response, sendHeaders, sendBody] {
        sendHeaders();
        if (response.delayBeforeBody.count() > 0)
            QTimer::singleShot(response.delayBeforeBody, socket, sendBody);
        else
            sendBody();
    };
    if (response.delayBeforeHeaders.count() > 0)
        QTimer::singleShot(response.delayBeforeHeaders, socket, afterHeaders);
    else
        afterHeaders();
}

QCoro::Task<HttpResponse> BrokenTransport::send(HttpRequest, HttpLimits)
{
    throw std::runtime_error("transporte roto");
    // Never reached, but it makes the function a coroutine: the exception is kept in the task and
    // surfaces when that is awaited, not at the call.
    co_return HttpResponse{};
}

} // namespace test_support
