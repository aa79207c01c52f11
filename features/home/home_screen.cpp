#include "home_screen.h"

#include "build_config.h"
#include "core/network/crm_api.h"
#include "core/network/crm_api_exception.h"
#include "core/network/session_recovery_coordinator.h"
#include "core/presentation/app_appearance.h"
#include "core/services/mobile_push_service.h"
#include "core/services/mutation_outbox.h"
#include "core/services/session_store.h"
#include "core/services/staff_modules_repository.h"
#include "core/widgets/mutation_outbox_status.h"

#include <QPointer>

namespace {

const QColor onlineColor(0x4C, 0xA8, 0x78);
const QColor offlineColor(0xC5, 0x8B, 0x27);

// The tap handlers' tasks end here, so that nothing they throw goes unseen.
QCoro::Task<> settle(QCoro::Task<> action)
{
    try {
        co_await std::move(action);
    } catch (const std::exception &) {
        // Every step reports its own failures; what is left is not the user's to see.
    }
}

QCoro::Task<> expire(QPointer<HomeScreen> shell, SessionData session)
{
    if (shell)
        co_await shell->handleSessionExpired(std::move(session));
}

QCoro::Task<int> replayOutbox(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Clock> clock,
                              SessionData session)
{
    const MutationOutbox outbox(std::move(storage), std::move(clock));
    auto task = outbox.sync(std::move(session));
    co_return co_await std::move(task);
}

QString trimmedOrEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

} // namespace

HomeScreen::HomeScreen(AppContext context, SessionData session, bool startedOffline, HomeScreenTiming timing,
                       QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_timing(timing),
      m_connectionService(CrmApi::me,
                          [storage = m_context.secureStorage, clock = m_context.clock](SessionData s) {
                              return replayOutbox(storage, clock, std::move(s));
                          }),
      m_presence(new MobilePresenceService(timing.presenceInterval, this)),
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
    connect(m_outboxStatus, &MutationOutboxStatusModel::discarded, this, [this] {
        ++m_outboxRevision;
        ++m_dataRevision;
        rebuild();
    });
    connect(&AppAppearance::instance(), &AppAppearance::changed, this, &HomeScreen::themeChanged);

    m_visitedSectionKeys.insert(sectionKey(m_sections.front()));
    rebuild();

    SessionRecoveryCoordinator::registerOwner(this, [self = QPointer<HomeScreen>(this)](SessionData expired) {
        return expire(self, std::move(expired));
    });
    if (m_context.lifecycle)
        connect(m_context.lifecycle, &AppLifecycle::resumedChanged, this, &HomeScreen::handleLifecycle);
    startConnectionMonitor();
    if (!m_offline) {
        m_presence->start(m_session);
        static_cast<void>(settle(loadMobileModules()));
    }
}

HomeScreen::~HomeScreen()
{
    close();
}

QUrl HomeScreen::pageSource()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantelia/Home/HomePage.qml"));
}

void HomeScreen::close()
{
    m_closed = true;
    stopConnectionMonitor();
    m_presence->dispose();
    SessionRecoveryCoordinator::release(this);
}

// --- Navigation

void HomeScreen::rebuild()
{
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
    m_homeTile->setRows(m_navigation.home ? rowsOf({*m_navigation.home})
                                          : std::vector<HomeSectionListModel::Row>{});
    m_drawer->setRows(rowsOf(m_navigation.drawer));
    m_quick->setRows(rowsOf(m_navigation.quick));
    m_outboxStatus->setOnline(!m_offline);
    m_outboxStatus->setRevision(m_outboxRevision);
    updateBodies();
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
        if (body && body->identity() == plan.identity) {
            body->setArguments(std::move(plan.arguments));
        } else {
            if (body)
                replaced.push_back(body);
            const bool selects = plan.selectsSections;
            body = new HomeSectionBody(section, std::move(plan), this);
            if (selects)
                body->setSectionSwitch([this](const QString &resource) { selectResource(resource); });
            ++m_bodiesCreated;
        }
        kept[key] = body;
        rows.push_back({body, position == m_navigation.selected});
    }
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
        auto task = repository.list(m_session);
        modules = co_await std::move(task);
    } catch (const std::exception &) {
        // The sections stay as they were; nothing is shown.
    }
    if (!self || !shown())
        co_return;
    if (modules) {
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
    return m_checkingAnnounced ? QStringLiteral("Comprobando conexión")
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
    if (m_connectionTimer || !shown())
        return;
    m_connectionTimer = new QTimer(this);
    m_connectionTimer->setInterval(m_timing.checkInterval);
    connect(m_connectionTimer, &QTimer::timeout, this,
            [this] { static_cast<void>(settle(recoverConnection(false))); });
    m_connectionTimer->start();
}

