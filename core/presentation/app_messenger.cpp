/*
 * Queues snack bars so that one shows at a time: requests land in m_waiting, and showNext moves
 * the front one into m_current and starts the timer if it has a duration. Timeout, a manual hide
 * and the action all pass through hideCurrentSnackBar, which brings up the next.
 */
#include "app_messenger.h"

#include <algorithm>

AppMessenger::AppMessenger(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AppMessenger::hideCurrentSnackBar);
}

void AppMessenger::showSnackBar(SnackBar snackBar)
{
    if (QObject *owner = snackBar.owner) {
        // A screen's newer message about its action stands for the older one.
        dropWhere([owner](const SnackBar &shown) { return shown.owner == owner && !shown.duration; });
        watch(owner);
    }
    if (m_current && !m_current->duration) {
        // One that waits for its action gives way and comes back after the newcomer.
        m_timer.stop();
        // The shown one goes back first and the newcomer is put before it: with B waiting, A shown
        // and C arriving, the queue becomes C, A, B.
        m_waiting.push_front(std::move(*m_current));
        m_current.reset();
        m_waiting.push_front(std::move(snackBar));
        showNext();
        return;
    }
    m_waiting.push_back(std::move(snackBar));
    if (!m_current)
        showNext();
}

void AppMessenger::watch(QObject *owner)
{
    if (std::find(m_watched.begin(), m_watched.end(), owner) != m_watched.end())
        return;
    m_watched.push_back(owner);
    // The action belongs to its screen: when that goes, so does the snack bar.
    connect(owner, &QObject::destroyed, this, [this, owner] {
        // The pointer is only compared here, as the owner is already being destroyed. Forgetting
        // it lets a later object at the same address be watched.
        m_watched.erase(std::remove(m_watched.begin(), m_watched.end(), owner), m_watched.end());
        dropWhere([owner](const SnackBar &shown) { return shown.owner == owner; });
    });
}

void AppMessenger::dropWhere(const std::function<bool(const SnackBar &)> &drops)
{
    // The queue is purged first, or hiding the current one could bring up another that should go.
    std::erase_if(m_waiting, drops);
    if (m_current && drops(*m_current))
        hideCurrentSnackBar();
}

void AppMessenger::clearSessionSnackBars()
{
    dropWhere([](const SnackBar &shown) { return !shown.outlivesSession; });
}

void AppMessenger::showMessage(const QString &text, std::chrono::milliseconds duration)
{
    SnackBar snackBar;
    snackBar.text = text;
    snackBar.duration = duration;
    showSnackBar(std::move(snackBar));
}

void AppMessenger::clearSnackBars()
{
    m_waiting.clear();
    hideCurrentSnackBar();
}

void AppMessenger::hideCurrentSnackBar()
{
    if (!m_current)
        return;
    m_timer.stop();
    m_current.reset();
    showNext();
}

void AppMessenger::triggerAction()
{
    if (!m_current || !m_current->onAction)
        return;
    // Moved out before hiding, which destroys m_current and the function in it.
    const std::function<void()> action = std::move(m_current->onAction);
    hideCurrentSnackBar();
    action();
}

void AppMessenger::showNext()
{
    if (!m_waiting.empty()) {
        m_current = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (m_current->duration)
            m_timer.start(*m_current->duration);
    }
    // Emitted with an empty queue too, so that visible turns false.
    Q_EMIT currentChanged();
}

AppMessengerKey &appMessengerKey()
{
    static AppMessengerKey key;
    return key;
}
