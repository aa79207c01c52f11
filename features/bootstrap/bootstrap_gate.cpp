/*
 * Decides what the app shows at start-up and moves on to the home page once a stored session
 * holds. A run loads the active destination and its session, halts for the PIN until unlocked,
 * then refreshes the profile, replays queued mutations and replaces the page. The outcomes only
 * set state fields; refresh() derives the visible screen from them and builds its model. Runs and
 * the clearing of the session share m_running, so they do not overlap, and after an await the gate
 * checks that it still exists before touching its members.
 */
#include "bootstrap_gate.h"
#include "qml_pages/vantelia_bootstrap.h"

#include "core/models/session_profile.h"
#include "core/network/crm_api.h"
#include "core/services/app_lock_store.h"
#include "core/services/mobile_push_service.h"
#include "core/services/mutation_outbox.h"

#include <utility>

namespace {

const QString expiredSessionClearFailed =
    QStringLiteral("La sesión ha caducado, pero no se pudo limpiar el almacenamiento local.");
const QString offlineWithoutSession =
    QStringLiteral("No hay conexión y no se pudo recuperar una sesión local válida.");
const QString storedSessionRefused = QStringLiteral("La sesion guardada ya no es valida. Inicia sesion de nuevo.");
const QString unexpectedFailure = QStringLiteral(
    "No fue posible leer o validar la sesión guardada. Puedes reintentar o borrar la sesión local.");
const QString unreadablePinRecord =
    QStringLiteral("No se pudo verificar el PIN de este dispositivo. Inicia sesión de nuevo.");
const QString localSessionCleared = QStringLiteral("La sesión local se ha borrado. Inicia sesión de nuevo.");
const QString localSessionClearFailed = QStringLiteral(
    "No fue posible borrar la sesión local. Revisa el almacenamiento seguro del dispositivo.");
const QString startFailedWithoutMessage = QStringLiteral("No fue posible iniciar la aplicación.");

// Tells whether a stored session still belongs to the destination. Letter case and outer spaces of
// the URL are ignored, but any other difference, such as a trailing slash, counts as a mismatch;
// the audience must be equal exactly.
bool matchesDestination(const SessionData &session, const CrmDestination &destination)
{
    return session.crmUrl.trimmed().toLower() == destination.crmUrl.trimmed().toLower() &&
           session.audience == audienceName(destination.audience);
}

// Gives the screen callbacks a task to await when the gate is already gone.
QCoro::Task<> nothing()
{
    co_return;
}

/// What went wrong in a run, noted inside the catch so the handling can await.
struct RunFailure
{
    std::optional<CrmApiException> api;
    bool other = false;
};

} // namespace

BootstrapGate::BootstrapGate(AppContext context, QObject *parent)
    : QObject(parent), m_context(std::move(context)),
      m_destinations(m_context.preferences),
      m_sessions(m_context.secureStorage, m_context.preferences), m_tasks(new ScreenTasks(this))
{
    refresh();
}

BootstrapGate::~BootstrapGate()
{
    // Only the current model is left to delete here; refresh() has already scheduled those it
    // replaced.
    delete m_contentModel.data();
}

QUrl BootstrapGate::pageSource()
{
    return qml_pages::bootstrap::BootstrapGatePage();
}

QString BootstrapGate::failureMessage() const
{
    return m_message.value_or(startFailedWithoutMessage);
}

void BootstrapGate::start()
{
    m_tasks->launch([&] { return bootstrap(); });
}

void BootstrapGate::retry()
{
    m_tasks->launch([&] { return bootstrap(); });
}

void BootstrapGate::clearLocalSessionTapped()
{
    m_tasks->launch([&] { return clearLocalSession(); });
}

QCoro::Task<> BootstrapGate::bootstrap()
{
    // A second confirmation or tap while a run is in flight must not start another one.
    if (m_running)
        co_return;
    m_running = true;
    QPointer<BootstrapGate> self(this);
    // The run may end by replacing this page, so the gate can be gone when it returns.
    co_await run();
    if (!self)
        co_return;
    m_running = false;
    Q_EMIT runFinished();
}

