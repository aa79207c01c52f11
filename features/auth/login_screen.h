#pragma once

#include "core/models/crm_destination.h"
#include "core/models/session_data.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/app_context.h"
#include "core/services/app_lock_store.h"
#include "core/services/destination_store.h"
#include "core/services/session_store.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The sign-in screen's fixed texts.
struct LoginScreenLabels
{
    Q_GADGET
    QML_VALUE_TYPE(loginScreenLabels)
    Q_PROPERTY(QString appName MEMBER appName CONSTANT)
    Q_PROPERTY(QString settingsTooltip MEMBER settingsTooltip CONSTANT)
    Q_PROPERTY(QString emailLabel MEMBER emailLabel CONSTANT)
    Q_PROPERTY(QString passwordLabel MEMBER passwordLabel CONSTANT)
    Q_PROPERTY(QString codeLabel MEMBER codeLabel CONSTANT)
    Q_PROPERTY(QString googleLabel MEMBER googleLabel CONSTANT)
    Q_PROPERTY(QString leaveCodeStepLabel MEMBER leaveCodeStepLabel CONSTANT)

public:
    QString appName = QStringLiteral("Vantelia");
    QString settingsTooltip = QStringLiteral("Configurar destinos");
    QString emailLabel = QStringLiteral("Correo electrónico");
    QString passwordLabel = QStringLiteral("Contraseña");
    QString codeLabel = QStringLiteral("Código de verificación");
    QString googleLabel = QStringLiteral("Continuar con Google");
    QString leaveCodeStepLabel = QStringLiteral("Volver a credenciales");
};

/// View-model of the sign-in screen. It signs a staff member or a client-portal user in to the
/// active destination, by e-mail and password or with Google (PKCE through the tenant's
/// server), with a six-digit second-factor code when the server asks for one; then it merges
/// the profile into the new session, has the user create the destination's PIN, stores PIN and
/// session and puts the home in its own place. Who signs in follows from the destination's
/// audience. The password is never kept here: the page hands it to `submit` for one attempt.
class LoginScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the start-up gate and the homes")
    /// The text of the "Correo electrónico" field.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    /// The text of the "Código de verificación" field.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    /// The texts under the fields after a refused submit; empty while a field has none.
    Q_PROPERTY(QString emailError READ emailError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString codeError READ codeError NOTIFY fieldErrorsChanged)
    /// A sign-in runs (also while the PIN set-up page is open over the screen).
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// The second-factor step is shown instead of the credentials.
    Q_PROPERTY(bool codeStep READ codeStep NOTIFY codeStepChanged)
    /// The text of the error box; empty while none is shown.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    /// An active destination is known.
    Q_PROPERTY(bool hasDestination READ hasDestination NOTIFY destinationChanged)
    /// The active destination is a client portal.
    Q_PROPERTY(bool portal READ portal NOTIFY destinationChanged)
    /// The destination card's label.
    Q_PROPERTY(QString destinationLabel READ destinationLabel NOTIFY destinationChanged)
    /// The caption under the destination's label; empty without a destination.
    Q_PROPERTY(QString destinationCaption READ destinationCaption NOTIFY destinationChanged)
    /// The brand card's line under the name.
    Q_PROPERTY(QString brandSubtitle READ brandSubtitle NOTIFY destinationChanged)
    Q_PROPERTY(QString title READ title NOTIFY codeStepChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY textsChanged)
    /// The main button's label.
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY codeStepChanged)
    Q_PROPERTY(LoginScreenLabels labels READ labels CONSTANT)
    /// The most characters the code field takes.
    Q_PROPERTY(int codeLength READ codeLength CONSTANT)

