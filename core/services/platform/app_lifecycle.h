#pragma once

#include <QObject>

/// The application's lifecycle as the app sees it: resumed (in the foreground) or not.
/// Every state but resumed counts as background.
class AppLifecycle : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] virtual bool isResumed() const = 0;

Q_SIGNALS:
    /// The app entered (true) or left (false) the resumed state.
    void resumedChanged(bool resumed);
};

/// Resumed is Qt's active application state; it needs the application object.
class QtAppLifecycle : public AppLifecycle
{
    Q_OBJECT
public:
    explicit QtAppLifecycle(QObject *parent = nullptr);
    [[nodiscard]] bool isResumed() const override { return m_resumed; }

private:
    bool m_resumed = false;
};
