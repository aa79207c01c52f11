#include "app_messenger.h"

AppMessenger::AppMessenger(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AppMessenger::hideCurrentSnackBar);
}

void AppMessenger::showSnackBar(SnackBar snackBar)
{
    m_waiting.push_back(std::move(snackBar));
    if (!m_current)
        showNext();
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
    Q_EMIT currentChanged();
}

AppMessengerKey &appMessengerKey()
{
    static AppMessengerKey key;
    return key;
}
