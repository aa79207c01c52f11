#pragma once

#include "app_theme_mode.h"
#include "core/services/platform/system_theme.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// The theme the app is drawn with now: the theme mode resolved against the system's
/// setting. QML reads it as the singleton `AppAppearance`; the root view and every shared
/// component take their colours from `theme`.
class AppAppearance : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// True while the dark theme is shown.
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    /// The theme shown.
    Q_PROPERTY(AppTheme theme READ theme NOTIFY changed)

public:
    // No default constructor: QML would make its own instance instead of calling create().
    explicit AppAppearance(AppThemeMode &mode, QObject *parent = nullptr);

    /// The process-wide appearance, over the process-wide theme mode.
    [[nodiscard]] static AppAppearance &instance();
    static AppAppearance *create(QQmlEngine *, QJSEngine *);

    /// Where the system's light/dark setting is read; light while none is set.
    void setSystemTheme(SystemTheme *systemTheme);

    [[nodiscard]] bool dark() const { return m_brightness == Brightness::dark; }
    [[nodiscard]] Brightness brightness() const { return m_brightness; }
    [[nodiscard]] AppTheme theme() const { return m_theme; }

    /// The theme switch: the opposite of the brightness shown.
    Q_INVOKABLE void toggle();

Q_SIGNALS:
    void changed();

private:
    void update();

    AppThemeMode &m_mode;
    QPointer<SystemTheme> m_systemTheme;
    Brightness m_brightness = Brightness::light;
    AppTheme m_theme = buildAppTheme();
};
