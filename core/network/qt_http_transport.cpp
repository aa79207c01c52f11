#include "qt_http_transport.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

bool isSocketLevel(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

// Errors Qt raises for an HTTP status it received; the status itself is the answer then.
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return code == 0 || (code >= 200 && code < 300) || (code >= 400 && code < 500) ||
           error == QNetworkReply::ProtocolInvalidOperationError;
}

constexpr qint64 readAhead = 1024 * 1024;

} // namespace

QCoro::Task<HttpResponse> QtHttpTransport::send(HttpRequest request, HttpLimits limits)
{
    if (!request.url.isValid() || request.url.host().isEmpty())
        throw HttpTransportException(HttpTransportException::Kind::other);

    // One client per exchange: connections are not reused across attempts.
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    manager->setAutoDeleteReplies(false);

    QNetworkRequest networkRequest(request.url);
    if (!m_tls)
        m_tls = QSslConfiguration::defaultConfiguration();
    networkRequest.setSslConfiguration(*m_tls);
    networkRequest.setTransferTimeout(0);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    if (request.body)
        reply = manager->sendCustomRequest(networkRequest, request.method, *request.body);
    else
        reply = manager->sendCustomRequest(networkRequest, request.method);
    std::unique_ptr<QNetworkReply> owner(reply);
    // What arrives waits here only until it is taken below: the network is not read further ahead.
    reply->setReadBufferSize(readAhead);

    bool timedOut = false;
    bool headersSeen = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });

    // The body is taken as it arrives, so that no more than the limit is ever held: an answer
    // that says it is larger is refused before its body is read, one that turns out larger
    // (no length given, or a wrong one) once the limit is passed.
    const qint64 maxBody = std::max<qint64>(0, limits.maxBodyBytes);
    QByteArray body;
    std::optional<int> oversizedStatus;
    const auto refuse = [&oversizedStatus, reply] {
        oversizedStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->abort();
    };
    const auto take = [&body, &oversizedStatus, maxBody, refuse, reply] {
        while (!oversizedStatus && reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(std::min<qint64>(reply->bytesAvailable(), maxBody + 1 - body.size()));
            // Grown as appending would, but never past the limit: a step to twice the limit
            // would copy a full body into twice its size.
            const qint64 wanted = body.size() + piece.size();
            if (wanted > body.capacity())
                body.reserve(std::min(std::max(wanted, 2 * body.capacity()), maxBody + 1));
            body += piece;
            if (body.size() > maxBody) {
                body = QByteArray();
                refuse();
            }
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, [&, reply] {
        if (headersSeen || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400)
            return; // a redirect being followed: its target still owes the headers
        headersSeen = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBody) {
            refuse();
            return;
        }
        if (length.isValid() && length.toLongLong() > 0)
            body.reserve(length.toLongLong());
        timer.start(limits.body);
    });
    QObject::connect(reply, &QIODevice::readyRead, &timer, take);
    timer.start(limits.headers);

    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    timer.stop();
    take();

    if (oversizedStatus)
        throw HttpTransportException(HttpTransportException::Kind::tooLarge, oversizedStatus);
    if (timedOut)
        throw HttpTransportException(HttpTransportException::Kind::timeout);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (!status.isValid() || !isStatusError(error)) {
        throw HttpTransportException(!status.isValid() && isSocketLevel(error) ? HttpTransportException::Kind::socket
                                                                               : HttpTransportException::Kind::other);
    }

    HttpResponse response;
    response.status = status.toInt();
    response.contentType = reply->rawHeader("Content-Type");
    response.body = std::move(body);
    co_return response;
}
