#include "app_lock_setup_screen.h"
#include "qml_pages/vantelia_auth.h"

#include <any>
#include <utility>

namespace {

// Exactly six of 0 to 9: no blanks, no other digits.
bool isSixAsciiDigits(const QString &text)
{
    if (text.size() != AppLockSetupScreen::pinLength())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

AppLockSetupScreen::AppLockSetupScreen(ConfiguredCallback onConfigured, QObject *parent)
    : QObject(parent), m_onConfigured(std::move(onConfigured)), m_runner(new MobileMutationRunner(this))
{
    connect(m_runner, &MobileMutationRunner::busyChanged, this, &AppLockSetupScreen::busyChanged);
}

AppLockSetupScreen::AppLockSetupScreen(Navigator *navigator, QObject *parent)
    : QObject(parent), m_navigator(navigator), m_runner(new MobileMutationRunner(this))
{
    connect(m_runner, &MobileMutationRunner::busyChanged, this, &AppLockSetupScreen::busyChanged);
}

AppLockSetupScreen::~AppLockSetupScreen()
{
    m_runner->dispose();
}

QUrl AppLockSetupScreen::pageSource()
{
    return qml_pages::auth::AppLockSetupPage();
}

QCoro::Task<std::optional<QString>> AppLockSetupScreen::requestPin(Navigator &navigator)
{
    auto *screen = new AppLockSetupScreen(&navigator);
    auto pushed = navigator.push<QString>({pageSource(), screen});
    std::optional<QString> pin = co_await std::move(pushed);
    co_return pin;
}

void AppLockSetupScreen::setError(QString error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void AppLockSetupScreen::submit(const QString &pin, const QString &repeatedPin)
{
    // save() catches everything itself.
    m_tasks->launch([&] { return save(pin, repeatedPin); });
}

QCoro::Task<> AppLockSetupScreen::save(QString pin, QString repeatedPin)
{
    // A second confirmation while the first is handed over (or after the page left) would
    // store twice or close the page below this one.
    if (m_closed || m_runner->busy())
        co_return;
    if (!isSixAsciiDigits(pin)) {
        setError(QStringLiteral("El PIN debe tener 6 dígitos."));
        co_return;
    }
    if (repeatedPin != pin) {
        setError(QStringLiteral("Los PIN no coinciden."));
        co_return;
    }
    if (!m_onConfigured) {
        if (m_navigator && m_navigator->close(this, std::any(pin)))
            m_closed = true;
        co_return;
    }
    try {
        auto task = m_runner->run([this, pin] { return handOver(pin); });
        co_await std::move(task);
    } catch (...) {
        // The caller could not take the PIN (storage, for example): the screen stays as it was.
    }
}

QCoro::Task<> AppLockSetupScreen::handOver(QString pin)
{
    // The callback may replace this screen: the frame keeps its own copy.
    const ConfiguredCallback onConfigured = m_onConfigured;
    auto configured = onConfigured(pin);
    co_await std::move(configured);
}
