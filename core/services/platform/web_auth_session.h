#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <stdexcept>

/// The user gave the sign-in up (or closed what showed it), or it ran out of time.
class WebAuthCancelled : public std::runtime_error
{
public:
    WebAuthCancelled() : std::runtime_error("web authentication did not complete") {}
};

/// Opens an identity provider's page and waits until the flow ends on an address of the app's
/// callback scheme.
class WebAuthSession
{
public:
    virtual ~WebAuthSession() = default;
    /// The full callback address the flow ended on; throws WebAuthCancelled when the user gave
    /// it up or it timed out. Opens only https addresses.
    [[nodiscard]] virtual QCoro::Task<QUrl> authenticate(QUrl authorizeUrl, QString callbackScheme) = 0;
};
