#pragma once

#include "core/models/session_data.h"
#include "core/presentation/app_context.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

/// The way out of a signed-in home to the sign-in screen, shared by the staff shell and the
/// portal home: clear the stored session, switch push off, remove the files the session handed
/// to other applications, and put the sign-in screen with its
/// message in place of the whole stack. While it lives it takes the session recovery's notices
/// for its session; a refusal of another session (a home left behind, a late answer to an older
/// sign-in) is ignored.
class SessionExit : public QObject
{
    Q_OBJECT

public:
    /// What the home does when its own session was refused.
    using ExpiredHandler = std::function<QCoro::Task<>()>;

    SessionExit(AppContext context, SessionData session, ExpiredHandler onExpired, QObject *parent = nullptr);
    ~SessionExit() override;

    /// Leaves, unless an exit already runs. False when the home stays: the stored session could
    /// not be cleared (a later exit may try again), or an exit runs, or the exit was released.
    [[nodiscard]] QCoro::Task<bool> leave(std::optional<QString> loginMessage);
    [[nodiscard]] bool leaving() const { return m_leaving; }
    /// The home closes: no further notices and no further exits.
    void release();

    /// Whether `refused` is the session `own` (same destination and token).
    [[nodiscard]] static bool isSameSession(const SessionData &own, const SessionData &refused);

Q_SIGNALS:
    /// The stored session is gone and the sign-in screen is about to replace the stack: the home
    /// stops its own work now.
    void aboutToLeave();

private:
    AppContext m_context;
    SessionData m_session;
    ExpiredHandler m_onExpired;
    bool m_leaving = false;
    bool m_released = false;
};
