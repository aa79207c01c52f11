/*
 * Carries a sign-in from a tap to the home page as a chain of coroutines. submitAsync() and
 * signInWithGoogleAsync() pass startAttempt(), raise the loading flag and start one flow; the
 * flows meet in completeLogin(). finishAttempt() awaits the flow, turns what it throws into an
 * error text or the code step, and is the one place that lowers the flag. The screen may be
 * destroyed during a wait, so coroutines that use members afterwards hold a QPointer and test it
 * first. The active destination is loaded separately, with a counter that drops outdated answers.
 */
#include "login_screen.h"
#include "qml_pages/vantelia_auth.h"

#include "app_lock_setup_screen.h"
#include "core/models/session_profile.h"
#include "core/network/crm_api.h"
#include "core/services/mobile_push_service.h"
#include "destination_settings_screen.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <array>
#include <stdexcept>

namespace {

const QString noDestinationText = QStringLiteral("Añade y selecciona un destino CRM desde configuración.");
const QString unreadableDestinationsText =
    QStringLiteral("No fue posible leer los destinos guardados. Abre configuración e inténtalo de nuevo.");
const QString passwordFailureText = QStringLiteral("No fue posible iniciar sesión. Inténtalo de nuevo.");
const QString googleFailureText = QStringLiteral("No fue posible completar el acceso con Google.");
const QString wrongIntentText = QStringLiteral("La respuesta Google no corresponde a este inicio.");
const QString noPinText = QStringLiteral("Debes crear un PIN para guardar la sesión en este dispositivo.");

// The URL alphabet has "-" and "_" in place of "+" and "/", so a token can stand in an address
// without escaping.
constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

/// 48 bytes from the secure random source as base64url without "=": 64 characters.
QString randomToken()
{
    // Twelve 32-bit words make 48 bytes. That is a multiple of three, so base64 gives exactly 48 /
    // 3 * 4 = 64 characters and has no padding to omit.
    std::array<quint32, 12> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(bytes.toBase64(base64Url));
}

/// The PKCE S256 challenge of a verifier: base64url of its SHA-256 digest, without "=".
QString codeChallenge(const QString &verifier)
{
    // The digest has 32 bytes, which encode to 43 characters once the single "=" is omitted.
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256).toBase64(base64Url));
}

/// True when the callback carries exactly this intent, once.
bool callbackCarriesIntent(const QUrl &callback, const QString &intent)
{
    const QStringList values =
        QUrlQuery(callback).allQueryItemValues(QStringLiteral("intent"), QUrl::FullyDecoded);
    // A missing intent gives an empty list and a repeated one, as in "?intent=a&intent=a", gives
    // two values; both are refused, even when each copy matches.
    return values.size() == 1 && values.first() == intent;
}

// Compares what decides where a verifier is sent and for which kind of user. The label is left
// out, so renaming a destination does not end a pending Google sign-in.
bool sameTarget(const CrmDestination &a, const CrmDestination &b)
{
    return a.id == b.id && a.crmUrl == b.crmUrl && a.audience == b.audience;
}

/// The facilities the screen needs, with the system clock when none is given.
AppContext withDefaults(AppContext context)
{
    if (!context.clock)
        context.clock = std::make_shared<SystemClock>();
    return context;
}

} // namespace

// The initialisers depend on the order of the members in the class: m_context comes first because
// the stores are built from it, and withDefaults() has to run before m_appLockStore takes the
// clock. m_tasks is declared earlier still and already exists when the body launches the first
// load.
LoginScreen::LoginScreen(AppContext context, std::optional<QString> message, QObject *parent)
    : QObject(parent), m_context(withDefaults(std::move(context))), m_destinationStore(m_context.preferences),
      m_sessionStore(m_context.secureStorage, m_context.preferences),
      m_appLockStore(m_context.secureStorage, m_context.clock, m_context.appLock),
      m_error(message.value_or(QString()))
{
    // loadDestination() catches everything itself.
    m_tasks->launch([&] { return loadDestination(); });
}

QUrl LoginScreen::pageSource()
{
    return qml_pages::auth::LoginPage();
}

void LoginScreen::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

void LoginScreen::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    Q_EMIT codeChanged();
}

bool LoginScreen::portal() const
{
    // Without a destination this is false, so the brand line and the subtitle show the team's
    // wording until a portal is loaded.
    return m_destination && m_destination->audience == CrmAudience::portal;
}

QString LoginScreen::destinationLabel() const
{
    return m_destination ? m_destination->label : QStringLiteral("Selecciona un destino");
}

QString LoginScreen::destinationCaption() const
{
    if (!m_destination)
        return QString();
    return portal() ? QStringLiteral("Portal cliente") : QStringLiteral("Equipo");
}

