#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <stdexcept>

/// The user closed the identity provider's window, or it ran out of time.
class WebAuthCancelled : public std::runtime_error
{
public:
    WebAuthCancelled() : std::runtime_error("web authentication did not complete") {}
};

/// Opens an identity provider's page and waits for the navigation that ends the flow on the
/// app's callback scheme.
class WebAuthSession
{
public:
    virtual ~WebAuthSession() = default;
    /// The full callback address the flow ended on; throws WebAuthCancelled when the window
    /// was closed or timed out. Opens only https addresses.
    [[nodiscard]] virtual QCoro::Task<QUrl> authenticate(QUrl authorizeUrl, QString callbackScheme) = 0;
};
