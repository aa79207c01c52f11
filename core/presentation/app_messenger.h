#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

/// One snack bar: its text, an optional action, and how long it stays (none: until the
/// user acts on it or it is hidden).
struct SnackBar
{
    QString text;
    QString actionLabel;
    std::function<void()> onAction;
    std::optional<std::chrono::milliseconds> duration = std::chrono::seconds(4);
    bool floating = true;
};

/// The root snack-bar messenger: shows one snack bar at a time over whichever screen is
/// visible, the others waiting in turn. QML draws `current`; behaviour stays here.
class AppMessenger : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the root view")
    /// Whether a snack bar is shown.
    Q_PROPERTY(bool visible READ visible NOTIFY currentChanged)
    /// The text of the snack bar shown.
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    /// The label of its action; empty when it has none.
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY currentChanged)
    /// Whether it floats above the content.
    Q_PROPERTY(bool floating READ floating NOTIFY currentChanged)

public:
    explicit AppMessenger(QObject *parent = nullptr);

    void showSnackBar(SnackBar snackBar);
    /// Hides the snack bar shown, if any; the next one waiting follows.
    Q_INVOKABLE void hideCurrentSnackBar();
    /// The user tapped the action: it runs once and the snack bar goes.
    Q_INVOKABLE void triggerAction();

    [[nodiscard]] const std::optional<SnackBar> &current() const { return m_current; }
    [[nodiscard]] bool visible() const { return m_current.has_value(); }
    [[nodiscard]] QString text() const { return m_current ? m_current->text : QString(); }
    [[nodiscard]] QString actionLabel() const { return m_current ? m_current->actionLabel : QString(); }
    [[nodiscard]] bool floating() const { return m_current && m_current->floating; }

Q_SIGNALS:
    void currentChanged();

private:
    void showNext();

    std::optional<SnackBar> m_current;
    std::deque<SnackBar> m_waiting;
    QTimer m_timer;
};

/// The app-wide handle of the root messenger: code outside any screen reaches the snack
/// bars through it. Empty until the root view attaches its messenger.
class AppMessengerKey
{
public:
    void attach(AppMessenger *messenger) { m_messenger = messenger; }
    [[nodiscard]] AppMessenger *currentMessenger() const { return m_messenger.data(); }

private:
    QPointer<AppMessenger> m_messenger;
};

/// The one handle of the process, created at first use.
[[nodiscard]] AppMessengerKey &appMessengerKey();
