#include "app_entry.h"

#include "app/brivanta_mobile_app.h"
#include "app/engine_embedding/engine_embedding.h"
#include "core/webauth/web_auth_scheme.h"

#include <QGuiApplication>
#include <QLoggingCategory>

namespace {

// The Windows host starts the same root view through the engine interface; the entry is
// installed once, when this library is loaded.
const bool embeddedEntryInstalled = [] {
    engine_embedding::setEmbeddedAppEntry([](const QStringList &) { return startVanteliaApp(); });
    engine_embedding::setBeforeApplicationStep(registerWebAuthScheme);
    return true;
}();

} // namespace

int vantelia_app_main(int argc, char **argv)
{
    // Google's sign-in window needs its scheme and engine before the application exists.
    registerWebAuthScheme();
    // The app keeps no log; the web engine would announce itself on stderr.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QGuiApplication application(argc, argv);
    engine_embedding::EmbeddedApp app = startVanteliaApp();
    if (app.window == nullptr)
        return 1;
    app.window->show();
    const int code = QGuiApplication::exec();
    app.owner.reset();
    return code;
}