QCoro::Task<> BootstrapGate::run()
{
    QPointer<BootstrapGate> self(this);
    // Until a destination is loaded again there is no id, and clearing the local session does
    // nothing.
    m_destinationId.reset();
    m_pendingSession.reset();
    setLoading();

    std::optional<SessionData> loaded;
    RunFailure failure;
    try {
        const std::optional<CrmDestination> destination = co_await m_destinations.loadActive();
        if (!self)
            co_return;
        if (!destination) {
            showLogin();
            co_return;
        }
        m_destinationId = destination->id;

        loaded = co_await m_sessions.load(destination->id);
        if (!self)
            co_return;
        if (!loaded) {
            showLogin();
            co_return;
        }
        if (!matchesDestination(*loaded, *destination)) {
            auto clearing = m_sessions.clear(destination->id);
            co_await std::move(clearing);
            if (self)
                showLogin();
            co_return;
        }

        // A run that is not yet unlocked ends here on a PIN screen. The unlock callback sets
        // m_unlocked and starts a fresh run, which loads the session again and passes this point.
        if (!m_unlocked) {
            m_pendingSession = loaded;
            AppLockStore locks(m_context.secureStorage, m_context.clock, m_context.appLock);
            const PinRecordState state = co_await locks.recordState(destination->id);
            if (!self)
                co_return;
            if (state == PinRecordState::unreadable) {
                // A PIN record nobody can check must not be replaced by a new PIN while the
                // session it guards is still stored: the session goes and the user signs in.
                m_pendingSession.reset();
                co_await m_sessions.clear(destination->id);
                if (self)
                    showLogin(unreadablePinRecord);
                co_return;
            }
            // A missing record leads to PIN set-up, any other readable state to PIN entry;
            // refresh() chooses by this flag while a session is pending.
            m_needsPinSetup = state == PinRecordState::missing;
            m_loading = false;
            refresh();
            co_return;
        }

        const Json profile = co_await CrmApi::me(*loaded);
        if (!self)
            co_return;
        const Json *data = json::member(profile, "data");
        // A reply without "data" merges an empty value instead of failing the run.
        const SessionData merged = mergeProfile(*loaded, data ? *data : Json(), ProfileMerge::resume);

        co_await m_sessions.save(merged);
        if (!self)
            co_return;

        try {
            MutationOutbox outbox(m_context.secureStorage, m_context.clock);
            co_await outbox.sync(merged);
        } catch (...) {
            // A failed replay never stops start-up; the entries stay queued.
        }
        if (!self)
            co_return;

        // Not awaited, so the home page does not wait for push registration.
        static_cast<void>(MobilePushService::instance().enableForSession(merged));
        m_context.navigator->replace(m_context.routes.homeFor(merged, false));
        co_return;
    } catch (const CrmApiException &error) {
        failure.api = error;
    } catch (...) {
        failure.other = true;
    }
    if (!self)
        co_return;

    if (failure.api) {
        const CrmApiException &error = *failure.api;
        // A refused session is removed from storage before the login appears. If the removal
        // fails, the failure screen is shown instead, as the refused session may still be stored.
        if (error.kind() == CrmApiErrorKind::unauthorized && m_destinationId) {
            bool cleared = true;
            try {
                co_await m_sessions.clear(*m_destinationId);
            } catch (...) {
                cleared = false;
            }
            if (!self)
                co_return;
            if (!cleared) {
                m_pendingSession.reset();
                showFailure(expiredSessionClearFailed);
                co_return;
            }
        }
        if (error.isTransient()) {
            // Being offline is only fatal when the failure came before a session was loaded.
            if (!loaded) {
                showFailure(offlineWithoutSession);
                co_return;
            }
            // The home opens with the session as it was stored; nothing is saved.
            m_context.navigator->replace(m_context.routes.homeFor(*loaded, true));
            co_return;
        }
        m_pendingSession.reset();
        showLogin(error.kind() == CrmApiErrorKind::unauthorized ? storedSessionRefused : error.message());
        co_return;
    }
    showFailure(unexpectedFailure);
}

QCoro::Task<> BootstrapGate::unlockAndResume()
{
    // Set before the new run starts, or that run would stop at the PIN screen again. It is not
    // reset in this code, so a later retry skips the PIN too.
    m_unlocked = true;
    m_pendingSession.reset();
    auto resuming = bootstrap();
    co_await std::move(resuming);
}