public:
    /// The sign-in screen of the app; `message` opens its error box.
    LoginScreen(AppContext context, std::optional<QString> message, QObject *parent = nullptr);

    /// The QML page of the screen; it gets this object as `model`.
    [[nodiscard]] static QUrl pageSource();

    /// The callback scheme the identity flow ends on, and the address of that scheme it ends on
    /// ("vantelia://callback?intent=…").
    static constexpr char callbackScheme[] = "vantelia";
    static constexpr char callbackHost[] = "callback";

    [[nodiscard]] QString email() const { return m_email; }
    void setEmail(const QString &email);
    [[nodiscard]] QString code() const { return m_code; }
    void setCode(const QString &code);
    [[nodiscard]] QString emailError() const { return m_emailError; }
    [[nodiscard]] QString passwordError() const { return m_passwordError; }
    [[nodiscard]] QString codeError() const { return m_codeError; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool codeStep() const { return m_codeStep; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] std::optional<CrmDestination> destination() const { return m_destination; }
    [[nodiscard]] bool hasDestination() const { return m_destination.has_value(); }
    [[nodiscard]] bool portal() const;
    [[nodiscard]] QString destinationLabel() const;
    [[nodiscard]] QString destinationCaption() const;
    [[nodiscard]] QString brandSubtitle() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString submitLabel() const;
    [[nodiscard]] static LoginScreenLabels labels() { return {}; }
    [[nodiscard]] static int codeLength() { return 6; }

    /// Reads the active destination (when the screen opens and after the settings page closes).
    QCoro::Task<> loadDestination();
    /// The main button and the submit keys of the fields, with the password field's text.
    /// Ignored while a sign-in runs.
    QCoro::Task<> submitAsync(QString password);
    /// "Continuar con Google". Ignored while a sign-in runs.
    QCoro::Task<> signInWithGoogleAsync();
    /// Pushes the destination settings and reads the destination again once they close.
    QCoro::Task<> openSettingsAsync();

    // Taps of the page; each catches its own failures.
    Q_INVOKABLE void submit(const QString &password);
    Q_INVOKABLE void signInWithGoogle();
    Q_INVOKABLE void openSettings();
    /// "Volver a credenciales": back to e-mail and password, ending a pending Google sign-in.
    Q_INVOKABLE void leaveCodeStep();

Q_SIGNALS:
    void emailChanged();
    void codeChanged();
    void fieldErrorsChanged();
    void loadingChanged();
    void codeStepChanged();
    void errorChanged();
    void destinationChanged();
    void textsChanged();
    /// A sign-in attempt that ran has ended, whatever its outcome (tests wait for it).
    void attemptFinished();
    /// The destination was read again (tests wait for it).
    void destinationLoaded();

private:
    /// The screen's work started from taps; tests may wait for its `settled`.
    ScreenTasks *m_tasks = new ScreenTasks(this);
    /// The Google sign-in that waits for its second factor.
    struct PendingGoogle
    {
        QString intent;
        QString verifier;
        CrmDestination destination;
    };

    /// False, with the reason shown, when no sign-in may start now.
    [[nodiscard]] bool startAttempt();
    QCoro::Task<> signInWithPassword(CrmDestination destination, QString email, QString code,
                                     QString password);
    QCoro::Task<> completePendingGoogle(CrmDestination destination, PendingGoogle google, QString code);
    QCoro::Task<> signInWithGoogleFlow(PendingGoogle attempt);
    /// Awaits one sign-in and shows how it ended. When the server asks for the second factor
    /// the code step opens and `google`, when given, becomes the pending Google sign-in.
    QCoro::Task<> finishAttempt(QCoro::Task<> signIn, QString otherFailureText,
                                std::optional<PendingGoogle> google);
    QCoro::Task<> completeLogin(SessionData session);
    [[nodiscard]] bool validate(const QString &password);
    void setLoading(bool loading);
    void setCodeStep(bool codeStep);
    void setError(QString error);
    void setFieldErrors(QString email, QString password, QString code);
    void setDestination(std::optional<CrmDestination> destination);
    void endPendingGoogle();

    AppContext m_context;
    DestinationStore m_destinationStore;
    SessionStore m_sessionStore;
    AppLockStore m_appLockStore;
    std::optional<CrmDestination> m_destination;
    QString m_email;
    QString m_code;
    QString m_emailError;
    QString m_passwordError;
    QString m_codeError;
    QString m_error;
    std::optional<PendingGoogle> m_pendingGoogle;
    bool m_loading = false;
    bool m_codeStep = false;
    bool m_settingsOpen = false;
    int m_destinationGeneration = 0;
};
