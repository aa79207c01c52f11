/*
 * Backs the portal home: the constructor starts a load of the summary, whose answer or failure is
 * kept in `m_summary`, and the card figures are read from there as text. Page taps are launched as
 * coroutines on `m_tasks`, while a pull runs the same `reload`. Expiry and sign-out both pass
 * through `leave`, which hands the work to `m_exit` and reports a failure only while the home is
 * still there.
 */
#include "portal_home_screen.h"
#include "qml_pages/vantelia_portal.h"

#include "core/network/crm_api.h"

namespace {

// The server's session ends with sign-out; nobody waits for it and a failure changes nothing.
QCoro::Task<> revokeRemoteSession(SessionData session)
{
    try {
        co_await CrmApi::requestJson(std::move(session), QStringLiteral("POST"),
                                     QStringLiteral("/portal/auth/logout"));
    } catch (...) {
    }
}

} // namespace

PortalHomeScreen::PortalHomeScreen(AppContext context, SessionData session, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_tasks(new ScreenTasks(this)),
      m_exit(new SessionExit(
          m_context, m_session,
          [self = QPointer<PortalHomeScreen>(this)]() -> QCoro::Task<> {
              // `self` is tested when the callback runs, so a call that comes after the home was
              // destroyed does nothing.
              if (self)
                  co_await self->leave(expiredClearFailureText(), expiredMessage());
          },
          this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    refresh();
}

PortalHomeScreen::~PortalHomeScreen() = default;

QUrl PortalHomeScreen::pageSource()
{
    return qml_pages::portal::PortalHomePage();
}

QString PortalHomeScreen::greeting() const
{
    return QStringLiteral("Hola, ") + m_session.displayName.value_or(m_session.email);
}

// An empty `group` means that `key` sits at the top level of the summary. If the answer has no
// "tickets" object, both ticket cards show "0" while "upcoming_meetings" is still read.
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
    // The ticket ties the answer to this load, so that settling can tell it from a newer one.
    const auto ticket = m_summary.begin();
    Q_EMIT summaryChanged();
    std::optional<Json> summary;
    QString failure;
    try {
        summary = co_await m_repository.summary(m_session);
    } catch (const CrmApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = loadFailureText();
    }
    // The home may have been destroyed during the wait, so this test must come before `m_summary`
    // or the signal is touched.
    if (!self)
        co_return;
    // `summary` is empty exactly when one of the handlers ran, and then `failure` holds the text
    // to keep.
    const bool settled =
        summary ? m_summary.finish(ticket, std::move(*summary)) : m_summary.fail(ticket, failure);
    if (settled)
        Q_EMIT summaryChanged();
}

QCoro::Task<> PortalHomeScreen::handleSessionExpired(SessionData session)
{
    // A late refusal of an older session (its logout call, say) must not end the one signed in now.
    if (!SessionExit::isSameSession(m_session, session) || m_exit->leaving())
        co_return;
    co_await leave(expiredClearFailureText(), expiredMessage());
}

QCoro::Task<> PortalHomeScreen::logout()
{
    if (m_exit->leaving())
        co_return;
    // Copied before the wait: leaving may destroy the home and `m_session` with it, while this
    // local lives on in the coroutine.
    const SessionData session = m_session;
    // The server is told only after the local exit succeeded, so a failed sign-out leaves the
    // remote session usable for another try. Dropping a QCoro task does not cancel it.
    if (co_await leave(logoutClearFailureText(), std::nullopt))
        static_cast<void>(revokeRemoteSession(session));
}

QCoro::Task<bool> PortalHomeScreen::leave(QString clearFailureText, std::optional<QString> loginMessage)
{
    const QPointer<PortalHomeScreen> self(this);
    const bool left = co_await m_exit->leave(std::move(loginMessage));
    // `self` comes first because `m_exit` belongs to the home. No failure is shown while an exit
    // is still under way.
    if (self && !left && !m_exit->leaving())
        showFailure(clearFailureText);
    co_return left;
}

void PortalHomeScreen::showFailure(const QString &text)
{
    AppMessenger *messenger =
        m_context.messenger ? m_context.messenger : appMessengerKey().currentMessenger();
    if (messenger)
        messenger->showMessage(text, defaultSnackBarDuration);
}

void PortalHomeScreen::open(const AppRoutes::SessionRoute &route)
{
    // An empty route is also what makes the matching `canOpen…` property false.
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
    m_tasks->launch([&] { return reload(); });
}

void PortalHomeScreen::signOut()
{
    // A second tap during an exit ends at the `leaving()` test in `logout`.
    m_tasks->launch([&] { return logout(); });
}
