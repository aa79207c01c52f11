/*
 * Runs the PIN check behind the unlock page and words its outcome. A submitted PIN goes from
 * submit to unlock, which refuses it while the runner is busy, and then to check, which asks the
 * store. Success runs the callback, while failure sets the error text that the page shows. Because
 * the screen can be deleted during a wait, check works on local copies and tests a QPointer before
 * it touches members again.
 */
#include "app_lock_screen.h"
#include "qml_pages/vantelia_auth.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>

#include <utility>

bool SystemHourFormatSetting::use24HourFormat() const
{
    // A 12-hour format is one that shows AM/PM; quoted text is literal.
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    // The format "h:mm AP" gives false at its A, and "HH:mm" gives true. A doubled quote flips the
    // flag twice and so leaves it unchanged.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A')))
            return false;
    }
    return true;
}

// The store is built from m_context, not from the moved-from parameter, so m_context has to stay
// declared before m_store.
AppLockScreen::AppLockScreen(QString destinationId, UnlockedCallback onUnlocked, AppLockScreenContext context,
                             QObject *parent)
    : QObject(parent), m_destinationId(std::move(destinationId)), m_onUnlocked(std::move(onUnlocked)),
      m_context(std::move(context)), m_store(m_context.storage, m_context.clock, m_context.lock),
      m_runner(new MobileMutationRunner(this))
{
    if (!m_context.hourFormat)
        m_context.hourFormat = std::make_shared<SystemHourFormatSetting>();
    connect(m_runner, &MobileMutationRunner::busyChanged, this, &AppLockScreen::busyChanged);
}

AppLockScreen::~AppLockScreen()
{
    m_runner->dispose();
}

QUrl AppLockScreen::pageSource()
{
    return qml_pages::auth::AppLockPage();
}

QString AppLockScreen::timeOfDayText(QTime time, bool use24HourFormat)
{
    const int hour = time.hour();
    const QString minute = QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
    if (use24HourFormat)
        return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute);
    // Hours 0 and 12 both show as 12: 0:05 becomes "12:05 AM", 12:05 becomes "12:05 PM" and 15:07
    // becomes "3:07 PM".
    const int hourOfPeriod = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hourOfPeriod)
        .arg(minute, hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString AppLockScreen::lockoutText(qint64 lockedUntil, bool use24HourFormat, const QTimeZone &zone)
{
    const QTime end = QDateTime::fromMSecsSinceEpoch(lockedUntil, zone).time();
    return QStringLiteral("Demasiados intentos. Inténtalo a las ") + timeOfDayText(end, use24HourFormat) +
           QStringLiteral(".");
}

QString AppLockScreen::buttonLabel() const
{
    // Depends on busy alone, which is why the property shares the busyChanged signal.
    return busy() ? QStringLiteral("Comprobando…") : QStringLiteral("Desbloquear");
}

void AppLockScreen::setError(QString error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void AppLockScreen::submit(const QString &pin)
{
    // unlock() catches everything itself.
    m_tasks->launch([&] { return unlock(pin); });
}

QCoro::Task<> AppLockScreen::unlock(QString pin)
{
    if (m_runner->busy())
        co_return;
    try {
        auto task = m_runner->run([this, pin] { return check(pin); });
        co_await std::move(task);
    } catch (...) {
        // A storage failure or a failing callback ends the attempt; nothing is shown.
    }
}

QCoro::Task<> AppLockScreen::check(QString pin)
{
    QPointer<AppLockScreen> self(this);
    // Removes the previous attempt's message before the new result is known.
    setError({});
    // The start-up gate may remove this screen while the store or the callback works: the
    // frame keeps its own copies.
    const AppLockStore store = m_store;
    const std::shared_ptr<Clock> clock = m_context.clock;
    const bool use24HourFormat = m_context.hourFormat->use24HourFormat();
    const QTimeZone zone = m_context.zone;
    auto verifying = store.verify(m_destinationId, pin);
    pin.clear();
    const AppLockResult result = co_await std::move(verifying);
    // Past this point members may be read, since the screen still exists.
    if (!self)
        co_return;
    if (result.unlocked) {
        // The callback may delete the screen and m_onUnlocked with it, so a copy in the frame is
        // called. Nothing after the wait uses the screen.
        UnlockedCallback onUnlocked = m_onUnlocked;
        if (onUnlocked) {
            auto unlocked = onUnlocked();
            co_await std::move(unlocked);
        }
        co_return;
    }
    // The typed text stays in the page's field, so pressing again sends it again.
    if (result.isLocked(*clock))
        setError(lockoutText(result.lockedUntil, use24HourFormat, zone));
    else
        setError(QStringLiteral("PIN incorrecto."));
}
