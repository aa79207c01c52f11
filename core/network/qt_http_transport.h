#pragma once

#include "http_transport.h"

#include <QSslConfiguration>

/// The real transport: a fresh network access manager per exchange, our own phase timers,
/// redirects only within the same origin, TLS errors never ignored.
class QtHttpTransport : public HttpTransport
{
public:
    explicit QtHttpTransport(QSslConfiguration tls = QSslConfiguration::defaultConfiguration());

    [[nodiscard]] QCoro::Task<HttpResponse> send(HttpRequest request, HttpLimits limits) override;

private:
    QSslConfiguration m_tls;
};
