#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/presentation/app_messenger.h"
#include "core/presentation/contact_kind.h"
#include "core/presentation/modal_host.h"
#include "core/presentation/navigator.h"
#include "core/presentation/section_screen.h"
#include "core/services/app_lock_store.h"
#include "core/services/platform/app_lifecycle.h"
#include "core/services/platform/camera_image_picker.h"
#include "core/services/platform/clock.h"
#include "core/services/platform/file_picker.h"
#include "core/services/platform/preferences.h"
#include "core/services/platform/secure_storage.h"
#include "core/services/platform/share.h"
#include "core/services/platform/url_launcher.h"
#include "core/services/platform/web_auth_session.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

/// The screens that features open in one another without knowing each other's internals.
/// The app's entry wires them; a test wires recording stand-ins. An empty entry is a screen
/// that is not built: whoever opens it shows its way in disabled.
struct AppRoutes
{
    using SessionRoute = std::function<NavigatorPage(SessionData session)>;

    /// The staff home shell of a signed-in session.
    std::function<NavigatorPage(SessionData session, bool startedOffline)> staffHome;
    /// The client portal's home.
    SessionRoute portalHome;
    /// The sign-in screen as a whole page, with the text its error box opens with.
    std::function<NavigatorPage(std::optional<QString> message)> login;

    /// The start-up gate's own content: the sign-in screen inside the gate (its parent), the
    /// PIN entry of a destination that calls `onUnlocked` once the PIN was accepted, and the
    /// PIN set-up that hands the new PIN to `onConfigured`.
    std::function<NavigatorPage(std::optional<QString> message, QObject *parent)> loginContent;
    std::function<NavigatorPage(QString destinationId, std::function<QCoro::Task<>()> onUnlocked, QObject *parent)>
        pinEntry;
    std::function<NavigatorPage(std::function<QCoro::Task<>(QString pin)> onConfigured, QObject *parent)> pinSetup;

    /// The portal's feature screens, each opened with the portal home's session.
    SessionRoute portalTickets;
    SessionRoute portalMeetings;
    SessionRoute portalChat;
    SessionRoute portalEnergy;
    SessionRoute portalBudgets;
    SessionRoute portalKnowledge;

    /// One CRM record shown read-only: its API path ("/staff/…"), the app-bar title, the
    /// heading icon (a name `AppIcon` draws) and what the opener already has of the record.
    std::function<NavigatorPage(SessionData session, QString endpoint, QString title, QString icon,
                                Json initialRecord)>
        recordDetail;
    /// The responses to one web form (`formId` above 0), under `title`.
    std::function<NavigatorPage(SessionData session, qint64 formId, QString title)> formSubmissions;

    /// A budget's detail sheet as a contact's profile opens it: sending when `canSend`, never
    /// editing; a failed load shows the failure's own message.
    std::function<ModalRequest(SessionData session, qint64 budgetId, bool canSend)> budgetDetail;
    /// The budget editor for a new budget, its contact preselected when a client's or a
    /// prospect's id is above 0. Shown with `sheets->show<Budget>(…)`: the saved budget (a
    /// pending one when queued offline), or nothing when dismissed.
    std::function<ModalRequest(SessionData session, std::optional<qint64> clientId,
                               std::optional<qint64> prospectId)>
        budgetCreateSheet;
    /// The task sheet for a new task, bound to a client or a prospect when its id is above 0.
    /// The caller shows it with `sheets->show<Task>(…)` and gets the saved task (a pending one
    /// when the creation was queued offline), or nothing when the sheet was dismissed.
    std::function<ModalRequest(SessionData session, std::optional<qint64> clientId,
                               std::optional<qint64> prospectId)>
        taskCreateSheet;
    /// The sheet that creates a client or a prospect. Shown with `sheets->show<Json>(…)`: the
    /// created record (an object), or nothing when dismissed.
    std::function<ModalRequest(SessionData session, ContactKind kind)> contactCreateSheet;

    /// The home shell's section screens by screen name ("TasksTab", "FichadorTab" …). A name
    /// nobody registered keeps the section's empty state.
    std::map<QString, SectionScreenFactory> sectionScreens;

    /// The portal home for a portal session, else the staff home.
    [[nodiscard]] NavigatorPage homeFor(const SessionData &session, bool startedOffline) const
    {
        return session.isPortal() ? portalHome(session) : staffHome(session, startedOffline);
    }
    /// The factory registered for a section screen, if any.
    [[nodiscard]] const SectionScreenFactory *sectionScreen(const QString &screen) const
    {
        const auto found = sectionScreens.find(screen);
        return found != sectionScreens.end() && found->second ? &found->second : nullptr;
    }
};

/// What every screen shares: the root view's hosts and the device's facilities. The app's
/// entry fills it once; tests fill it with fakes.
struct AppContext
{
    Navigator *navigator = nullptr;
    DialogHost *dialogs = nullptr;
    SheetHost *sheets = nullptr;
    AppMessenger *messenger = nullptr;
    AppLifecycle *lifecycle = nullptr;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<SecureStorage> secureStorage;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<UrlLauncher> urlLauncher;
    /// The share sheet, and the private folder shared files are written to.
    std::shared_ptr<Share> share;
    /// The private folder of the files the app hands to other applications (shared PDFs, photos
    /// taken): emptied when a session ends. None in tests that write no files.
    std::shared_ptr<PrivateTempFolder> privateFiles;
    /// Files chosen as attachments (read them with `pickAttachment`).
    std::shared_ptr<FilePicker> filePicker;
    /// Photos taken as attachments (read them with `takeAttachmentPhoto`).
    std::shared_ptr<CameraImagePicker> cameraImagePicker;
    /// Google sign-in's identity flow (the user's browser in the app).
    std::shared_ptr<WebAuthSession> webAuth;
    /// The cost of the device PIN's hash (tests make it cheap).
    AppLockSettings appLock;
    /// Asks the platform to leave the application (the back key on the home section).
    std::function<void()> leaveApplication;
    AppRoutes routes;
};

/// Puts `page` alone on the screen: every dialog and sheet closes first (and with them their
/// pickers, menus and file dialogs), then `page` takes the place of the whole page stack (and
/// with it the home's drawer and the pages' menus). The way to the sign-in screen and to the
/// start-up gate: the next person at the device sees nothing of what was shown before, and no
/// sheet left open sends anything with a session that ended.
void startOver(const AppContext &context, NavigatorPage page);
