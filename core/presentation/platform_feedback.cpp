/*
 * Tells the shared components whether animations may run and passes on light taps. The motion
 * setting is obtained from the platform at construction and its changed signal is forwarded as
 * animationsEnabledChanged. Another setting or haptics object can be put in its place, and passing
 * null brings back the default.
 */
#include "platform_feedback.h"

#include <QJSEngine>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include "core/services/platform/portal_setting.h"
#endif

namespace {

/// Desktops have nothing to tap with.
class NoHapticFeedback : public HapticFeedback
{
public:
    void lightTap() override {}
};

} // namespace

PlatformMotionSetting::PlatformMotionSetting(QObject *parent) : MotionSetting(parent)
{
#if defined(Q_OS_WIN)
    // Starts as TRUE, and a failed call leaves m_disabled false, so animations stay on.
    BOOL animate = TRUE;
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0))
        m_disabled = !animate;
#else
    auto *animations = new PortalSetting(QStringLiteral("org.gnome.desktop.interface"),
                                         QStringLiteral("enable-animations"), this);
    // Connected before start so that the first answer is not missed; an invalid value counts as
    // animations on.
    connect(animations, &PortalSetting::valueChanged, this,
            [this](const QVariant &value) { setDisabled(value.isValid() && !value.toBool()); });
    animations->start();
#endif
}

void PlatformMotionSetting::setDisabled(bool disabled)
{
    if (disabled == m_disabled)
        return;
    m_disabled = disabled;
    Q_EMIT changed();
}

PlatformFeedback::PlatformFeedback() : m_haptics(std::make_shared<NoHapticFeedback>())
{
    m_platformSetting = new PlatformMotionSetting(this);
    setMotionSetting(m_platformSetting);
}

PlatformFeedback &PlatformFeedback::instance()
{
    static PlatformFeedback feedback;
    return feedback;
}

PlatformFeedback *PlatformFeedback::create(QQmlEngine *, QJSEngine *)
{
    PlatformFeedback *feedback = &instance();
    // The instance is a function-local static, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(feedback, QJSEngine::CppOwnership);
    return feedback;
}

void PlatformFeedback::setMotionSetting(MotionSetting *setting)
{
    // Taken before the switch, so that swapping settings that agree raises no signal.
    const bool before = animationsEnabled();
    if (m_setting)
        disconnect(m_setting, nullptr, this, nullptr);
    m_setting = setting != nullptr ? setting : m_platformSetting;
    if (m_setting)
        connect(m_setting, &MotionSetting::changed, this, &PlatformFeedback::animationsEnabledChanged);
    if (before != animationsEnabled())
        Q_EMIT animationsEnabledChanged();
}

void PlatformFeedback::setHaptics(std::shared_ptr<HapticFeedback> haptics)
{
    m_haptics = haptics ? std::move(haptics) : std::make_shared<NoHapticFeedback>();
}

void PlatformFeedback::lightTap()
{
    m_haptics->lightTap();
}
