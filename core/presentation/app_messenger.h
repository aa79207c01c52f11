#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

/// How long a snack bar stays when its screen names no time.
inline constexpr std::chrono::milliseconds defaultSnackBarDuration = std::chrono::seconds(4);

/// One snack bar: its text, an optional action, and how long it stays (none: until the
/// user acts on it or it is hidden). A screen may give it its own colour and an icon before
/// the text (a Material icon name); otherwise it wears the theme's.
struct SnackBar
{
    QString text;
    QString actionLabel;
    std::function<void()> onAction;
    std::optional<std::chrono::milliseconds> duration = defaultSnackBarDuration;
    bool floating = true;
    QString icon{};
    QColor backgroundColor{};
    QColor foregroundColor{};
    /// The screen whose action this is: the snack bar leaves when that screen goes, and a newer
    /// one of the same screen takes its place.
    QObject *owner = nullptr;
    /// Whether it stays when the session ends (the update notice); a session's own messages go
    /// with it, so the next person at the device does not read them.
    bool outlivesSession = false;
};

/// The root snack-bar messenger: shows one snack bar at a time over whichever screen is
/// visible, the others waiting in turn. One that waits for its action does not hold back a
/// newer message: it gives way and comes back after it. QML draws `current`; behaviour stays here.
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
    /// The icon before its text; empty when it has none.
    Q_PROPERTY(QString icon READ icon NOTIFY currentChanged)
    /// Its own colours; invalid when it wears the theme's.
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY currentChanged)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor NOTIFY currentChanged)

public:
    explicit AppMessenger(QObject *parent = nullptr);

    void showSnackBar(SnackBar snackBar);
    /// A plain snack bar with `text` for `duration`.
    void showMessage(const QString &text, std::chrono::milliseconds duration = defaultSnackBarDuration);
    /// Hides the snack bar shown and drops every one waiting.
    Q_INVOKABLE void clearSnackBars();
    /// Hides and drops the snack bars of the session that ended; those that outlive it stay.
    void clearSessionSnackBars();
    /// Hides the snack bar shown, if any; the next one waiting follows.
    Q_INVOKABLE void hideCurrentSnackBar();
    /// The user tapped the action: it runs once and the snack bar goes.
    Q_INVOKABLE void triggerAction();

    [[nodiscard]] const std::optional<SnackBar> &current() const { return m_current; }
    [[nodiscard]] bool visible() const { return m_current.has_value(); }
    [[nodiscard]] QString text() const { return m_current ? m_current->text : QString(); }
    [[nodiscard]] QString actionLabel() const { return m_current ? m_current->actionLabel : QString(); }
    [[nodiscard]] bool floating() const { return m_current && m_current->floating; }
    [[nodiscard]] QString icon() const { return m_current ? m_current->icon : QString(); }
    [[nodiscard]] QColor backgroundColor() const { return m_current ? m_current->backgroundColor : QColor(); }
    [[nodiscard]] QColor foregroundColor() const { return m_current ? m_current->foregroundColor : QColor(); }
    /// Snack bars waiting for their turn.
    [[nodiscard]] int waitingCount() const { return int(m_waiting.size()); }

Q_SIGNALS:
    void currentChanged();

private:
    void showNext();
    /// Drops the snack bars, shown or waiting, that `drops` picks.
    void dropWhere(const std::function<bool(const SnackBar &)> &drops);
    void watch(QObject *owner);

    std::optional<SnackBar> m_current;
    std::deque<SnackBar> m_waiting;
    QTimer m_timer;
    std::vector<const QObject *> m_watched;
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
