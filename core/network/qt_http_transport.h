#pragma once

#include "http_transport.h"

#include <QSslConfiguration>

#include <optional>

/// The real transport: a fresh network access manager per exchange, our own phase timers,
/// redirects only within the same origin, TLS errors never ignored.
class QtHttpTransport : public HttpTransport
{
public:
    /// The system's TLS set-up, read at the first exchange: reading it loads the TLS back-end,
    /// which a transport made at start-up would otherwise pay for before the first frame.
    QtHttpTransport() = default;
    explicit QtHttpTransport(QSslConfiguration tls) : m_tls(std::move(tls)) {}

    [[nodiscard]] QCoro::Task<HttpResponse> send(HttpRequest request, HttpLimits limits) override;

private:
    std::optional<QSslConfiguration> m_tls;
};
