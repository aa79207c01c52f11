/*
 * Runs the staff home shell: it holds the section list, keeps a body object for each visible
 * section already visited, and reacts to connection, lifecycle, back and exit events. Changes to
 * the selection, the sections, the offline state or the revisions end in rebuild(), which
 * recomputes m_navigation, refills the list models and bodies, then signals. m_navigation holds
 * positions in m_sections, so the two have to change together. Results of connection checks come
 * back through applyCheck(), and exits go through leaveToLogin().
 */
#include "home_screen.h"
#include "qml_pages/vantelia_home.h"

#include "build_config.h"
#include "core/network/crm_api.h"
#include "core/network/crm_api_exception.h"
#include "core/presentation/app_appearance.h"
#include "core/services/mobile_push_service.h"
#include "core/services/staff_modules_repository.h"
#include "core/widgets/mutation_outbox_status.h"

#include <QPointer>

namespace {

const QColor onlineColor(0x4C, 0xA8, 0x78);
const QColor offlineColor(0xC5, 0x8B, 0x27);

// A missing name and one made of spaces both come back empty, so callers need one test.
QString trimmedOrEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

} // namespace

HomeScreen::HomeScreen(AppContext context, SessionData session, bool startedOffline, HomeScreenTiming timing,
                       QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_timing(timing),
      m_tasks(new ScreenTasks(this)), m_presence(new MobilePresenceService(timing.presenceInterval, this)),
      m_drawer(new HomeSectionListModel(this)), m_homeTile(new HomeSectionListModel(this)),
      m_quick(new HomeSectionListModel(this)), m_bodyList(new HomeSectionBodyListModel(this)),
      m_sections(homeSectionCatalogue()), m_offline(startedOffline)
{
    MutationOutboxStatusContext outboxContext;
    outboxContext.storage = m_context.secureStorage;
    outboxContext.clock = m_context.clock;
    outboxContext.sheets = m_context.sheets;
    outboxContext.dialogs = m_context.dialogs;
    outboxContext.messenger = m_context.messenger;
    m_outboxStatus = new MutationOutboxStatusModel(std::move(outboxContext), m_session, this);
    m_outboxStatus->setOnRetry([this] { return recoverConnection(true); });
    // Both revisions go up before rebuild(), which hands the first to the outbox status and the
    // second to the section plans.
    connect(m_outboxStatus, &MutationOutboxStatusModel::discarded, this, [this] {
        ++m_outboxRevision;
        ++m_dataRevision;
        rebuild();
    });
    connect(&AppAppearance::instance(), &AppAppearance::darkChanged, this, &HomeScreen::themeChanged);

    m_monitor = new HomeConnectionMonitor(
        m_context, m_session, m_timing.checkInterval, m_tasks,
        [this](MobileConnectionResult result, bool announce) { return applyCheck(result, announce); }, this);
    connect(m_monitor, &HomeConnectionMonitor::checkingChanged, this, &HomeScreen::connectionChanged);
    connect(m_monitor, &HomeConnectionMonitor::checkFinished, this, &HomeScreen::checkFinished);
    connect(m_monitor, &HomeConnectionMonitor::failed, this, [this](const QString &text) {
        if (shown())
            showConnectionMessage(text);
    });
    m_exit = new SessionExit(
        m_context, m_session, [self = QPointer<HomeScreen>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->leaveToLogin(expiredMessage());
        },
        this);
    connect(m_exit, &SessionExit::aboutToLeave, this, &HomeScreen::close);

    // Without this mark the first rebuild() would build no body, since updateBodies() skips
    // unvisited sections. front() needs the catalogue to hold at least one section.
    m_visitedSectionKeys.insert(sectionKey(m_sections.front()));
    rebuild();

    if (m_context.lifecycle)
        connect(m_context.lifecycle, &AppLifecycle::resumedChanged, this, &HomeScreen::handleLifecycle);
    // The monitor is started after an offline start too; the first check that finds the connection
    // then does what is skipped below, starting presence and loading the modules.
    startConnectionMonitor();
    if (!m_offline) {
        m_presence->start(m_session);
        m_tasks->launch([&] { return loadMobileModules(); });
    }
}

HomeScreen::~HomeScreen()
{
    // close() may already have run when the exit began, so it has to bear a second call. The
    // children are still alive here because QObject deletes them after this body.
    close();
}

QUrl HomeScreen::pageSource()
{
    return qml_pages::home::HomePage();
}

void HomeScreen::close()
{
    m_closed = true;
    stopConnectionMonitor();
    m_presence->dispose();
    m_exit->release();
}

// --- Navigation

void HomeScreen::rebuild()
{
    // m_selectedIndex is the position asked for and m_navigation.selected the one in force; the
    // title, the section key and the rows below read the latter.
    m_navigation = homeNavigation(m_sections, m_session, m_selectedIndex);
    const quint64 selectedUid = m_sections[std::size_t(m_navigation.selected)].uid;
    const auto rowsOf = [&](const std::vector<int> &positions) {
        std::vector<HomeSectionListModel::Row> rows;
        for (int position : positions) {
            const SectionConfig &section = m_sections[std::size_t(position)];
            rows.push_back({section.uid, section.title, iconGlyph(section.icon), section.uid == selectedUid});
        }
        return rows;
    };
    // The home position is optional: without it the tile's model is emptied rather than left with
    // an old row.
    m_homeTile->setRows(m_navigation.home ? rowsOf({*m_navigation.home})
                                          : std::vector<HomeSectionListModel::Row>{});
    m_drawer->setRows(rowsOf(m_navigation.drawer));
    m_quick->setRows(rowsOf(m_navigation.quick));
    m_outboxStatus->setOnline(!m_offline);
    m_outboxStatus->setRevision(m_outboxRevision);
    updateBodies();
    // The signals come last, so a reader finds the models, the outbox status and the bodies
    // already in the new state.
    Q_EMIT navigationChanged();
    Q_EMIT connectionChanged();
}

void HomeScreen::updateBodies()
{
    std::vector<HomeSectionBodyListModel::Row> rows;
    std::map<QString, HomeSectionBody *> kept;
    std::vector<HomeSectionBody *> replaced;
    const HomeRevisions revisions{m_dashboardRevision, m_dataRevision};
    for (int position : m_navigation.visible) {
        const SectionConfig &section = m_sections[std::size_t(position)];
        const QString key = sectionKey(section);
        // A section is built when first selected; two sections alike share one body.
        if (!m_visitedSectionKeys.contains(key) || kept.count(key) > 0)
            continue;
        SectionScreenPlan plan = planSectionScreen(section, m_session, m_offline, revisions);
        const auto existing = m_bodies.find(key);
        HomeSectionBody *body = existing != m_bodies.end() ? existing->second : nullptr;
        // The identity decides between keeping and replacing. An equal one keeps the object and
        // only passes new arguments; a different one builds a new body and queues the old one for
        // deletion.
        if (body && body->identity() == plan.identity) {
            body->update(std::move(plan.arguments), section.module);
        } else {
            if (body)
                replaced.push_back(body);
            // Looked up before the plan is moved into the body, after which plan.screen can't be
            // relied on.
            const SectionScreenFactory *factory = m_context.routes.sectionScreen(plan.screen);
            body = new HomeSectionBody(
                section, std::move(plan), m_session, factory,
                [this](const QString &resource) { selectResource(resource); }, this);
            ++m_bodiesCreated;
        }
        kept[key] = body;
        rows.push_back({body, position == m_navigation.selected});
    }
    // Bodies whose section is no longer visible go as well. Those replaced above are not added
    // twice, because their key is already in kept.
    for (const auto &[key, body] : m_bodies) {
        if (kept.count(key) == 0)
            replaced.push_back(body);
    }
    m_bodies = std::move(kept);
    m_bodyList->setRows(std::move(rows));
    // The view lets go of them with the rows above; the objects go once it has.
    for (HomeSectionBody *body : replaced)
        body->deleteLater();
}

HomeSectionBody *HomeScreen::body(const QString &key) const
{
    const auto found = m_bodies.find(key);
    return found != m_bodies.end() ? found->second : nullptr;
}

HomeSectionBody *HomeScreen::bodyOf(const QString &title) const
{
    for (const SectionConfig &section : m_sections) {
        if (section.title == title)
            return body(sectionKey(section));
    }
    return nullptr;
}

QString HomeScreen::title() const
{
    return m_sections[std::size_t(m_navigation.selected)].title;
}

QString HomeScreen::selectedSectionKey() const
{
    return sectionKey(m_sections[std::size_t(m_navigation.selected)]);
}

bool HomeScreen::showsFinanceBack() const
{
    return m_sections[std::size_t(m_navigation.selected)].financeChild;
}

void HomeScreen::selectPosition(int position)
{
    m_selectedIndex = position;
    // Marked before rebuild(), or updateBodies() would skip the section and leave no body to show.
    m_visitedSectionKeys.insert(sectionKey(m_sections[std::size_t(position)]));
    rebuild();
}

void HomeScreen::selectSection(quint64 uid)
{
    for (int i = 0; i < int(m_sections.size()); ++i) {
        if (m_sections[std::size_t(i)].uid == uid) {
            selectPosition(i);
            return;
        }
    }
}

void HomeScreen::selectResource(const QString &key)
{
    // The first section with the key wins; an unknown key leaves the selection as it is.
    for (int i = 0; i < int(m_sections.size()); ++i) {
        if (m_sections[std::size_t(i)].key == key) {
            selectPosition(i);
            return;
        }
    }
}

void HomeScreen::openDrawer()
{
    if (m_drawerOpen)
        return;
    m_drawerOpen = true;
    Q_EMIT drawerOpenChanged();
    // Each opening raises the outbox revision, which rebuild() passes to the outbox status; a call
    // while the drawer is open has returned above and raises nothing.
    ++m_outboxRevision;
    rebuild();
}

void HomeScreen::closeDrawer()
{
    if (!m_drawerOpen)
        return;
    m_drawerOpen = false;
    Q_EMIT drawerOpenChanged();
}

void HomeScreen::selectFromDrawer(quint64 uid)
{
    closeDrawer();
    selectSection(uid);
}

QCoro::Task<> HomeScreen::loadMobileModules()
{
    QPointer<HomeScreen> self(this);
    std::optional<std::vector<StaffMobileModule>> modules;
    try {
        const StaffModulesRepository repository;
        modules = co_await repository.list(m_session);
    } catch (const std::exception &) {
        // The sections stay as they were; nothing is shown.
    }
    // The guard is tested before shown() is called on the object. A failed list goes on from here:
    // the sections stay and modulesLoaded is still sent.
    if (!self || !shown())
        co_return;
    if (modules) {
        // The key is remembered because erasing shifts positions: with ten sections, modules at 8
        // and 9 and the selection at 9, a new list without the first module puts the selected one
        // at 8. If the key is gone, position 0 is taken.
        const QString selectedKey = m_sections[std::size_t(m_selectedIndex)].key;
        std::erase_if(m_sections,
                      [](const SectionConfig &section) { return section.moduleSlug.has_value(); });
        for (const StaffMobileModule &module : *modules) {
            if (isSupportedModule(module))
                m_sections.push_back(moduleSection(module));
        }
        m_selectedIndex = 0;
        for (int i = 0; i < int(m_sections.size()); ++i) {
            if (m_sections[std::size_t(i)].key == selectedKey) {
                m_selectedIndex = i;
                break;
            }
        }
        // The section found again by key may never have been shown (its title changed, or
        // "Agenda" stands in for "Calendario"): it counts as visited, so its body is there.
        m_visitedSectionKeys.insert(sectionKey(m_sections[std::size_t(m_selectedIndex)]));
        rebuild();
    }
    Q_EMIT modulesLoaded();
}

// --- Connection

QString HomeScreen::connectionButtonTooltip() const
{
    return checkingAnnounced() ? QStringLiteral("Comprobando conexión")
                               : QStringLiteral("Reintentar conexión");
}

QString HomeScreen::connectionIcon() const
{
    return m_offline ? QStringLiteral("cloud_off") : QStringLiteral("cloud_done");
}

QColor HomeScreen::connectionColor() const
{
    return m_offline ? offlineColor : onlineColor;
}

QString HomeScreen::hostLabel() const
{
    const QString tenant = CrmApi::extractTenant(m_session.crmUrl);
    if (tenant.isEmpty())
        return m_session.crmUrl;
    return tenant + QString::fromUtf8(BuildConfig::tenantDomainSuffix);
}

QString HomeScreen::connectionText() const
{
    return m_offline ? QStringLiteral("Modo sin conexión") : QStringLiteral("Conexión actual");
}

void HomeScreen::setOffline(bool offline)
{
    if (offline == m_offline)
        return;
    m_offline = offline;
    rebuild();
}

void HomeScreen::startConnectionMonitor()
{
    if (shown())
        m_monitor->start();
}

void HomeScreen::stopConnectionMonitor()
{
    m_monitor->stop();
}

void HomeScreen::handleLifecycle(bool resumed)
{
    // Presence hears of the change even when the shell is not shown; the rest is for a shown shell
    // only.
    m_presence->handleLifecycle(resumed ? Qt::ApplicationActive : Qt::ApplicationInactive);
    if (!shown())
        return;
    if (resumed) {
        startConnectionMonitor();
        // A silent check at once, since the restarted timer would first wait a full interval.
        m_tasks->launch([&] { return recoverConnection(false); });
    } else {
        stopConnectionMonitor();
    }
}

void HomeScreen::retryConnection()
{
    m_tasks->launch([&] { return recoverConnection(true); });
}

QCoro::Task<> HomeScreen::recoverConnection(bool announce)
{
    if (leaving() || !shown())
        co_return;
    // Ends when the check has ended, or at once if one is already running; in that case an
    // announced request gets no message of its own.
    co_await m_monitor->check(announce);
}

QCoro::Task<> HomeScreen::applyCheck(MobileConnectionResult result, bool announce)
{
    QPointer<HomeScreen> self(this);
    if (!shown())
        co_return;
    const bool wasOffline = m_offline;
    if (result.status == MobileConnectionStatus::offline) {
        setOffline(true);
        if (announce)
            showConnectionMessage(
                QStringLiteral("El CRM sigue sin conexión. Puedes continuar con los datos guardados."));
        co_return;
    }
    const bool handled = result.syncedCount > 0;
    // Set directly instead of through setOffline(), so the revisions below are raised first and
    // one rebuild() carries everything.
    m_offline = false;
    // Coming back online with nothing replayed raises the outbox revision but not the data
    // revision; three replayed changes raise both. The dashboard revision goes up in either case,
    // provided the dashboard is the selected section. A shell already online with nothing replayed
    // raises none.
    if (wasOffline || handled)
        ++m_outboxRevision;
    if (handled)
        ++m_dataRevision;
    if ((wasOffline || handled) &&
        m_sections[std::size_t(m_navigation.selected)].key == QLatin1String("dashboard"))
        ++m_dashboardRevision;
    rebuild();
    m_presence->start(m_session);
    // The monitor waits for this handler, so it starts no other check while the modules load.
    if (wasOffline)
        co_await loadMobileModules();
    // The shell may have gone during the load. A silent check that finds the connection as it was
    // says nothing.
    if (self && shown() && (wasOffline || announce))
        showConnectionMessage(wasOffline
                                  ? QStringLiteral("Conexión recuperada. Se ha reintentado la sincronización.")
                                  : QStringLiteral("La conexión con el CRM está activa."));
}

void HomeScreen::showConnectionMessage(const QString &text)
{
    if (!m_context.messenger)
        return;
    m_context.messenger->hideCurrentSnackBar();
    m_context.messenger->showMessage(text);
}

// --- Back key

bool HomeScreen::handleBack()
{
    if (m_drawerOpen)
        closeDrawer();
    else
        handleRootBack();
    // The key counts as handled in every case; leaving the application is up to the second press
    // in handleRootBack().
    return true;
}

void HomeScreen::handleRootBack()
{
    if (m_navigation.home && m_navigation.selected != *m_navigation.home) {
        selectPosition(*m_navigation.home);
        showConnectionMessage(QStringLiteral("Has vuelto a Inicio."));
        return;
    }
    const QDateTime now = m_context.clock ? m_context.clock->now() : QDateTime::currentDateTime();
    // Here -1 stands for no earlier press. With a window of 2000 ms, a second press after 1999 ms
    // leaves the application, while one after 2000 ms is taken as a first press and shows the hint
    // again.
    const qint64 elapsed = m_lastBackPress ? m_lastBackPress->msecsTo(now) : -1;
    // A press that the clock puts in the future is no recent press either.
    if (!m_lastBackPress || elapsed < 0 || elapsed >= m_timing.backWindow.count()) {
        m_lastBackPress = now;
        showConnectionMessage(QStringLiteral("Pulsa atrás de nuevo para salir."));
        return;
    }
    if (m_context.leaveApplication)
        m_context.leaveApplication();
}

// --- Exits

QCoro::Task<> HomeScreen::handleSessionExpired(SessionData session)
{
    // Another session's notice (a home left behind, a sign-in elsewhere) is not this shell's to act on.
    if (!SessionExit::isSameSession(m_session, session))
        co_return;
    co_await leaveToLogin(expiredMessage());
}

void HomeScreen::logout()
{
    m_tasks->launch([&] { return leaveToLogin(); });
}

QCoro::Task<> HomeScreen::leaveToLogin(std::optional<QString> message)
{
    // An exit under way takes no second request, so an expiry notice during a logout does not
    // start another.
    if (leaving())
        co_return;
    QPointer<HomeScreen> self(this);
    const bool left = co_await m_exit->leave(std::move(message));
    if (!self)
        co_return;
    if (!left && shown())
        showConnectionMessage(QStringLiteral("No se pudo borrar la sesión local. Inténtalo de nuevo."));
}

// --- Account

QString HomeScreen::accountName() const
{
    // A blank display name falls back to the e-mail here, but to a fixed label in headerName().
    const QString name = trimmedOrEmpty(m_session.displayName);
    return name.isEmpty() ? m_session.email.trimmed() : name;
}

QString HomeScreen::headerName() const
{
    const QString name = trimmedOrEmpty(m_session.displayName);
    return name.isEmpty() ? QStringLiteral("Cuenta staff") : name;
}

QString HomeScreen::themeEntryText() const
{
    // Text and icon name the mode a tap switches to, not the current one.
    return AppAppearance::instance().dark() ? QStringLiteral("Usar modo claro")
                                            : QStringLiteral("Usar modo oscuro");
}

QString HomeScreen::themeEntryIcon() const
{
    return AppAppearance::instance().dark() ? QStringLiteral("light_mode") : QStringLiteral("dark_mode");
}

void HomeScreen::toggleTheme()
{
    AppAppearance::instance().toggle();
}
