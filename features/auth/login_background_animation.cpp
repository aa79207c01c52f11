/*
 * Produces a looping progress value for the login background, advanced on each animation frame.
 * The ticker runs only while the component is complete, both enabling flags are set and the app
 * counts as resumed; every change of these goes through syncAnimation, which starts or stops it. A
 * pause keeps the progress, and the next start continues from there.
 */
#include "login_background_animation.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cmath>

/// Calls back on every animation frame for as long as it runs.
class LoginBackgroundAnimation::Ticker : public QAbstractAnimation
{
public:
    explicit Ticker(LoginBackgroundAnimation *owner) : QAbstractAnimation(owner), m_owner(owner) {}
    // A duration of -1 means undefined to QAbstractAnimation, so it runs until stopped.
    [[nodiscard]] int duration() const override { return -1; }

protected:
    void updateCurrentTime(int currentTime) override { m_owner->tick(currentTime); }

private:
    LoginBackgroundAnimation *m_owner;
};

LoginBackgroundAnimation::LoginBackgroundAnimation(QObject *parent)
    : QObject(parent), m_ticker(new Ticker(this))
{}

LoginBackgroundAnimation::~LoginBackgroundAnimation()
{
    // The ticker is a child and is deleted only in the QObject destructor, after this class's
    // members are gone. Stopping it here prevents a tick on a half-destroyed owner.
    m_ticker->stop();
}

void LoginBackgroundAnimation::setSettings(LoginBackgroundSettings settings)
{
    m_settings = settings;
}

bool LoginBackgroundAnimation::running() const
{
    return m_ticker->state() == QAbstractAnimation::Running;
}

void LoginBackgroundAnimation::componentComplete()
{
    // Until this is set syncAnimation returns at once, so properties assigned during creation
    // cannot start the ticker early.
    m_complete = true;
    // Without a lifecycle of the app's own the application's state is watched.
    if (!m_lifecycle && !m_ownLifecycle && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_ownLifecycle = new QtAppLifecycle(this);
        watch(m_ownLifecycle);
    }
    syncAnimation();
}

void LoginBackgroundAnimation::setAnimationsEnabled(bool enabled)
{
    if (enabled == m_animationsEnabled)
        return;
    m_animationsEnabled = enabled;
    Q_EMIT animationsEnabledChanged();
    syncAnimation();
}

void LoginBackgroundAnimation::setTickersEnabled(bool enabled)
{
    if (enabled == m_tickersEnabled)
        return;
    m_tickersEnabled = enabled;
    Q_EMIT tickersEnabledChanged();
    syncAnimation();
}

void LoginBackgroundAnimation::setLifecycle(AppLifecycle *lifecycle)
{
    if (lifecycle == m_lifecycle)
        return;
    // A lifecycle given from outside replaces the own one, so that two sources do not both write
    // m_resumed.
    if (m_ownLifecycle != nullptr) {
        delete m_ownLifecycle;
        m_ownLifecycle = nullptr;
    }
    if (m_lifecycle)
        disconnect(m_lifecycle, nullptr, this, nullptr);
    m_lifecycle = lifecycle;
    watch(lifecycle);
    Q_EMIT lifecycleChanged();
}

void LoginBackgroundAnimation::watch(AppLifecycle *lifecycle)
{
    if (lifecycle == nullptr)
        return;
    connect(lifecycle, &AppLifecycle::resumedChanged, this, [this](bool resumed) {
        m_resumed = resumed;
        syncAnimation();
    });
}

void LoginBackgroundAnimation::syncAnimation()
{
    if (!m_complete)
        return;
    const bool wasRunning = running();
    const bool shouldRun = m_animationsEnabled && m_tickersEnabled && m_resumed;
    if (shouldRun == wasRunning)
        return;
    if (shouldRun) {
        // The ticker's time restarts at zero with each start, so the progress reached so far is
        // kept as the offset for tick.
        m_progressAtStart = m_progress;
        m_ticker->start();
    } else {
        m_ticker->stop();
    }
    Q_EMIT runningChanged();
}

void LoginBackgroundAnimation::tick(int elapsedMs)
{
    // A loop of zero or less would break the modulo below and leaves the progress still.
    const qint64 loop = m_settings.loop.count();
    if (loop <= 0)
        return;
    // The sum wraps below 1: starting at 0.75, 10000 ms into a 20000 ms loop gives 0.75 + 0.5 =
    // 1.25, hence 0.25.
    const qreal progress = std::fmod(m_progressAtStart + qreal(elapsedMs % loop) / qreal(loop), 1.0);
    if (progress == m_progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}
