/*
 * Resolves the theme mode against the system setting into a brightness and builds the matching
 * theme. Mode changes, system changes and a newly set system source all run update(), which stores
 * the result as the target. A new brightness with a positive duration starts an animation that
 * moves the shown theme from a snapshot to that target; other changes are shown at once unless a
 * blend is running.
 */
#include "app_appearance.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QQmlEngine>

AppAppearance::AppAppearance(AppThemeMode &mode, QObject *parent) : QObject(parent), m_mode(mode)
{
    // Gives update() a real theme to compare with, so a start in light with an equal theme emits
    // nothing.
    m_target = m_theme;
    connect(&m_mode, &AppThemeMode::modeChanged, this, &AppAppearance::update);
    update();
}

AppAppearance::~AppAppearance()
{
    // The application may have deleted the animation already; the QPointer is then null and the
    // delete does nothing.
    delete m_blend.data();
}

void AppAppearance::startBlend(int duration)
{
    if (!m_blend) {
        QObject *owner = QCoreApplication::instance();
        m_blend = new QVariantAnimation(owner ? owner : this);
        m_blend->setStartValue(0.0);
        m_blend->setEndValue(1.0);
        // Eased progress: a quarter of the way through the duration, the blend is at 2 × 0.25² =
        // 0.125.
        m_blend->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_blend, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { showBlend(value.toReal()); });
        connect(m_blend, &QVariantAnimation::stateChanged, this, &AppAppearance::changingChanged);
        connect(m_blend, &QVariantAnimation::finished, this, [this] { showBlend(1.0); });
    }
    m_blend->stop();
    m_blend->setDuration(duration);
    m_blend->start();
}

AppAppearance &AppAppearance::instance()
{
    static AppAppearance appearance(appThemeMode());
    return appearance;
}

AppAppearance *AppAppearance::create(QQmlEngine *, QJSEngine *)
{
    AppAppearance *appearance = &instance();
    // The instance is a function-local static, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(appearance, QJSEngine::CppOwnership);
    return appearance;
}

void AppAppearance::setSystemTheme(SystemTheme *systemTheme)
{
    if (m_systemTheme)
        disconnect(m_systemTheme, nullptr, this, nullptr);
    m_systemTheme = systemTheme;
    if (m_systemTheme)
        connect(m_systemTheme, &SystemTheme::changed, this, &AppAppearance::update);
    update();
}

void AppAppearance::toggle()
{
    toggleAppTheme(m_brightness, m_mode);
}

void AppAppearance::update()
{
    const Brightness system =
        m_systemTheme && m_systemTheme->prefersDark() ? Brightness::dark : Brightness::light;
    const Brightness shown = m_mode.resolve(system);
    // The icon font may have been loaded since the theme was last built.
    AppTheme theme = shown == Brightness::dark ? buildDarkAppTheme() : buildAppTheme();
    if (shown == m_brightness && theme == m_target)
        return;
    const bool brightnessChanged = shown != m_brightness;
    m_brightness = shown;
    m_target = std::move(theme);
    if (brightnessChanged && m_target.changeDuration > 0) {
        // From what is on screen now, also when a change is still running.
        m_from = m_theme;
        Q_EMIT darkChanged();
        startBlend(m_target.changeDuration);
        return;
    }
    if (brightnessChanged)
        Q_EMIT darkChanged();
    if (changing())
        return; // the running change ends on the new target
    m_theme = m_target;
    Q_EMIT changed();
}

void AppAppearance::showBlend(qreal progress)
{
    // The target is read afresh at each step, so one replaced mid-blend is still reached exactly
    // at 1.0.
    AppTheme blended = progress >= 1.0 ? m_target : blendThemes(m_from, m_target, progress);
    if (blended == m_theme)
        return;
    m_theme = std::move(blended);
    Q_EMIT changed();
}
