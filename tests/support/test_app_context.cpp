#include "test_app_context.h"

#include "core/services/app_update_service.h"
#include "tests/support/fake_crm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QUrl>

namespace test_support {

namespace {

NavigatorPage standIn(const QString &name)
{
    auto *model = new QObject;
    model->setObjectName(name);
    return NavigatorPage{QUrl(QStringLiteral("qrc:/stand-in/") + name + QStringLiteral(".qml")), model};
}

} // namespace

TestAppContext::TestAppContext(QDateTime now)
    : navigator(std::make_unique<Navigator>()), sheets(std::make_unique<SheetHost>()),
      dialogs(std::make_unique<DialogHost>()), messenger(std::make_unique<AppMessenger>()),
      lifecycle(std::make_unique<FakeAppLifecycle>()), storage(std::make_shared<MemorySecureStorage>()),
      preferences(std::make_shared<MemoryPreferences>()), clock(std::make_shared<FixedClock>(std::move(now))),
      urlLauncher(std::make_shared<RecordingUrlLauncher>())
{
    // Plain pointers: a test that replaces one of these objects must set the context's pointer
    // again.
    context.navigator = navigator.get();
    context.sheets = sheets.get();
    context.dialogs = dialogs.get();
    context.messenger = messenger.get();
    context.lifecycle = lifecycle.get();
    context.secureStorage = storage;
    context.preferences = preferences;
    context.clock = clock;
    context.urlLauncher = urlLauncher;
    // Cheap PIN hashing: the tests check the rules, not the cost.
    context.appLock.hashPasses = 10;
    context.leaveApplication = [this] { ++leftApplication; };

    AppRoutes &routes = context.routes;
    routes.login = [this](std::optional<QString> message) {
        opened.push_back({QStringLiteral("login"), std::nullopt, message});
        return standIn(QStringLiteral("login"));
    };
    routes.staffHome = [this](SessionData session, bool startedOffline) {
        opened.push_back({QStringLiteral("staffHome"), session, std::nullopt, startedOffline});
        return standIn(QStringLiteral("staffHome"));
    };
    routes.portalHome = [this](SessionData session) {
        opened.push_back({QStringLiteral("portalHome"), session});
        return standIn(QStringLiteral("portalHome"));
    };
}

TestAppContext::~TestAppContext()
{
    // The navigator goes first, so that deletions it leaves posted are run by settle() while the
    // hosts and services still exist.
    navigator.reset();
    settle();
}

QString TestAppContext::topRoute() const
{
    const QObject *top = navigator ? navigator->topModel() : nullptr;
    // standIn makes its models without a parent, so a model with one belongs to another page,
    // whatever its object name.
    return top && top->parent() == nullptr ? top->objectName() : QString();
}

void TestAppContext::settle()
{
    // Deferred deletions normally wait for control to return to the event loop; processing events
    // from a test function would not run them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void refuseUpdateChecks()
{
    AppUpdateSettings updates;
    updates.manifestBaseUrl = FakeCrm::refusedBaseUrl();
    updates.preferences = std::make_shared<MemoryPreferences>();
    updates.launcher = std::make_shared<RecordingUrlLauncher>();
    AppUpdateService::instance().configure(updates);
}

void TestAppContext::raiseSnackBar(const QString &text)
{
    SnackBar message;
    message.text = text;
    message.duration = std::nullopt;
    messenger->showSnackBar(std::move(message));
}

} // namespace test_support
