#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

/// The platform's accessibility setting that asks for no animations.
class MotionSetting : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] virtual bool animationsDisabled() const = 0;

Q_SIGNALS:
    void changed();
};

/// Reads the setting where the platform keeps it: "client area animation" on Windows, the
/// desktop's "enable-animations" through the desktop portal on Linux. Animations stay on
/// until the platform says otherwise.
class PlatformMotionSetting : public MotionSetting
{
    Q_OBJECT
public:
    explicit PlatformMotionSetting(QObject *parent = nullptr);
    [[nodiscard]] bool animationsDisabled() const override { return m_disabled; }

private:
    void setDisabled(bool disabled);

    bool m_disabled = false;
};

/// The light haptic tap of a press. Desktops have no haptics: the platform's tap does nothing.
class HapticFeedback
{
public:
    virtual ~HapticFeedback() = default;
    virtual void lightTap() = 0;
};

/// The platform's motion setting and haptic tap as the shared components use them; QML
/// reads it as the singleton `PlatformFeedback`.
class PlatformFeedback : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// False when the platform asks for no animations.
    Q_PROPERTY(bool animationsEnabled READ animationsEnabled NOTIFY animationsEnabledChanged)

public:
    /// The one instance of the process; QML gets it too.
    [[nodiscard]] static PlatformFeedback &instance();
    static PlatformFeedback *create(QQmlEngine *, QJSEngine *);

    /// Where the motion setting is read; the platform's own until another is set.
    void setMotionSetting(MotionSetting *setting);
    void setHaptics(std::shared_ptr<HapticFeedback> haptics);

    [[nodiscard]] bool animationsEnabled() const { return !m_setting || !m_setting->animationsDisabled(); }
    Q_INVOKABLE void lightTap();

Q_SIGNALS:
    void animationsEnabledChanged();

private:
    // Not default-constructible from outside, so that QML takes `create` and not a copy of its own.
    PlatformFeedback();

    PlatformMotionSetting *m_platformSetting = nullptr;
    QPointer<MotionSetting> m_setting;
    std::shared_ptr<HapticFeedback> m_haptics;
};
