#include "web_auth_scheme.h"

#include <QWebEngineUrlScheme>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

void registerWebAuthScheme()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Without the registration the engine treats the callback as an unknown protocol and no
    // navigation hook sees it.
    QWebEngineUrlScheme scheme(QByteArrayLiteral("vantelia"));
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
    QtWebEngineQuick::initialize();
}
