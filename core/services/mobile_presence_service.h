#pragma once

#include "core/models/session_data.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

/// Tells the server every minute that a staff user has the app in the foreground. One instance
/// per staff home shell; at most one beat in flight.
class MobilePresenceService : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultInterval{60000};

    explicit MobilePresenceService(std::chrono::milliseconds interval = defaultInterval, QObject *parent = nullptr);
    ~MobilePresenceService() override;

    /// Starts (or restarts) the period for a staff session and beats at once, unless the app is
    /// in the background, where the period waits for the resume; other sessions are ignored.
    void start(const SessionData &session);
    /// Resumed beats at once and lets ticks beat; any other state pauses them. Kept without a
    /// session too, for the next start.
    void handleLifecycle(Qt::ApplicationState state);
    /// Stops for good.
    void dispose();

    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] bool isSending() const { return m_sending; }
    [[nodiscard]] bool isRunning() const { return m_timer != nullptr; }

private:
    void sendHeartbeat();

    QTimer *m_timer = nullptr;
    std::optional<SessionData> m_session;
    bool m_active = false;
    bool m_foreground = true; ///< the app's state as last told, whatever the session
    bool m_sending = false;
    std::chrono::milliseconds m_interval;
};