void HomeScreen::stopConnectionMonitor()
{
    delete m_connectionTimer;
    m_connectionTimer = nullptr;
}

void HomeScreen::handleLifecycle(bool resumed)
{
    m_presence->handleLifecycle(resumed ? Qt::ApplicationActive : Qt::ApplicationInactive);
    if (!shown())
        return;
    if (resumed) {
        startConnectionMonitor();
        static_cast<void>(settle(recoverConnection(false)));
    } else {
        stopConnectionMonitor();
    }
}

void HomeScreen::retryConnection()
{
    static_cast<void>(settle(recoverConnection(true)));
}

QCoro::Task<> HomeScreen::recoverConnection(bool announce)
{
    if (m_checking || m_leaving)
        co_return;
    QPointer<HomeScreen> self(this);
    m_checking = true;
    if (announce && shown()) {
        m_checkingAnnounced = true;
        Q_EMIT connectionChanged();
    }
    co_await runCheck(announce);
    if (!self)
        co_return;
    m_checking = false;
    if (announce && shown()) {
        m_checkingAnnounced = false;
        Q_EMIT connectionChanged();
    }
    Q_EMIT checkFinished();
}

QCoro::Task<> HomeScreen::runCheck(bool announce)
{
    QPointer<HomeScreen> self(this);
    const bool wasOffline = m_offline;
    std::optional<QString> failureText;
    try {
        auto recovering = m_connectionService.recover(m_session);
        const MobileConnectionResult result = co_await std::move(recovering);
        if (!self || !shown())
            co_return;
        if (result.status == MobileConnectionStatus::offline) {
            setOffline(true);
            if (announce)
                showConnectionMessage(
                    QStringLiteral("El CRM sigue sin conexión. Puedes continuar con los datos guardados."));
            co_return;
        }
        const bool handled = result.syncedCount > 0;
        m_offline = false;
        if (wasOffline || handled)
            ++m_outboxRevision;
        if (handled)
            ++m_dataRevision;
        if ((wasOffline || handled) &&
            m_sections[std::size_t(m_navigation.selected)].key == QLatin1String("dashboard"))
            ++m_dashboardRevision;
        rebuild();
        m_presence->start(m_session);
        if (wasOffline) {
            auto loading = loadMobileModules();
            co_await std::move(loading);
        }
        if (self && shown() && (wasOffline || announce))
            showConnectionMessage(
                wasOffline ? QStringLiteral("Conexión recuperada. Se ha reintentado la sincronización.")
                           : QStringLiteral("La conexión con el CRM está activa."));
    } catch (const CrmApiException &e) {
        // An unauthorized answer has already reached the expiry handler through the client.
        if (announce && e.kind() != CrmApiErrorKind::unauthorized)
            failureText = e.message();
    } catch (const std::exception &) {
        if (announce)
            failureText = QStringLiteral("No fue posible comprobar la conexión. Inténtalo de nuevo.");
    }
    if (self && shown() && failureText)
        showConnectionMessage(*failureText);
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
    if (session.destinationId != m_session.destinationId || session.accessToken != m_session.accessToken)
        co_return;
    co_await leaveToLogin(std::move(session), expiredMessage());
}

void HomeScreen::logout()
{
    static_cast<void>(settle(leaveToLogin(m_session)));
}

QCoro::Task<> HomeScreen::leaveToLogin(SessionData session, std::optional<QString> message)
{
    if (m_leaving)
        co_return;
    m_leaving = true;
    QPointer<HomeScreen> self(this);
    {
        auto disabling = MobilePushService::instance().disableForSession();
        co_await std::move(disabling);
    }
    bool cleared = false;
    try {
        const SessionStore store(m_context.secureStorage, m_context.preferences);
        auto clearing = store.clear(session.destinationId);
        co_await std::move(clearing);
        cleared = true;
    } catch (const std::exception &) {
        // Told below; the shell stays and the next exit tries again.
    }
    if (!self)
        co_return;
    if (!cleared) {
        m_leaving = false;
        if (shown())
            showConnectionMessage(QStringLiteral("No se pudo borrar la sesión local. Inténtalo de nuevo."));
        Q_EMIT leaveFinished();
        co_return;
    }
    if (!shown())
        co_return;
    close();
    Q_EMIT leaveFinished();
    if (m_context.navigator && m_context.routes.login)
        m_context.navigator->replaceAll(m_context.routes.login(std::move(message)));
}

// --- Account

QString HomeScreen::accountName() const
{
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
