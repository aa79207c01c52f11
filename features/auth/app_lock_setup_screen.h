#pragma once

#include "core/presentation/screen_tasks.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/navigator.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

/// The PIN set-up screen's fixed texts.
struct AppLockSetupScreenLabels
{
    Q_GADGET
    QML_VALUE_TYPE(appLockSetupScreenLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString instructions MEMBER instructions CONSTANT)
    Q_PROPERTY(QString pinLabel MEMBER pinLabel CONSTANT)
    Q_PROPERTY(QString repeatedPinLabel MEMBER repeatedPinLabel CONSTANT)
    Q_PROPERTY(QString buttonLabel MEMBER buttonLabel CONSTANT)

public:
    QString title = QStringLiteral("Protege tu sesión");
    QString instructions = QStringLiteral("Crea un PIN de 6 dígitos. Se pedirá al abrir la app.");
    QString pinLabel = QStringLiteral("PIN");
    QString repeatedPinLabel = QStringLiteral("Repetir PIN");
    QString buttonLabel = QStringLiteral("Guardar sesión protegida");
};

/// View-model of the screen where a new six-digit PIN is chosen, typed twice. As the start-up
/// gate's content it hands the PIN to `onConfigured`; pushed as a page (without a callback) it
/// leaves with the PIN as the page's result, or with nothing when left by back. It has no way
/// out of its own. The typed PINs stay in the page's fields; the screen holds the new PIN only
/// while it is handed over.
class AppLockSetupScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the start-up gate or the sign-in screen")
    /// The text under the "Repetir PIN" field; empty while none is set.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    /// The new PIN is being handed over; a further confirmation is ignored meanwhile.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(AppLockSetupScreenLabels labels READ labels CONSTANT)
    /// The most characters each field takes.
    Q_PROPERTY(int pinLength READ pinLength CONSTANT)

public:
    using ConfiguredCallback = std::function<QCoro::Task<>(QString pin)>;

    /// The start-up gate's content: `onConfigured` stores the PIN and resumes start-up.
    explicit AppLockSetupScreen(ConfiguredCallback onConfigured, QObject *parent = nullptr);
    /// A page on `navigator` that leaves with the PIN.
    explicit AppLockSetupScreen(Navigator *navigator, QObject *parent = nullptr);
    ~AppLockSetupScreen() override;

    /// The QML page of the screen; it gets this object as `model`.
    [[nodiscard]] static QUrl pageSource();
    /// Pushes the set-up page on `navigator` and waits for the PIN it leaves with; none when
    /// the page was left by back.
    [[nodiscard]] static QCoro::Task<std::optional<QString>> requestPin(Navigator &navigator);

    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool busy() const { return m_runner->busy(); }
    [[nodiscard]] static AppLockSetupScreenLabels labels() { return {}; }
    [[nodiscard]] static int pinLength() { return 6; }
    /// The confirmations started from the page; tests wait for its `settled`.
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// The button and the submit action of "Repetir PIN", with the texts of "PIN" and "Repetir
    /// PIN": checks both and hands the PIN over.
    Q_INVOKABLE void submit(const QString &pin, const QString &repeatedPin);

Q_SIGNALS:
    void errorChanged();
    void busyChanged();

private:
    ScreenTasks *m_tasks = new ScreenTasks(this);
    QCoro::Task<> save(QString pin, QString repeatedPin);
    QCoro::Task<> handOver(QString pin);
    void setError(QString error);

    ConfiguredCallback m_onConfigured;
    QPointer<Navigator> m_navigator;
    MobileMutationRunner *m_runner;
    QString m_error;
    bool m_closed = false;
};
