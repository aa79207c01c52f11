#pragma once

#include "core/services/platform/app_lifecycle.h"

#include <QAbstractAnimation>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <chrono>

/// How long one loop of the sign-in background takes.
struct LoginBackgroundSettings
{
    std::chrono::milliseconds loop{26000};
};

/// The clock of `LoginProductivityBackground`: a progress from 0 to 1 that repeats once a
/// loop. It runs only while the platform allows animations, the view is shown and the app is
/// in the foreground; otherwise it stands where it is, and it goes on from there.
class LoginBackgroundAnimation : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The loop's progress, 0 to 1.
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    /// The loop is moving.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    /// False when the platform asks for no animations.
    Q_PROPERTY(bool animationsEnabled READ animationsEnabled WRITE setAnimationsEnabled NOTIFY
                   animationsEnabledChanged)
    /// False while the view is not shown (another page covers it).
    Q_PROPERTY(bool tickersEnabled READ tickersEnabled WRITE setTickersEnabled NOTIFY tickersEnabledChanged)
    /// The app's lifecycle; the application's own state when none is given.
    Q_PROPERTY(AppLifecycle *lifecycle READ lifecycle WRITE setLifecycle NOTIFY lifecycleChanged)

public:
    explicit LoginBackgroundAnimation(QObject *parent = nullptr);
    ~LoginBackgroundAnimation() override;

    [[nodiscard]] static LoginBackgroundSettings defaultSettings() { return {}; }
    void setSettings(LoginBackgroundSettings settings);

    [[nodiscard]] qreal progress() const { return m_progress; }
    [[nodiscard]] bool running() const;
    [[nodiscard]] bool animationsEnabled() const { return m_animationsEnabled; }
    void setAnimationsEnabled(bool enabled);
    [[nodiscard]] bool tickersEnabled() const { return m_tickersEnabled; }
    void setTickersEnabled(bool enabled);
    [[nodiscard]] AppLifecycle *lifecycle() const { return m_lifecycle; }
    void setLifecycle(AppLifecycle *lifecycle);

    void classBegin() override {}
    /// Starts watching and applies the running rule; QML calls it once the properties are set,
    /// a C++ owner after setting them up.
    void componentComplete() override;

Q_SIGNALS:
    void progressChanged();
    void runningChanged();
    void animationsEnabledChanged();
    void tickersEnabledChanged();
    void lifecycleChanged();

private:
    class Ticker;

    void syncAnimation();
    void watch(AppLifecycle *lifecycle);
    void tick(int elapsedMs);

    LoginBackgroundSettings m_settings;
    Ticker *m_ticker;
    QPointer<AppLifecycle> m_lifecycle;
    AppLifecycle *m_ownLifecycle = nullptr;
    qreal m_progress = 0;
    qreal m_progressAtStart = 0;
    bool m_animationsEnabled = true;
    bool m_tickersEnabled = true;
    // The view starts out as if the app were in the foreground; only reported changes count.
    bool m_resumed = true;
    bool m_complete = false;
};
