#pragma once

#include <QUrl>

#include <functional>
#include <memory>

/// Where the desktop's callback addresses reach the running app: a later start of the app hands
/// its `vantelia:` address over, and the one browser sign-in that waits takes it. An address that
/// arrives while none waits is dropped.
class WebAuthCallbackInbox
{
public:
    using Receiver = std::function<void(const QUrl &callback)>;

    /// Hands the address to the waiting sign-in; false when none waits.
    bool deliver(const QUrl &callback);
    /// Makes `receiver` the waiting sign-in, in place of any earlier one; the ticket ends it.
    [[nodiscard]] quint64 wait(Receiver receiver);
    /// Ends the wait of `ticket`; a newer wait stays.
    void stopWaiting(quint64 ticket);
    [[nodiscard]] bool isWaiting() const { return static_cast<bool>(m_receiver); }

    /// The inbox of this process, which the app's entry feeds with the addresses of later starts.
    [[nodiscard]] static std::shared_ptr<WebAuthCallbackInbox> forProcess();

private:
    Receiver m_receiver;
    quint64 m_ticket = 0;
};
