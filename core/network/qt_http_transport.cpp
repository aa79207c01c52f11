#include "qt_http_transport.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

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

    bool timedOut = false;
    bool headersSeen = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, [&, reply] {
        if (headersSeen || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400)
            return; // a redirect being followed: its target still owes the headers
        headersSeen = true;
        timer.start(limits.body);
    });
    timer.start(limits.headers);

    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    timer.stop();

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
    response.body = reply->readAll();
    co_return response;
}
