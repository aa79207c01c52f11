#pragma once

#include "core/presentation/screen_tasks.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/services/app_lock_store.h"
#include "core/services/platform/clock.h"
#include "core/services/platform/secure_storage.h"

#include <QObject>
#include <QTime>
#include <QTimeZone>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

/// The platform's choice between a 12-hour and a 24-hour clock.
class HourFormatSetting
{
public:
    virtual ~HourFormatSetting() = default;
    [[nodiscard]] virtual bool use24HourFormat() const = 0;
};

/// Takes the choice from the user's regional time format (the system locale's short time
/// format: the regional settings on Windows, LC_TIME on Linux).
class SystemHourFormatSetting : public HourFormatSetting
{
public:
    [[nodiscard]] bool use24HourFormat() const override;
};

/// What the PIN screens work with. The app's entry fills it with the device's facilities;
/// tests with fakes.
struct AppLockScreenContext
{
    std::shared_ptr<SecureStorage> storage;
    std::shared_ptr<Clock> clock;
    AppLockSettings lock;
    /// The system's when none is given.
    std::shared_ptr<const HourFormatSetting> hourFormat;
    /// Where the end of a lock-out is shown in.
    QTimeZone zone = QTimeZone::systemTimeZone();
};

/// The unlock screen's fixed texts.
struct AppLockScreenLabels
{
    Q_GADGET
    QML_VALUE_TYPE(appLockScreenLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString instructions MEMBER instructions CONSTANT)
    Q_PROPERTY(QString fieldLabel MEMBER fieldLabel CONSTANT)

public:
    QString title = QStringLiteral("Desbloquear sesión");
    QString instructions = QStringLiteral("Introduce tu PIN de 6 dígitos para continuar.");
    QString fieldLabel = QStringLiteral("PIN");
};

/// View-model of the screen that asks for a destination's PIN before its stored session is
/// used. It has no way out of its own: only a correct PIN runs `onUnlocked`. The typed PIN stays
/// in the page's field; the screen holds it only while one check runs.
class AppLockScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the start-up gate")
    /// A check runs: the button is disabled and reads "Comprobando…".
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// The text under the field; empty while none is set.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    /// The button's label.
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY busyChanged)
    Q_PROPERTY(AppLockScreenLabels labels READ labels CONSTANT)
    /// The most characters the field takes.
    Q_PROPERTY(int pinLength READ pinLength CONSTANT)

public:
    using UnlockedCallback = std::function<QCoro::Task<>()>;

    AppLockScreen(QString destinationId, UnlockedCallback onUnlocked, AppLockScreenContext context,
                  QObject *parent = nullptr);
    ~AppLockScreen() override;

    /// The QML page of the screen; it gets this object as `model`.
    [[nodiscard]] static QUrl pageSource();
    /// "Demasiados intentos. Inténtalo a las " with the end's local hour and minute and ".".
    [[nodiscard]] static QString lockoutText(qint64 lockedUntil, bool use24HourFormat,
                                             const QTimeZone &zone = QTimeZone::systemTimeZone());
    /// The hour and minute as the app's locale writes a time of day: "3:07 PM", or "15:07" on
    /// a 24-hour clock.
    [[nodiscard]] static QString timeOfDayText(QTime time, bool use24HourFormat);

    [[nodiscard]] QString destinationId() const { return m_destinationId; }
    [[nodiscard]] bool busy() const { return m_runner->busy(); }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] QString buttonLabel() const;
    [[nodiscard]] static AppLockScreenLabels labels() { return {}; }
    [[nodiscard]] static int pinLength() { return 6; }
    /// The checks started from the page; tests wait for its `settled`.
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// The button and the keyboard's submit action, with the field's text: checks it. Does
    /// nothing while a check runs.
    Q_INVOKABLE void submit(const QString &pin);

Q_SIGNALS:
    void busyChanged();
    void errorChanged();

private:
    ScreenTasks *m_tasks = new ScreenTasks(this);
    QCoro::Task<> unlock(QString pin);
    QCoro::Task<> check(QString pin);
    void setError(QString error);

    QString m_destinationId;
    UnlockedCallback m_onUnlocked;
    AppLockScreenContext m_context;
    AppLockStore m_store;
    MobileMutationRunner *m_runner;
    QString m_error;
};