QString LoginScreen::brandSubtitle() const
{
    return portal() ? QStringLiteral("Acceso al portal cliente")
                    : QStringLiteral("Espacio operativo del equipo");
}

QString LoginScreen::title() const
{
    return m_codeStep ? QStringLiteral("Verifica tu acceso") : QStringLiteral("Bienvenido");
}

QString LoginScreen::subtitle() const
{
    // This text depends on the step and on the destination. Both setters therefore emit
    // textsChanged, while the title and the button label follow the step alone.
    if (m_codeStep)
        return QStringLiteral("Introduce el código de tu aplicación de autenticación.");
    return portal() ? QStringLiteral("Acceso al portal cliente.") : QStringLiteral("Acceso del equipo.");
}

QString LoginScreen::submitLabel() const
{
    return m_codeStep ? QStringLiteral("Verificar y continuar") : QStringLiteral("Iniciar sesión");
}

void LoginScreen::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void LoginScreen::setCodeStep(bool codeStep)
{
    if (codeStep == m_codeStep)
        return;
    m_codeStep = codeStep;
    Q_EMIT codeStepChanged();
    Q_EMIT textsChanged();
}

void LoginScreen::setError(QString error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void LoginScreen::setFieldErrors(QString email, QString password, QString code)
{
    // The three errors share one signal, so they are compared and replaced together; a change in
    // one makes bindings read all of them again.
    if (email == m_emailError && password == m_passwordError && code == m_codeError)
        return;
    m_emailError = std::move(email);
    m_passwordError = std::move(password);
    m_codeError = std::move(code);
    Q_EMIT fieldErrorsChanged();
}

void LoginScreen::setDestination(std::optional<CrmDestination> destination)
{
    if (destination == m_destination)
        return;
    // The new value is stored before the check below, which compares it with the pending sign-in's
    // own destination. Losing the destination altogether counts as a change of server too.
    m_destination = std::move(destination);
    // The second factor of a Google sign-in belongs to the server it started on: its verifier
    // never goes to another one.
    if (m_pendingGoogle && !(m_destination && sameTarget(*m_destination, m_pendingGoogle->destination)))
        leaveCodeStep();
    Q_EMIT destinationChanged();
    Q_EMIT textsChanged();
}

void LoginScreen::endPendingGoogle()
{
    m_pendingGoogle.reset();
}

QCoro::Task<> LoginScreen::loadDestination()
{
    const QPointer<LoginScreen> self(this);
    // Each load takes the next number. If the load from the constructor has 1 and one after the
    // settings page has 2, a late answer to 1 finds the counter at 2 and is dropped, without a
    // destinationLoaded signal.
    const int generation = ++m_destinationGeneration;
    std::optional<CrmDestination> active;
    bool failed = false;
    try {
        auto task = m_destinationStore.loadActive();
        active = co_await std::move(task);
    } catch (...) {
        failed = true;
    }
    if (!self || generation != m_destinationGeneration)
        co_return;
    // A failed read clears the destination, so startAttempt() refuses to sign in to one that could
    // not be confirmed. A successful read leaves the error box alone, which keeps the
    // constructor's message visible.
    setDestination(failed ? std::nullopt : std::move(active));
    if (failed)
        setError(unreadableDestinationsText);
    Q_EMIT destinationLoaded();
}

// Refreshes the errors of the visible step and clears those of the other. In the code step only
// the trimmed length is compared, so " 123456 " passes. The password is not trimmed, because
// spaces may belong to it.
bool LoginScreen::validate(const QString &password)
{
    if (m_codeStep) {
        setFieldErrors(QString(), QString(),
                       m_code.trimmed().size() == codeLength() ? QString()
                                                               : QStringLiteral("Introduce los 6 dígitos."));
        return m_codeError.isEmpty();
    }
    setFieldErrors(m_email.trimmed().isEmpty() ? QStringLiteral("Indica tu correo.") : QString(),
                   password.isEmpty() ? QStringLiteral("Indica tu contraseña.") : QString(), QString());
    return m_emailError.isEmpty() && m_passwordError.isEmpty();
}

bool LoginScreen::startAttempt()
{
    // Only one sign-in at a time; the fields' submit keys stay live while one runs.
    if (m_loading)
        return false;
    // This refusal ends the attempt and says so with the signal. The refusal above stays silent,
    // because the running attempt will emit attemptFinished itself.
    if (!m_destination) {
        setError(noDestinationText);
        Q_EMIT attemptFinished();
        return false;
    }
    return true;
}

QCoro::Task<> LoginScreen::submitAsync(QString password)
{
    if (!startAttempt())
        co_return;
    if (!validate(password)) {
        Q_EMIT attemptFinished();
        co_return;
    }
    setLoading(true);
    setError(QString());
    // A pending Google sign-in takes precedence, so the code completes that one rather than a
    // password login. The flows take their arguments by value: completeLogin() resets
    // m_pendingGoogle while completePendingGoogle() is still running. In the password flow an
    // empty code stands for the first step.
    auto signIn = m_pendingGoogle ? completePendingGoogle(*m_destination, *m_pendingGoogle, m_code.trimmed())
                                  : signInWithPassword(*m_destination, m_email.trimmed(),
                                                       m_codeStep ? m_code.trimmed() : QString(), password);
    password.clear();
    auto ending = finishAttempt(std::move(signIn), passwordFailureText, std::nullopt);
    co_await std::move(ending);
}

QCoro::Task<> LoginScreen::signInWithGoogleAsync()
{
    if (!startAttempt())
        co_return;
    setLoading(true);
    setError(QString());
    // Two independent tokens: the intent travels openly and comes back in the callback, while the
    // verifier is first shown to the server when the sign-in is completed. finishAttempt() gets
    // the same attempt, since a later second-factor code must go out with these very values.
    PendingGoogle attempt{randomToken(), randomToken(), *m_destination};
    auto signIn = signInWithGoogleFlow(attempt);
    auto ending = finishAttempt(std::move(signIn), googleFailureText, attempt);
    co_await std::move(ending);
}

QCoro::Task<> LoginScreen::signInWithPassword(CrmDestination destination, QString email, QString code,
                                              QString password)
{
    const QPointer<LoginScreen> self(this);
    auto task =
        CrmApi::login(destination.audience, destination.crmUrl, destination.id, email, code, password);
    password.clear();
    SessionData session = co_await std::move(task);
    if (!self)
        co_return;
    auto completing = completeLogin(std::move(session));
    co_await std::move(completing);
}

QCoro::Task<> LoginScreen::completePendingGoogle(CrmDestination destination, PendingGoogle google,
                                                 QString code)
{
    const QPointer<LoginScreen> self(this);
    auto task = CrmApi::completeGoogleLogin(destination.audience, google.verifier, destination.crmUrl,
                                            destination.id, google.intent, code);
    SessionData session = co_await std::move(task);
    if (!self)
        co_return;
    auto completing = completeLogin(std::move(session));
    co_await std::move(completing);
}

QCoro::Task<> LoginScreen::signInWithGoogleFlow(PendingGoogle attempt)
{
    const QPointer<LoginScreen> self(this);
    // Refers into the by-value parameter, which lives in the coroutine frame, so it stays valid
    // across the waits even if the screen is gone.
    const CrmDestination &destination = attempt.destination;
    // This copy of the shared pointer keeps the web session alive while the browser is open,
    // whether or not the screen still exists.
    const std::shared_ptr<WebAuthSession> webAuth = m_context.webAuth;
    auto starting = CrmApi::startGoogleLogin(destination.audience, codeChallenge(attempt.verifier),
                                             destination.crmUrl, attempt.intent);
    const QString authorizeUrl = co_await std::move(starting);
    if (!self)
        co_return;
    // The exception is not a CrmApiException, so finishAttempt() shows the general Google text
    // instead of this one.
    if (!webAuth)
        throw std::logic_error("no web-authentication session");
    // The browser gets the provider's address only; the verifier stays here.
    // Only this sign-in's answer ends the wait: an address of the scheme that a page or another
    // program opens meanwhile is not taken for it.
    const WebAuthCallback awaited{QString::fromLatin1(callbackScheme), QString::fromLatin1(callbackHost), QString(),
                                  {{QStringLiteral("intent"), attempt.intent}}};
    auto authenticating = webAuth->authenticate(QUrl(authorizeUrl, QUrl::StrictMode), awaited);
    const QUrl callback = co_await std::move(authenticating);
    if (!self)
        co_return;
    // Checked again here, so that the code is not completed on the strength of the awaited pattern
    // alone; a mismatch ends as a server-style failure with its own text.
    if (!callbackCarriesIntent(callback, attempt.intent))
        throw CrmApiException(wrongIntentText, CrmApiErrorKind::unauthorized);
    auto completing = CrmApi::completeGoogleLogin(destination.audience, attempt.verifier, destination.crmUrl,
                                                  destination.id, attempt.intent);
    SessionData session = co_await std::move(completing);
    if (!self)
        co_return;
    auto finishing = completeLogin(std::move(session));
    co_await std::move(finishing);
}

QCoro::Task<> LoginScreen::finishAttempt(QCoro::Task<> signIn, QString otherFailureText,
                                         std::optional<PendingGoogle> google)
{
    const QPointer<LoginScreen> self(this);
    std::optional<CrmApiException> serverFailure;
    bool otherFailure = false;
    try {
        // Exceptions of the flow surface at this await. They are only noted here and acted on
        // after the check that the screen still exists.
        co_await std::move(signIn);
    } catch (const CrmApiException &e) {
        serverFailure = e;
    } catch (...) {
        otherFailure = true;
    }
    if (!self)
        co_return;
    if (serverFailure && serverFailure->kind() == CrmApiErrorKind::twoFactorRequired) {
        // A password sign-in passes no attempt and a repeated code request for a pending one does
        // not either; the stored attempt is then left as it is, so the user can enter another
        // code.
        if (google)
            m_pendingGoogle = std::move(google);
        setCodeStep(true);
        setError(QString());
    } else if (serverFailure) {
        setError(serverFailure->message());
    } else if (otherFailure) {
        setError(otherFailureText);
    }
    setLoading(false);
    Q_EMIT attemptFinished();
}

// Common end of all flows: profile, PIN, storage, then home. A throw at any step reaches
// finishAttempt(), and the order means nothing is stored before the user has chosen a PIN.
QCoro::Task<> LoginScreen::completeLogin(SessionData session)
{
    const QPointer<LoginScreen> self(this);
    // The stores go with this frame: their waits end after the screen may be gone.
    const SessionStore sessionStore = m_sessionStore;
    const AppLockStore appLockStore = m_appLockStore;
    auto profile = CrmApi::me(session);
    const Json answer = co_await std::move(profile);
    if (!self)
        co_return;
    const Json *data = json::member(answer, "data");
    // An answer without "data" is merged as an empty value instead of ending the sign-in.
    const SessionData merged = mergeProfile(session, data ? *data : Json(), ProfileMerge::signIn);

    if (!m_context.navigator)
        throw std::logic_error("no navigator");
    auto requesting = AppLockSetupScreen::requestPin(*m_context.navigator);
    std::optional<QString> pin = co_await std::move(requesting);
    if (!self)
        co_return;
    // Giving up the PIN page is not an exception: the text is set here, the flow ends normally,
    // and finishAttempt() only lowers the loading flag. Neither PIN nor session is stored.
    if (!pin) {
        setError(noPinText);
        co_return;
    }
    // The PIN first: a stored session is never left without its guard.
    auto configuring = appLockStore.configure(merged.destinationId, *pin);
    co_await std::move(configuring);
    auto saving = sessionStore.save(merged);
    co_await std::move(saving);
    // Registers nothing and completes at once; nobody waits for it.
    static_cast<void>(MobilePushService::instance().enableForSession(merged));
    if (!self)
        co_return;
    endPendingGoogle();
    // Stays the last statement, since replacing the page may destroy this screen; finishAttempt()
    // tests its own pointer before going on.
    m_context.navigator->replace(m_context.routes.homeFor(merged, false));
}

void LoginScreen::leaveCodeStep()
{
    // While a sign-in runs its code is already on the way, so the step stays until the answer has
    // come.
    if (m_loading)
        return;
    setCodeStep(false);
    setCode(QString());
    // Only the code's error is cleared; the other two are passed back unchanged because the setter
    // replaces all three.
    setFieldErrors(m_emailError, m_passwordError, QString());
    endPendingGoogle();
}

void LoginScreen::submit(const QString &password)
{
    // submitAsync() catches everything itself.
    m_tasks->launch([&] { return submitAsync(password); });
}

void LoginScreen::signInWithGoogle()
{
    m_tasks->launch([&] { return signInWithGoogleAsync(); });
}

void LoginScreen::openSettings()
{
    m_tasks->launch([&] { return openSettingsAsync(); });
}

QCoro::Task<> LoginScreen::openSettingsAsync()
{
    // Disabled while a sign-in runs; a second tap while the page is open would stack it twice.
    if (m_loading || m_settingsOpen || !m_context.navigator)
        co_return;
    const QPointer<LoginScreen> self(this);
    DestinationSettingsContext settings;
    settings.navigator = m_context.navigator;
    settings.dialogs = m_context.dialogs;
    settings.messenger = m_context.messenger;
    settings.preferences = m_context.preferences;
    settings.secureStorage = m_context.secureStorage;
    settings.urlLauncher = m_context.urlLauncher;
    settings.clock = m_context.clock;
    // Set before the push, so that a second tap during the wait is turned away by the check at the
    // top.
    m_settingsOpen = true;
    try {
        auto *screen = new DestinationSettingsScreen(std::move(settings));
        auto pushed = m_context.navigator->pushForResult({DestinationSettingsScreen::pageSource(), screen});
        co_await std::move(pushed);
    } catch (...) {
        // The page could not be shown: the screen stays as it was.
    }
    if (!self)
        co_return;
    // Reached after a failed push as well, so the button works again and the destination is read
    // anew in either case.
    m_settingsOpen = false;
    auto loading = loadDestination();
    co_await std::move(loading);
}
