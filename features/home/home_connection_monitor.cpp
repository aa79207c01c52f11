/*
 * Runs connection checks one at a time, from a timer or on request: the service recovers the
 * session, and its result goes to the shell's handler. m_checking covers the whole run, handler
 * included, so a tick that comes meanwhile is dropped. Errors become text only for an announced
 * check.
 */
#include "home_connection_monitor.h"

#include "core/network/crm_api.h"
#include "core/network/crm_api_exception.h"
#include "core/services/mutation_outbox.h"

#include <optional>

namespace {

// Free, with its values as parameters: the check that calls it may outlive the monitor, and a
// session signed out while its profile was asked has nothing left to replay.
QCoro::Task<int> replayOutbox(QPointer<QObject> owner, std::shared_ptr<SecureStorage> storage,
                              std::shared_ptr<Clock> clock, SessionData session)
{
    if (!owner)
        co_return 0;
    const MutationOutbox outbox(std::move(storage), std::move(clock));
    co_return co_await outbox.sync(std::move(session));
}

} // namespace

HomeConnectionMonitor::HomeConnectionMonitor(const AppContext &context, SessionData session,
                                             std::chrono::milliseconds interval, ScreenTasks *tasks,
                                             ResultHandler onResult, LeavingTest leaving, QObject *parent)
    : QObject(parent),
      m_service(CrmApi::me,
                [owner = QPointer<QObject>(this), storage = context.secureStorage,
                 clock = context.clock](SessionData s) { return replayOutbox(owner, storage, clock, std::move(s)); }),
      m_session(std::move(session)), m_interval(interval), m_tasks(tasks), m_onResult(std::move(onResult)),
      m_leaving(std::move(leaving))
{
}

void HomeConnectionMonitor::start()
{
    // A second start keeps the running timer, so its countdown is not reset.
    if (m_timer)
        return;
    m_timer = new QTimer(this);
    m_timer->setInterval(m_interval);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_tasks)
            m_tasks->launch([&] { return check(false); });
    });
    m_timer->start();
}

void HomeConnectionMonitor::stop()
{
    // Deleting also ends the timeout connection, and null lets start() build a new timer. A second
    // stop deletes null, which does nothing.
    delete m_timer;
    m_timer = nullptr;
}

QCoro::Task<> HomeConnectionMonitor::check(bool announce)
{
    if (m_checking || (m_leaving && m_leaving()))
        co_return;
    const QPointer<HomeConnectionMonitor> self(this);
    m_checking = true;
    m_checkingAnnounced = announce;
    Q_EMIT checkingChanged();
    std::optional<QString> failureText;
    try {
        auto recovering = m_service.recover(m_session);
        const MobileConnectionResult result = co_await std::move(recovering);
        // Awaited inside the try, so m_checking stays set until the handler is done, and an error
        // it throws is treated like a failed check.
        if (self && m_onResult) {
            co_await m_onResult(result, announce);
        }
    } catch (const CrmApiException &e) {
        // An unauthorized answer has already reached the expiry handler through the client.
        if (announce && e.kind() != CrmApiErrorKind::unauthorized)
            failureText = e.message();
    } catch (const std::exception &) {
        if (announce)
            failureText = QStringLiteral("No fue posible comprobar la conexión. Inténtalo de nuevo.");
    }
    // The monitor may have been freed during either wait, and everything below touches its
    // members.
    if (!self)
        co_return;
    // The flags are cleared before the signals, so a listener to failed or checkFinished can
    // already start another check.
    m_checking = false;
    m_checkingAnnounced = false;
    Q_EMIT checkingChanged();
    if (failureText)
        Q_EMIT failed(*failureText);
    Q_EMIT checkFinished();
}
