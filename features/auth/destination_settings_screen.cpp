/*
 * Keeps the device's CRM destinations: reads them from storage, shows them as cards and runs the
 * actions that change them. Taps that have to wait go through runAction, which launches a
 * coroutine; this shows its dialogs or the scanner, then passes the complete new list to save,
 * which stores it and only then applies it to the screen. A coroutine may resume after the screen
 * is gone, so those that use the screen after a wait hold a QPointer and test it first.
 * m_destinations and the card model change together in apply, so a row number means the same
 * destination in both.
 */
#include "destination_settings_screen.h"
#include "qml_pages/vantelia_auth.h"

#include "build_config.h"
#include "camera_frame_source.h"
#include "destination_dialogs.h"
#include "destination_edit_dialog.h"

#include <QRandomGenerator>

#include <chrono>

namespace {

// Copies the list without the entry of this id, keeping the order of the rest. An unknown id gives
// a full copy, so callers can use this followed by push_back both to replace and to add.
std::vector<CrmDestination> without(const std::vector<CrmDestination> &destinations, const QString &id)
{
    std::vector<CrmDestination> kept;
    for (const CrmDestination &destination : destinations) {
        if (destination.id != id)
            kept.push_back(destination);
    }
    return kept;
}

} // namespace

// Both stores are built from m_context, not from the parameter, which has been moved from by then.
// This relies on m_context being declared before them in the class.
DestinationSettingsScreen::DestinationSettingsScreen(DestinationSettingsContext context, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_destinationStore(m_context.preferences),
      m_sessionStore(m_context.secureStorage, m_context.preferences), m_list(new DestinationListModel(this)),
      m_tasks(new ScreenTasks(this))
{
    // The defaults fill only what the caller left out, so a fake picture source or clock stays in
    // place.
    if (!m_context.makeFrameSource)
        m_context.makeFrameSource = [] { return new CameraFrameSource; };
    if (!m_context.clock)
        m_context.clock = std::make_shared<SystemClock>();
    runAction([&] { return load(); });
}

QUrl DestinationSettingsScreen::pageSource()
{
    return qml_pages::auth::DestinationSettingsPage();
}

// Both parts are plain decimal numbers: 1700000000000000 with a random 42 gives
// "1700000000000000-42". The random part keeps apart two ids made in the same microsecond.
QString DestinationSettingsScreen::makeDestinationId(qint64 microsecondsSinceEpoch)
{
    const quint32 random = QRandomGenerator::system()->generate();
    return QString::number(microsecondsSinceEpoch) + QLatin1Char('-') + QString::number(random);
}

QString DestinationSettingsScreen::newId()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return makeDestinationId(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void DestinationSettingsScreen::apply(std::vector<CrmDestination> destinations,
                                      std::optional<QString> activeId)
{
    m_destinations = std::move(destinations);
    m_activeId = std::move(activeId);
    // The model gets copies, since the screen needs its own list for at() and for building the
    // next one.
    m_list->reset(m_destinations, m_activeId);
}

QCoro::Task<> DestinationSettingsScreen::load()
{
    const QPointer<DestinationSettingsScreen> self(this);
    // The second read starts after the first wait, when the screen may be gone.
    const DestinationStore store = m_destinationStore;
    bool failed = false;
    std::vector<CrmDestination> destinations;
    std::optional<CrmDestination> active;
    // Results go into locals, so a failure in the second read leaves the screen's current list
    // untouched instead of half replaced.
    try {
        auto all = store.loadAll();
        destinations = co_await std::move(all);
        auto current = store.loadActive();
        active = co_await std::move(current);
    } catch (const std::exception &) {
        // The storage facility itself failed; the screen says so and offers another try.
        failed = true;
    }
    // Tested after the try block so that the failure path is covered too: both branches below
    // write members.
    if (!self)
        co_return;
    if (failed) {
        m_loadFailed = true;
    } else {
        m_loadFailed = false;
        apply(std::move(destinations), active ? std::optional<QString>(active->id) : std::nullopt);
    }
    m_loading = false;
    Q_EMIT stateChanged();
}

QCoro::Task<> DestinationSettingsScreen::save(std::vector<CrmDestination> destinations,
                                              std::optional<QString> activeId)
{
    // The new state reaches the screen only after the write. If saveAll throws, apply is skipped
    // and the cards still show the previous list.
    const QPointer<DestinationSettingsScreen> self(this);
    auto saving = m_destinationStore.saveAll(destinations, activeId);
    co_await std::move(saving);
    if (self)
        apply(std::move(destinations), std::move(activeId));
}

QCoro::Task<> DestinationSettingsScreen::edit(std::optional<CrmDestination> destination)
{
    if (!m_context.dialogs)
        co_return;
    const QPointer<DestinationSettingsScreen> self(this);
    // The handlers below capture the host and the dialog rather than the screen, so the dialog can
    // still be closed when the screen no longer exists.
    DialogHost *host = m_context.dialogs;
    auto *dialog = new DestinationEditDialog(destination, &DestinationSettingsScreen::newId);
    connect(dialog, &DestinationEditDialog::accepted, host,
            [host, dialog](const CrmDestination &result) { host->close(dialog, std::any(result)); });
    connect(dialog, &DestinationEditDialog::cancelled, host, [host, dialog] { host->close(dialog); });
    auto shown = host->show<CrmDestination>({DestinationEditDialog::dialogSource(), dialog});
    const std::optional<CrmDestination> result = co_await std::move(shown);
    if (!self || !result)
        co_return;

    if (destination) {
        // A session belongs to one address and one audience; with either changed, it and the
        // PIN that guards it must go.
        if (result->crmUrl != destination->crmUrl || result->audience != destination->audience) {
            // Awaited before the save: if clearing fails, the exception ends the action and the
            // changed destination is not stored. A new name alone does not get here and keeps the
            // session.
            auto clearing = m_sessionStore.clear(destination->id);
            co_await std::move(clearing);
            if (!self)
                co_return;
        }
    }

    // Built from the list as it is now, not as it was when the dialog opened. The edited
    // destination moves to the end.
    std::vector<CrmDestination> list = without(m_destinations, result->id);
    list.push_back(*result);
    // The first destination added becomes the active one; later additions and edits leave the
    // active id alone.
    const std::optional<QString> activeId = m_activeId ? m_activeId : std::optional<QString>(result->id);
    auto saving = save(std::move(list), activeId);
    co_await std::move(saving);
}

QCoro::Task<> DestinationSettingsScreen::remove(CrmDestination destination)
{
    if (!m_context.dialogs)
        co_return;
    const QPointer<DestinationSettingsScreen> self(this);
    DialogHost *host = m_context.dialogs;
    auto *dialog = new DestinationRemovalDialog(destination.label);
    connect(dialog, &DestinationRemovalDialog::answered, host,
            [host, dialog](bool yes) { host->close(dialog, std::any(yes)); });
    auto shown = host->show<bool>({DestinationRemovalDialog::dialogSource(), dialog});
    const std::optional<bool> answer = co_await std::move(shown);
    // An empty optional also differs from true, so dismissing the dialog counts as "Cancelar".
    if (!self || answer != true)
        co_return;

    std::vector<CrmDestination> list = without(m_destinations, destination.id);
    std::optional<QString> activeId = m_activeId;
    // Removing the active destination passes the role to the first one left: with A, B, C and B
    // active, A takes over. With none left there is no active id. This has to be worked out before
    // the list is moved into save.
    if (m_activeId == destination.id)
        activeId = list.empty() ? std::nullopt : std::optional<QString>(list.front().id);
    // The removed destination's session and PIN stay in storage, as they were.
    auto saving = save(std::move(list), activeId);
    co_await std::move(saving);
}

QCoro::Task<> DestinationSettingsScreen::selectDestination(CrmDestination destination)
{
    const QPointer<DestinationSettingsScreen> self(this);
    // The list is stored unchanged; only the active id differs. A failed save throws past the
    // message below, so no selection is announced that was not stored.
    auto saving = save(m_destinations, destination.id);
    co_await std::move(saving);
    if (self)
        showSnackBar(destination.label + QStringLiteral(" seleccionado para este dispositivo."));
}

// Runs scanner, server confirmation and audience choice in that order. Leaving any of them ends
// the action with nothing stored, because the only write comes after all three.
QCoro::Task<> DestinationSettingsScreen::scanTenantQr()
{
    if (!m_context.navigator)
        co_return;
    const QPointer<DestinationSettingsScreen> self(this);
    auto *scanner = new TenantQrScannerScreen(m_context.navigator, m_context.makeFrameSource(),
                                              m_context.clock, m_context.scanner);
    auto pushed = m_context.navigator->push<TenantQrConfig>({TenantQrScannerScreen::pageSource(), scanner});
    const std::optional<TenantQrConfig> config = co_await std::move(pushed);
    if (!self || !config)
        co_return;

    auto confirming = confirmScannedServer(*config);
    const std::optional<bool> trusted = co_await std::move(confirming);
    if (!self || trusted != true)
        co_return;
    auto choosing = chooseAudience();
    const std::optional<CrmAudience> audience = co_await std::move(choosing);
    if (!self || !audience)
        co_return;

    // The same address and audience are the same destination: it keeps its id, session and PIN.
    QString id;
    // Address and audience must both match. Scanning a known portal address but choosing staff
    // therefore adds a second destination beside the first.
    for (const CrmDestination &existing : m_destinations) {
        if (existing.crmUrl == config->tenantUrl && existing.audience == *audience) {
            id = existing.id;
            break;
        }
    }
    if (id.isEmpty())
        id = newId();

    // A known destination is replaced by one with the same id and the scanned name, at the end of
    // the list. Either way the scanned destination becomes active.
    std::vector<CrmDestination> list = without(m_destinations, id);
    list.push_back(CrmDestination{id, config->tenantUrl, config->tenantName, *audience});
    auto saving = save(std::move(list), id);
    co_await std::move(saving);
    if (self)
        showSnackBar(DestinationListModel::audienceLabel(*audience) +
                     QStringLiteral(" configurado. Ya puedes iniciar sesión."));
}

// Gives none when there is no dialog host, which the caller treats like a refusal. Only locals are
// used after the wait, so no QPointer is needed here; the caller tests the screen itself.
QCoro::Task<std::optional<bool>> DestinationSettingsScreen::confirmScannedServer(TenantQrConfig config)
{
    if (!m_context.dialogs)
        co_return std::nullopt;
    DialogHost *host = m_context.dialogs;
    auto *dialog = new ServerConfirmationDialog(std::move(config));
    connect(dialog, &ServerConfirmationDialog::answered, host,
            [host, dialog](bool trusted) { host->close(dialog, std::any(trusted)); });
    auto shown = host->show<bool>({ServerConfirmationDialog::dialogSource(), dialog});
    const std::optional<bool> answer = co_await std::move(shown);
    co_return answer;
}

QCoro::Task<std::optional<CrmAudience>> DestinationSettingsScreen::chooseAudience()
{
    if (!m_context.dialogs)
        co_return std::nullopt;
    DialogHost *host = m_context.dialogs;
    auto *dialog = new AudienceChoiceDialog;
    connect(dialog, &AudienceChoiceDialog::chosen, host, [host, dialog](bool portal) {
        // The any holds a CrmAudience, the type show is asked for, not the bool of the signal.
        host->close(dialog, std::any(portal ? CrmAudience::portal : CrmAudience::staff));
    });
    auto shown = host->show<CrmAudience>({AudienceChoiceDialog::dialogSource(), dialog});
    const std::optional<CrmAudience> audience = co_await std::move(shown);
    co_return audience;
}

void DestinationSettingsScreen::startOwnCrmRegistration()
{
    const QUrl page(QString::fromUtf8(BuildConfig::customerAccountUrl));
    // Only the service's own https page is ever opened.
    const bool opened = page.isValid() && page.scheme() == QLatin1String("https") && !page.host().isEmpty() &&
                        m_context.urlLauncher && m_context.urlLauncher->open(page);
    // The launcher is reached only when every check on the address passed. A rejected address, a
    // missing launcher and a failed launch all end in the same message.
    if (!opened)
        showSnackBar(QStringLiteral("No se ha podido abrir el panel de Vantelia. Inténtalo de nuevo."),
                     m_context.launchFailureDuration);
}

void DestinationSettingsScreen::showSnackBar(QString text, std::chrono::milliseconds duration)
{
    // The messenger of the context comes first, then the app's current one. With neither, the text
    // is dropped silently.
    AppMessenger *messenger =
        m_context.messenger ? m_context.messenger : appMessengerKey().currentMessenger();
    if (!messenger)
        return;
    SnackBar bar;
    bar.text = std::move(text);
    bar.duration = duration;
    messenger->showSnackBar(std::move(bar));
}

std::optional<CrmDestination> DestinationSettingsScreen::at(int row) const
{
    // Rows come from QML, so they are checked before the cast to an unsigned index: -1, or 2 in a
    // list of two, gives none.
    if (row < 0 || row >= int(m_destinations.size()))
        return std::nullopt;
    return m_destinations[std::size_t(row)];
}

void DestinationSettingsScreen::runAction(const std::function<QCoro::Task<>()> &start)
{
    // A storage failure ends the action; the list and the active id stay as they were.
    m_tasks->launch(start);
}

void DestinationSettingsScreen::reload()
{
    // load only ever clears the loading flag, so it is raised here, and signalled before the read
    // starts.
    m_loading = true;
    m_loadFailed = false;
    Q_EMIT stateChanged();
    runAction([&] { return load(); });
}

void DestinationSettingsScreen::addManually()
{
    runAction([&] { return edit(); });
}

void DestinationSettingsScreen::editAt(int row)
{
    // The row becomes a copy of its destination at the moment of the tap, so the action keeps its
    // target if rows shift while the dialog is open. A row out of range does nothing.
    if (const auto destination = at(row))
        runAction([&] { return edit(*destination); });
}

void DestinationSettingsScreen::removeAt(int row)
{
    if (const auto destination = at(row))
        runAction([&] { return remove(*destination); });
}

void DestinationSettingsScreen::selectAt(int row)
{
    if (const auto destination = at(row))
        runAction([&] { return selectDestination(*destination); });
}

void DestinationSettingsScreen::scan()
{
    runAction([&] { return scanTenantQr(); });
}

void DestinationSettingsScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
