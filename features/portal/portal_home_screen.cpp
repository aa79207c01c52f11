#include "portal_home_screen.h"

#include "core/network/crm_api.h"
#include "core/network/session_recovery_coordinator.h"

namespace {

// The server's session ends with sign-out; nobody waits for it and a failure changes nothing.
QCoro::Task<> revokeRemoteSession(SessionData session)
{
    try {
        auto request = CrmApi::requestJson(std::move(session), QStringLiteral("POST"),
                                           QStringLiteral("/portal/auth/logout"));
        co_await std::move(request);
    } catch (...) {
    }
}

// Clears the stored session and the PIN record of a destination; false when the storage failed.
// The store is a copy, so the clear may outlive the screen that started it.
QCoro::Task<bool> clearStoredSession(SessionStore store, QString destinationId)
{
    bool cleared = true;
    try {
        auto clearing = store.clear(std::move(destinationId));
        co_await std::move(clearing);
    } catch (...) {
        cleared = false;
    }
    co_return cleared;
}

// Taps start work nobody awaits: nothing may escape from it.
QCoro::Task<> runTapped(QCoro::Task<> work)
{
    try {
        co_await std::move(work);
    } catch (...) {
    }
}

} // namespace

PortalHomeScreen::PortalHomeScreen(AppContext context, SessionData session, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_sessionStore(m_context.secureStorage, m_context.preferences),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    const QPointer<PortalHomeScreen> self(this);
    SessionRecoveryCoordinator::registerOwner(
        this, [self](SessionData expired) { return expire(self, std::move(expired)); });
    refresh();
}

PortalHomeScreen::~PortalHomeScreen()
{
    SessionRecoveryCoordinator::release(this);
}

QUrl PortalHomeScreen::pageSource()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantelia/Portal/PortalHomePage.qml"));
}

void PortalHomeScreen::setRoutes(PortalRoutes routes)
{
    m_routes = std::move(routes);
    Q_EMIT routesChanged();
}

QString PortalHomeScreen::greeting() const
{
    return QStringLiteral("Hola, ") + m_session.displayName.value_or(m_session.email);
}

QString PortalHomeScreen::figure(std::string_view group, std::string_view key) const
{
    if (!m_summary.value())
        return QStringLiteral("0");
    const Json *holder = &*m_summary.value();
    if (!group.empty())
        holder = json::member(*holder, group);
    // A group that is no object counts as an empty one.
    if (!holder || !holder->is_object())
        return QStringLiteral("0");
    return json::optionalTextOf(*holder, key).value_or(QStringLiteral("0"));
}

QString PortalHomeScreen::openTickets() const
{
    return figure("tickets", "open");
}

QString PortalHomeScreen::answeredTickets() const
{
    return figure("tickets", "answered_staff");
}

QString PortalHomeScreen::upcomingMeetings() const
{
    return figure({}, "upcoming_meetings");
}

QCoro::Task<> PortalHomeScreen::reload()
{
    const QPointer<PortalHomeScreen> self(this);
    const auto ticket = m_summary.begin();
    Q_EMIT summaryChanged();
    std::optional<Json> summary;
    QString failure;
    try {
        auto load = m_repository.summary(m_session);
        summary = co_await std::move(load);
    } catch (const CrmApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = loadFailureText();
    }
    if (!self)
        co_return;
    const bool settled =
        summary ? m_summary.finish(ticket, std::move(*summary)) : m_summary.fail(ticket, failure);
    if (settled)
        Q_EMIT summaryChanged();
}

bool PortalHomeScreen::isCurrentSession(const SessionData &session) const
{
    return session.destinationId == m_session.destinationId && session.accessToken == m_session.accessToken;
}

QCoro::Task<> PortalHomeScreen::expire(QPointer<PortalHomeScreen> screen, SessionData session)
{
    if (!screen)
        co_return;
    auto handling = screen->handleSessionExpired(std::move(session));
    co_await std::move(handling);
}

QCoro::Task<> PortalHomeScreen::handleSessionExpired(SessionData session)
{
    // A late refusal of an older session (its logout call, say) must not end the one signed in now.
    if (!isCurrentSession(session) || m_leaving)
        co_return;
    auto leaving = leave(session.destinationId, expiredClearFailureText(), expiredMessage());
    co_await std::move(leaving);
}

QCoro::Task<> PortalHomeScreen::logout()
{
    if (m_leaving)
        co_return;
    const SessionData session = m_session;
    auto leaving = leave(session.destinationId, logoutClearFailureText(), std::nullopt);
    if (co_await std::move(leaving))
        static_cast<void>(revokeRemoteSession(session));
}

QCoro::Task<bool> PortalHomeScreen::leave(QString destinationId, QString clearFailureText,
                                          std::optional<QString> loginMessage)
{
    m_leaving = true;
    const QPointer<PortalHomeScreen> self(this);
    auto clearing = clearStoredSession(m_sessionStore, std::move(destinationId));
    const bool cleared = co_await std::move(clearing);
    if (!self)
        co_return false;
    if (!cleared) {
        m_leaving = false;
        showFailure(clearFailureText);
        co_return false;
    }
    if (!m_context.navigator || !m_context.routes.login)
        co_return false;
    m_context.navigator->replaceAll(m_context.routes.login(std::move(loginMessage)));
    co_return true;
}

void PortalHomeScreen::showFailure(const QString &text)
{
    AppMessenger *messenger =
        m_context.messenger ? m_context.messenger : appMessengerKey().currentMessenger();
    if (messenger)
        messenger->showMessage(text, defaultSnackBarDuration);
}

void PortalHomeScreen::open(const PortalRoutes::Route &route)
{
    if (!route || !m_context.navigator)
        return;
    try {
        m_context.navigator->open(route(m_session));
    } catch (const std::exception &) {
        // A screen that cannot be built leaves the home as it is.
    }
}

void PortalHomeScreen::refresh()
{
    static_cast<void>(runTapped(reload()));
}

void PortalHomeScreen::signOut()
{
    static_cast<void>(runTapped(logout()));
}
