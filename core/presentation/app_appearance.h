#pragma once

#include "app_theme_mode.h"
#include "core/services/platform/system_theme.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// The theme the app is drawn with now: the theme mode resolved against the system's
/// setting. QML reads it as the singleton `AppAppearance`; the root view and every shared
/// component take their colours from `theme`. A change of brightness blends every colour of
/// the theme over the theme's `changeDuration`, here, once for every screen.
class AppAppearance : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// True while the dark theme is shown (or being blended in).
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    /// The theme shown; during a change, a blend of the two.
    Q_PROPERTY(AppTheme theme READ theme NOTIFY changed)
    /// True while a change of theme is being drawn.
    Q_PROPERTY(bool changing READ changing NOTIFY changingChanged)

public:
    // No default constructor: QML would make its own instance instead of calling create().
    explicit AppAppearance(AppThemeMode &mode, QObject *parent = nullptr);
    ~AppAppearance() override;

    /// The process-wide appearance, over the process-wide theme mode.
    [[nodiscard]] static AppAppearance &instance();
    static AppAppearance *create(QQmlEngine *, QJSEngine *);

    /// Where the system's light/dark setting is read; light while none is set.
    void setSystemTheme(SystemTheme *systemTheme);

    [[nodiscard]] bool dark() const { return m_brightness == Brightness::dark; }
    [[nodiscard]] Brightness brightness() const { return m_brightness; }
    [[nodiscard]] AppTheme theme() const { return m_theme; }
    [[nodiscard]] bool changing() const { return m_blend && m_blend->state() == QAbstractAnimation::Running; }

    /// The theme switch: the opposite of the brightness shown.
    Q_INVOKABLE void toggle();

Q_SIGNALS:
    void changed();
    void darkChanged();
    void changingChanged();

private:
    void update();
    void showBlend(qreal progress);
    void startBlend(int duration);

    AppThemeMode &m_mode;
    QPointer<SystemTheme> m_systemTheme;
    Brightness m_brightness = Brightness::light;
    AppTheme m_theme = buildAppTheme();
    AppTheme m_from;   ///< where the running change started
    AppTheme m_target; ///< the theme of the brightness shown
    // Owned by the application, not by the process-wide instance: an animation must be gone
    // before the application's animation timer is, which ends before static objects do.
    QPointer<QVariantAnimation> m_blend;
};
