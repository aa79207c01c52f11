#pragma once

#include "core/presentation/app_context.h"
#include "core/presentation/app_messenger.h"
#include "core/presentation/modal_host.h"
#include "core/presentation/navigator.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/platform_fakes.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace test_support {

/// One screen the recording routes were asked for.
struct OpenedRoute
{
    QString name; ///< "login", "staffHome", "portalHome", "portalTickets" …
    std::optional<SessionData> session = {};
    std::optional<QString> message = {};
    bool startedOffline = false;
};

/// Everything a screen test hands a view-model: a navigator, the sheet and dialog hosts, a
/// messenger, a lifecycle the test moves, memory storage and preferences, a fixed clock and a
/// recording URL launcher, wired into `context`. The routes stand in for the other features:
/// each records what it was asked and opens an empty page whose model is named after the route
/// (`topRoute()` tells which one is on top). Tests may replace single routes.
class TestAppContext
{
public:
    explicit TestAppContext(QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC));
    ~TestAppContext();
    TestAppContext(const TestAppContext &) = delete;
    TestAppContext &operator=(const TestAppContext &) = delete;

    /// The name of the route whose stand-in page is on top; empty for any other page.
    [[nodiscard]] QString topRoute() const;
    /// Lets every page model that left go (between test functions).
    void settle();
    /// Shows a snack bar that stays until cleared (`messenger->clearSnackBars()`).
    void raiseSnackBar(const QString &text = QStringLiteral("Guardado en el CRM."));

    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<SheetHost> sheets;
    std::unique_ptr<DialogHost> dialogs;
    std::unique_ptr<AppMessenger> messenger;
    std::unique_ptr<FakeAppLifecycle> lifecycle;
    std::shared_ptr<MemorySecureStorage> storage;
    std::shared_ptr<MemoryPreferences> preferences;
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<RecordingUrlLauncher> urlLauncher;
    std::vector<OpenedRoute> opened;
    int leftApplication = 0;
    AppContext context;
};

/// Points the app's update check at a host that refuses, so that no update notice comes up over
/// a root view under test.
void refuseUpdateChecks();

} // namespace test_support
