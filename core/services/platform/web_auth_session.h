#pragma once

#include <QList>
#include <QPair>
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

/// The callback address one sign-in waits for: its scheme, host and path, and query values it
/// carries exactly once each. Anything else that arrives meanwhile is not its answer (a link
/// that any page or program can open must not end the user's sign-in).
struct WebAuthCallback {
    QString scheme;
    QString host;
    QString path; ///< "" and "/" are one
    QList<QPair<QString, QString>> query;

    [[nodiscard]] bool matches(const QUrl &address) const;
};

/// Opens an identity provider's page and waits until the flow ends on the awaited address of
/// the app's callback scheme.
class WebAuthSession
{
public:
    virtual ~WebAuthSession() = default;
    /// The full callback address the flow ended on, one that `callback` matches; throws
    /// WebAuthCancelled when the user gave it up or it timed out. Opens only https addresses.
    [[nodiscard]] virtual QCoro::Task<QUrl> authenticate(QUrl authorizeUrl, WebAuthCallback callback) = 0;
};
