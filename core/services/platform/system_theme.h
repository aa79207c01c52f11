#pragma once

#include <QObject>

/// The system's light/dark setting.
class SystemTheme : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] virtual bool prefersDark() const = 0;

Q_SIGNALS:
    void changed();
};

/// Reads the setting where the platform keeps it: the current user's "AppsUseLightTheme"
/// registry value on Windows, the desktop portal's colour scheme on Linux. Light until known.
class PlatformSystemTheme : public SystemTheme
{
    Q_OBJECT
public:
    explicit PlatformSystemTheme(QObject *parent = nullptr);
    [[nodiscard]] bool prefersDark() const override { return m_dark; }

private:
    void setDark(bool dark);

    bool m_dark = false;
};