QCoro::Task<> BootstrapGate::configurePinAndResume(QString pin)
{
    // Without a destination there is nothing to tie the PIN to.
    if (!m_destinationId)
        co_return;
    QPointer<BootstrapGate> self(this);
    AppLockStore locks(m_context.secureStorage, m_context.clock, m_context.appLock);
    // A failure reaches the set-up screen, which stays.
    co_await locks.configure(*m_destinationId, std::move(pin));
    if (!self)
        co_return;
    m_needsPinSetup = false;
    co_await unlockAndResume();
}

QCoro::Task<> BootstrapGate::clearLocalSession()
{
    if (!m_destinationId || m_running)
        co_return;
    m_running = true;
    QPointer<BootstrapGate> self(this);
    const QString destinationId = *m_destinationId;
    // Dropped before the refresh because a pending session outranks the spinner and would keep the
    // PIN screen up.
    m_pendingSession.reset();
    m_loading = true;
    refresh();
    bool cleared = true;
    try {
        co_await m_sessions.clear(destinationId);
    } catch (...) {
        cleared = false;
    }
    if (!self)
        co_return;
    m_running = false;
    if (cleared)
        showLogin(localSessionCleared);
    else
        showFailure(localSessionClearFailed);
    Q_EMIT runFinished();
}

void BootstrapGate::setLoading()
{
    m_loading = true;
    m_failed = false;
    m_message.reset();
    refresh();
}

void BootstrapGate::showLogin(std::optional<QString> message)
{
    m_loading = false;
    m_failed = false;
    m_message = std::move(message);
    // Makes refresh() build a new login even when one is showing: going from 3 to 4 no longer
    // matches the stored revision 3, so the new message reaches a fresh model.
    ++m_loginRevision;
    refresh();
}

void BootstrapGate::showFailure(QString message)
{
    m_loading = false;
    m_failed = true;
    m_message = std::move(message);
    refresh();
}

void BootstrapGate::refresh()
{
    Content content = Content::Login;
    // The order is the priority: a pending session beats loading, loading beats a failure, and the
    // login is what remains.
    if (m_pendingSession)
        content = m_needsPinSetup ? Content::Setup : Content::Unlock;
    else if (m_loading)
        content = Content::Spinner;
    else if (m_failed)
        content = Content::Failure;

    const int revision = content == Content::Login ? m_loginRevision : 0;
    // The same screen is kept while its model lives. Spinner and failure have neither model nor
    // source, so they pass too; a screen with a source whose model has died is built again.
    if (content == m_content && revision == m_contentRevision && (m_contentModel || !m_contentSource.isValid())) {
        Q_EMIT contentChanged(); // the failure text or its clear action may have changed
        return;
    }

    QObject *old = m_contentModel.data();
    NavigatorPage page;
    const QPointer<BootstrapGate> self(this);
    const AppRoutes &routes = m_context.routes;
    // A route that is not set leaves the page empty, just as for the spinner and the failure. The
    // callbacks hold a guarded pointer, so one called after the gate is gone does nothing.
    switch (content) {
    case Content::Unlock:
        if (routes.pinEntry)
            page = routes.pinEntry(
                m_pendingSession->destinationId,
                [self]() -> QCoro::Task<> { return self ? self->unlockAndResume() : nothing(); }, this);
        break;
    case Content::Setup:
        if (routes.pinSetup)
            page = routes.pinSetup(
                [self](QString pin) -> QCoro::Task<> {
                    return self ? self->configurePinAndResume(std::move(pin)) : nothing();
                },
                this);
        break;
    case Content::Login:
        if (routes.loginContent)
            page = routes.loginContent(m_message, this);
        break;
    case Content::Spinner:
    case Content::Failure:
        break;
    }
    QObject *model = page.model;
    const QUrl source = page.source;
    // All four fields change before the signal, so a listener never sees the new content kind
    // paired with the old model or source.
    m_content = content;
    m_contentRevision = revision;
    m_contentModel = model;
    m_contentSource = source;
    Q_EMIT contentChanged();
    // The old screen may still be running the callback that led here: let it unwind first.
    if (old)
        old->deleteLater();
}
