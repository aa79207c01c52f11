/*
 * Keeps one receiver and a ticket counter: a delivery leaves the receiver in place until its wait
 * is stopped or replaced.
 */
#include "web_auth_callback_inbox.h"

bool WebAuthCallbackInbox::deliver(const QUrl &callback)
{
    if (!m_receiver)
        return false;
    // The receiver may end the wait (and so itself) while it runs.
    const Receiver receiver = m_receiver;
    receiver(callback);
    return true;
}

quint64 WebAuthCallbackInbox::wait(Receiver receiver)
{
    m_receiver = std::move(receiver);
    return ++m_ticket;
}

void WebAuthCallbackInbox::stopWaiting(quint64 ticket)
{
    // After waits 1 and 2, stopWaiting(1) finds m_ticket at 2 and leaves the second receiver
    // alone.
    if (ticket == m_ticket)
        m_receiver = nullptr;
}

std::shared_ptr<WebAuthCallbackInbox> WebAuthCallbackInbox::forProcess()
{
    static const std::shared_ptr<WebAuthCallbackInbox> inbox = std::make_shared<WebAuthCallbackInbox>();
    return inbox;
}
