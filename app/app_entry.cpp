#include "app_entry.h"

#include "app/brivanta_mobile_app.h"
#include "app/engine_embedding/engine_embedding.h"

#include <QGuiApplication>

namespace {

// The Windows host starts the same root view through the engine interface; the entry is
// installed once, when this library is loaded.
const bool embeddedEntryInstalled = [] {
    engine_embedding::setEmbeddedAppEntry([](const QStringList &) { return startVanteliaApp(); });
    return true;
}();

} // namespace

int vantelia_app_main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    engine_embedding::EmbeddedApp app = startVanteliaApp();
    if (app.window == nullptr)
        return 1;
    app.window->show();
    const int code = QGuiApplication::exec();
    app.owner.reset();
    return code;
}
