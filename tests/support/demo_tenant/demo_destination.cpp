// Puts the demo tenant into the demo app's destination list, chosen, with staff access, so the
// first demo run opens on the sign-in screen ready to type a printed user, and points the demo
// app's update check at the tenant, which publishes a newer version. It writes through the
// app's own destination store into the app's own preferences file, so it must run with the
// environment the demo app gets (scripts/run --demo runs it inside scripts/with_keyring with the
// demo's home). A home that already has a destination list, even an empty one, is left alone.

#include "core/network/crm_api.h"
#include "core/services/app_update_service.h"
#include "core/services/destination_store.h"
#include "core/services/platform/settings_preferences.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace {

enum class Outcome { added, kept, failed };

QCoro::Task<Outcome> preset(std::shared_ptr<Preferences> preferences, CrmDestination destination)
{
    try {
        // The demo app asks the tenant for the version manifest, at every run: the tenant's
        // port may have changed since.
        const QUrl address(destination.crmUrl);
        auto pointing = preferences->setString(QString::fromLatin1(AppUpdateService::manifestHostKey),
                                               address.host() + QStringLiteral(":%1").arg(address.port(443)));
        co_await std::move(pointing);
        auto looking = preferences->containsKey(QString::fromLatin1(DestinationStore::listKey));
        if (co_await std::move(looking))
            co_return Outcome::kept;
        const DestinationStore store(preferences);
        auto saving = store.saveAll({destination}, destination.id);
        co_await std::move(saving);
    } catch (...) {
        // A StorageException as a rule; nothing may escape, or waitFor would never return.
        co_return Outcome::failed;
    }
    co_return Outcome::added;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Adds the demo tenant to a fresh demo home's destination list, chosen."));
    parser.addHelpOption();
    const QCommandLineOption urlOption(QStringLiteral("url"), QStringLiteral("The demo tenant's address."),
                                       QStringLiteral("address"));
    const QCommandLineOption labelOption(QStringLiteral("label"), QStringLiteral("The destination's name."),
                                         QStringLiteral("name"), QStringLiteral("Vantelia Demo"));
    parser.addOptions({urlOption, labelOption});
    parser.process(app);

    QTextStream err(stderr);
    const QString url = CrmApi::normalizeDestinationUrl(parser.value(urlOption));
    if (url.isEmpty()) {
        err << "vantelia_demo_destination: not an https address: " << parser.value(urlOption) << Qt::endl;
        return 2;
    }

    // The names the app's entry gives itself: they place its data folder, where its
    // preferences file (and with it the destination list) lives.
    QCoreApplication::setApplicationName(QStringLiteral("Vantelia"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vantelia"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    auto preferences = std::make_shared<SettingsPreferences>(folder + QStringLiteral("/preferences.ini"));

    const CrmDestination destination{QStringLiteral("vantelia-demo"), url, parser.value(labelOption),
                                     CrmAudience::staff};
    auto task = preset(preferences, destination);
    const Outcome outcome = QCoro::waitFor(std::move(task));
    if (outcome == Outcome::failed) {
        err << "vantelia_demo_destination: cannot write the app's preferences in " << folder << Qt::endl;
        return 1;
    }
    if (outcome == Outcome::added)
        QTextStream(stdout) << "The app starts with the destination \"" << destination.label << "\" (" << url
                            << ", access \"Equipo\") chosen.\n";
    return 0;
}
