#pragma once

#include "core/models/session_data.h"
#include "core/presentation/app_context.h"
#include "core/presentation/screen_tasks.h"
#include "core/services/mobile_connection_service.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

/// The home shell's connection check: one at a time, every `interval` while monitoring, or when
/// asked. A check asks for the profile and, online, replays the outbox; what that means for the
/// shell (offline mode, revisions, messages) is the shell's `onResult`, which the check waits for.
class HomeConnectionMonitor : public QObject
{
    Q_OBJECT

public:
    using ResultHandler = std::function<QCoro::Task<>(MobileConnectionResult result, bool announce)>;
    /// True while the shell leaves to the sign-in screen: no check starts then.
    using LeavingTest = std::function<bool()>;

    HomeConnectionMonitor(const AppContext &context, SessionData session, std::chrono::milliseconds interval,
                          ScreenTasks *tasks, ResultHandler onResult, LeavingTest leaving,
                          QObject *parent = nullptr);

    /// The periodic check runs (again).
    void start();
    /// The periodic check stops (background, leaving); a check in flight runs on.
    void stop();
    [[nodiscard]] bool monitoring() const { return m_timer != nullptr; }
    [[nodiscard]] bool checking() const { return m_checking; }
    /// A check the user asked for runs: the retry buttons spin.
    [[nodiscard]] bool checkingAnnounced() const { return m_checkingAnnounced; }

    /// One check, unless one runs or the shell is leaving. An announced check reports a failure
    /// through `failed`; an unannounced one stays silent. A check whose monitor is freed while it
    /// waits changes nothing and replays nothing. Never fails.
    QCoro::Task<> check(bool announce);

Q_SIGNALS:
    void checkingChanged();
    /// A check has ended, whatever its outcome.
    void checkFinished();
    /// An announced check failed with this text.
    void failed(const QString &text);

private:
    MobileConnectionService m_service;
    SessionData m_session;
    std::chrono::milliseconds m_interval;
    QPointer<ScreenTasks> m_tasks;
    ResultHandler m_onResult;
    LeavingTest m_leaving;
    QTimer *m_timer = nullptr;
    bool m_checking = false;
    bool m_checkingAnnounced = false;
};
