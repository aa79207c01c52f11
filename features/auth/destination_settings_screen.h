#pragma once

#include "core/models/crm_destination.h"
#include "core/models/tenant_qr_config.h"
#include "core/presentation/app_messenger.h"
#include "core/presentation/modal_host.h"
#include "core/presentation/navigator.h"
#include "core/presentation/screen_tasks.h"
#include "core/services/destination_store.h"
#include "core/services/platform/clock.h"
#include "core/services/platform/url_launcher.h"
#include "core/services/session_store.h"
#include "destination_list_model.h"
#include "tenant_qr_scanner_screen.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// What the destination settings work with. The app's entry fills it with the device's
/// facilities; tests with fakes.
struct DestinationSettingsContext
{
    Navigator *navigator = nullptr;
    /// Where the edit, removal, server and audience dialogs are shown.
    DialogHost *dialogs = nullptr;
    /// Where snack bars go.
    AppMessenger *messenger = nullptr;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<SecureStorage> secureStorage;
    std::shared_ptr<UrlLauncher> urlLauncher;
    std::shared_ptr<Clock> clock;
    /// The scanner's picture source; the device camera when not given.
    std::function<QrFrameSource *()> makeFrameSource;
    TenantQrScannerSettings scanner;
    /// How long "No se ha podido abrir el panel…" stays.
    std::chrono::milliseconds launchFailureDuration{std::chrono::seconds(4)};
};

/// View-model of the screen where the device's CRM destinations are kept: it lists, adds,
/// edits, removes and activates them, adds one from a tenant QR code, and opens the
/// customer-account page. A change of a destination's address or audience deletes that
/// destination's stored session and PIN record. It never closes itself.
class DestinationSettingsScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pushed by the sign-in screen")
    /// The stored destinations are being read.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    /// Reading the stored destinations failed.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY stateChanged)
    /// The destination cards.
    Q_PROPERTY(DestinationListModel *destinations READ destinations CONSTANT)

public:
    explicit DestinationSettingsScreen(DestinationSettingsContext context, QObject *parent = nullptr);

    [[nodiscard]] static QUrl pageSource();
    /// The actions started from taps; tests wait for `settled`.
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    /// A destination id: microseconds since the epoch, "-", a secure-random number below 2^32.
    [[nodiscard]] static QString makeDestinationId(qint64 microsecondsSinceEpoch);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool loadFailed() const { return m_loadFailed; }
    [[nodiscard]] DestinationListModel *destinations() const { return m_list; }
    [[nodiscard]] const std::vector<CrmDestination> &destinationList() const { return m_destinations; }
    [[nodiscard]] std::optional<QString> activeId() const { return m_activeId; }

    QCoro::Task<> load();
    /// Adds a destination (none given) or edits one through the edit dialog.
    QCoro::Task<> edit(std::optional<CrmDestination> destination = std::nullopt);
    QCoro::Task<> remove(CrmDestination destination);
    QCoro::Task<> selectDestination(CrmDestination destination);
    QCoro::Task<> scanTenantQr();
    /// "Confirmar servidor": true, false, or none when dismissed.
    QCoro::Task<std::optional<bool>> confirmScannedServer(TenantQrConfig config);
    /// "¿Cómo accederás?": the chosen audience, none when dismissed.
    QCoro::Task<std::optional<CrmAudience>> chooseAudience();
    void startOwnCrmRegistration();

    // Taps of the page; failures end the action without a message.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void addManually();
    Q_INVOKABLE void editAt(int row);
    Q_INVOKABLE void removeAt(int row);
    Q_INVOKABLE void selectAt(int row);
    Q_INVOKABLE void scan();
    Q_INVOKABLE void createOwnCrm() { startOwnCrmRegistration(); }
    /// The app bar's back arrow.
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> save(std::vector<CrmDestination> destinations, std::optional<QString> activeId);
    void apply(std::vector<CrmDestination> destinations, std::optional<QString> activeId);
    [[nodiscard]] static QString newId();
    [[nodiscard]] std::optional<CrmDestination> at(int row) const;
    void showSnackBar(QString text, std::chrono::milliseconds duration = std::chrono::seconds(4));
    void runAction(const std::function<QCoro::Task<>()> &start);

    DestinationSettingsContext m_context;
    DestinationStore m_destinationStore;
    SessionStore m_sessionStore;
    DestinationListModel *m_list;
    ScreenTasks *m_tasks;
    std::vector<CrmDestination> m_destinations;
    std::optional<QString> m_activeId;
    bool m_loading = true;
    bool m_loadFailed = false;
};
