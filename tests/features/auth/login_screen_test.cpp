/*
 * Drives the sign-in screen from form to home page against a fake CRM, a fake identity window and
 * in-memory storage. init gives each test a fresh app and server address; a test then usually
 * seeds a destination, scripts the server's answers, opens the screen and starts an attempt. An
 * attempt that gets a session stops at the PIN page, so it has to be started first and awaited
 * only after finishWithPin or back has dealt with that page; attempts that fail earlier are
 * awaited directly. Results are read from the recorded requests, the storage, the homes opened and
 * the navigator.
 */
#include "core/network/crm_api.h"
#include "core/services/destination_store.h"
#include "core/services/session_store.h"
#include "features/auth/app_lock_setup_screen.h"
#include "features/auth/destination_settings_screen.h"
#include "features/auth/login_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

#include <functional>

using namespace test_support;
using namespace std::chrono_literals;

// Lets the data tables carry CrmAudience, since addColumn and QFETCH work through Qt's meta types.
Q_DECLARE_METATYPE(CrmAudience)

namespace {

const QString rightPin = QStringLiteral("135790");
const QString destinationId = QStringLiteral("dest-1");

/// Secure storage that remembers the order of the keys written.
class RecordingStorage : public MemorySecureStorage
{
public:
    // Holds a key as soon as its write is asked for, before the base class runs, so a write that
    // fails is listed too.
    QStringList writtenKeys;

    // Takes its strings by value: a coroutine may still need them after the caller's own are gone.
    QCoro::Task<> write(QString key, QString value) override
    {
        writtenKeys.append(key);
        co_await MemorySecureStorage::write(std::move(key), std::move(value));
    }
};

/// The identity window: records what it was asked to open and answers as the test says. By
/// default the flow ends on the callback with the intent the provider's address carries.
class RecordingWebAuth : public WebAuthSession
{
public:
    QList<QUrl> opened;
    QStringList schemes;
    std::function<QUrl(const QUrl &)> answer = [](const QUrl &authorize) {
        const QString state = QUrlQuery(authorize).queryItemValue(QStringLiteral("state"));
        return QUrl(QStringLiteral("vantelia://callback?intent=%1&code=provider-code").arg(state));
    };

    QList<WebAuthCallback> awaited;

    // Records the request before calling answer, so a window that is cancelled or refused still
    // counts as opened. What answer throws leaves through the task and reaches whoever awaits it.
    QCoro::Task<QUrl> authenticate(QUrl authorizeUrl, WebAuthCallback callback) override
    {
        opened.append(authorizeUrl);
        schemes.append(callback.scheme);
        awaited.append(callback);
        co_return answer(authorizeUrl);
    }
};

// The S256 challenge of PKCE: the 32 bytes of the hash make 44 base64 characters, of which the
// last is padding, and 43 remain once it is omitted.
QString base64UrlSha256(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A request without a JSON body gives an empty string, so whether a key was sent at all has to be
// asked of hasKey.
QString bodyText(const RecordedRequest &request, std::string_view key)
{
    return request.json ? json::textOf(*request.json, key) : QString();
}

bool hasKey(const RecordedRequest &request, std::string_view key)
{
    return request.json && json::member(*request.json, key) != nullptr;
}

// Shares status 401 with wrong credentials; the error_code is what moves the screen to the code
// step instead of showing the message.
FakeResponse secondFactor()
{
    return FakeResponse::json({{"message", "Introduce el código"}, {"error_code", "two_factor_required"}},
                              401);
}

// The token tells which path signed in: tok-1 from a password login unless a test passes another,
// tok-g from GoogleServer. The user's name here is shorter than in the profile answer, so a stored
// session shows which of the two won.
FakeResponse signedIn(const char *token = "tok-1")
{
    return FakeResponse::json({{"data", {{"access_token", token}, {"user", {{"name", "Ana"}}}}}});
}

/// A tenant's sign-in side on the fake: the Google calls check PKCE as a server would.
struct GoogleServer
{
    QString intent;
    QString challenge;
    // One entry per complete request in each of the three lists, refused ones included, so equal
    // positions belong to the same call.
    QStringList verifiers;
    QStringList completeIntents;
    QStringList otps;
    std::deque<FakeResponse> answers; ///< for well-formed completions, in turn; the last repeats

    // The handlers keep a pointer to this object, so it has to stay in place and alive while the
    // fake can still receive requests for it.
    void install(FakeCrm &fake, const QString &prefix)
    {
        fake.onHandler(
            "POST", prefix + QStringLiteral("/auth/google/start"), [this](const RecordedRequest &r) {
                // Start hands over the intent and the hash, not the verifier. Putting the intent
                // into state is what lets the window's default answer return it.
                intent = bodyText(r, "intent");
                challenge = bodyText(r, "code_challenge");
                const QString url =
                    QStringLiteral("https://accounts.example.com/o/oauth2/auth?client_id=acme&state=") +
                    intent;
                return FakeResponse::json({{"data", {{"authorize_url", json::ss(url)}}}});
            });
        fake.onHandler("POST", prefix + QStringLiteral("/auth/google/complete"),
                       [this](const RecordedRequest &r) {
                           const QString verifier = bodyText(r, "code_verifier");
                           verifiers << verifier;
                           completeIntents << bodyText(r, "intent");
                           otps << (hasKey(r, "otp") ? bodyText(r, "otp") : QStringLiteral("<none>"));
                           // Accepts the completion only if it names the started intent and its
                           // verifier hashes to the challenge; otherwise it answers 400 and leaves
                           // the scripted answers untouched.
                           if (bodyText(r, "intent") != intent || base64UrlSha256(verifier) != challenge)
                               return FakeResponse::json({{"message", "PKCE no válido"}}, 400);
                           FakeResponse next = answers.empty() ? signedIn("tok-g") : answers.front();
                           // Stops at one entry so that the last answer stays. With a 401 and a
                           // 422 scripted, three calls get 401, 422, 422; an empty list gives a
                           // successful sign-in each time.
                           if (answers.size() > 1)
                               answers.pop_front();
                           return next;
                       });
    }
};

} // namespace

class LoginScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void passwordSignIn_data();
    void passwordSignIn();
    void passwordWithSecondFactor();
    void googleSignIn();
    void googleSecondFactorThenBackToPassword();
    void googleCallbackWithAnotherIntent_data();
    void googleCallbackWithAnotherIntent();
    void googleFailures_data();
    void googleFailures();
    void signInFailures_data();
    void signInFailures();
    void storageFailure_data();
    void storageFailure();
    void pinPageLeftByBack();
    void initialMessageShownOnce();
    void validation_data();
    void validation();
    void noDestination();
    void unreadableDestinations();
    void secondTapWhileLoadingIgnored();
    void settingsChangeTheDestination();

private:
    void seed(CrmAudience audience = CrmAudience::staff,
              const QString &label = QStringLiteral("Acme Taller"));
    LoginScreen *open(std::optional<QString> message = std::nullopt);
    AppContext context();
    AppLockSetupScreen *pinPage();
    /// Creates the PIN on the set-up page and waits for the attempt to end.
    void finishWithPin(QCoro::Task<> attempt);
    [[nodiscard]] std::optional<SessionData> storedSession() const;
    [[nodiscard]] bool nothingStored() const { return m_storage->values.isEmpty(); }
    void profile(const QString &prefix = QStringLiteral("/staff"));

    FakeCrm m_fake;
    QString m_base;
    // Counts up over the whole run, data rows included, so that no two tests share a server
    // address.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    std::shared_ptr<MemoryPreferences> m_preferences;
    std::shared_ptr<RecordingStorage> m_storage;
    std::shared_ptr<RecordingWebAuth> m_webAuth;
    std::shared_ptr<FixedClock> m_clock;
    // Borrowed from m_app, which is why cleanup clears it before the app goes.
    Navigator *m_navigator = nullptr;
    QStringList m_homes; ///< "staff" or "portal" per home opened
    std::optional<SessionData> m_homeSession;
    // Turns null when the screen is deleted, which the test never does itself, so finishWithPin
    // can check it before use.
    QPointer<LoginScreen> m_screen;
};

// Runs once before the first test. The configuration belongs to CrmApi as a whole, so the screens
// opened later talk to the fake through it.
void LoginScreenTest::initTestCase()
{
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 5ms});
}

void LoginScreenTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>(QDateTime::currentDateTime());
    m_storage = std::make_shared<RecordingStorage>();
    // Set in both places, since replacing one pointer leaves the other on the old storage; the
    // screen gets the one in context.
    m_app->storage = m_storage;
    m_app->context.secureStorage = m_storage;
    m_preferences = m_app->preferences;
    m_clock = m_app->clock;
    m_navigator = m_app->navigator.get();
    m_webAuth = std::make_shared<RecordingWebAuth>();
    m_homes.clear();
    m_homeSession.reset();
}

void LoginScreenTest::cleanup()
{
    m_navigator = nullptr;
    m_app.reset();
}

// Saves one destination and selects it. Has to run before open, which reads the destination. The
// store is a temporary that lives until syncWait returns, as both stand in one statement.
void LoginScreenTest::seed(CrmAudience audience, const QString &label)
{
    syncWait(
        DestinationStore(m_preferences).saveAll({{destinationId, m_base, label, audience}}, destinationId));
}

// Builds a fresh copy on each call, leaving m_app's own context as it was. The PIN check in
// passwordSignIn takes its appLock settings from here too, so the PIN is verified with the values
// it was created with.
AppContext LoginScreenTest::context()
{
    AppContext context = m_app->context;
    context.webAuth = m_webAuth;
    context.appLock.hashPasses = 3;
    context.routes.staffHome = [this](SessionData session, bool startedOffline) {
        m_homes << (startedOffline ? QStringLiteral("staff offline") : QStringLiteral("staff"));
        m_homeSession = std::move(session);
        // No model behind the page: topModel turning null is how a test sees that the home has
        // taken over.
        return NavigatorPage{QUrl(QStringLiteral("qrc:/home.qml")), nullptr};
    };
    context.routes.portalHome = [this](SessionData session) {
        m_homes << QStringLiteral("portal");
        m_homeSession = std::move(session);
        return NavigatorPage{QUrl(QStringLiteral("qrc:/portal.qml")), nullptr};
    };
    return context;
}

LoginScreen *LoginScreenTest::open(std::optional<QString> message)
{
    m_screen = new LoginScreen(context(), std::move(message));
    m_navigator->replaceAll({LoginScreen::pageSource(), m_screen});
    // The screen reads the destination itself; reading again makes the test wait for it.
    syncWait(m_screen->loadDestination());
    return m_screen;
}

// Runs the event loop for up to 10 seconds, during which the sign-in's requests and answers
// proceed, and returns null if the page has not come up. Callers have to check for that.
AppLockSetupScreen *LoginScreenTest::pinPage()
{
    const bool shown = QTest::qWaitFor(
        [this] { return qobject_cast<AppLockSetupScreen *>(m_navigator->topModel()) != nullptr; }, 10000);
    return shown ? qobject_cast<AppLockSetupScreen *>(m_navigator->topModel()) : nullptr;
}

// Takes an attempt that is already running, as a QCoro task starts at the call. A failed QVERIFY
// here leaves only this helper: the test is marked as failed, but its caller goes on to the next
// line.
void LoginScreenTest::finishWithPin(QCoro::Task<> attempt)
{
    AppLockSetupScreen *setup = pinPage();
    QVERIFY(setup);
    // The screen stays busy while the PIN page is open over it.
    QVERIFY(m_screen && m_screen->loading());
    setup->submit(rightPin, rightPin);
    syncWait(std::move(attempt));
}

// Reads through a new store over the same storage, so it finds what was really written rather than
// what the screen remembers. Empty if no session is there.
std::optional<SessionData> LoginScreenTest::storedSession() const
{
    return syncWait(SessionStore(m_storage, m_preferences).load(destinationId));
}

// Some values need cleaning on the way in: the id is text and ends up as the number 42, the logo
// address has spaces around it, and the avatar is blank. The tenant and the capabilities are not
// part of the login answer, so finding them stored proves the profile was merged.
void LoginScreenTest::profile(const QString &prefix)
{
    m_fake.on(
        "GET", prefix + QStringLiteral("/auth/me"),
        FakeResponse::json({{"data",
                             {{"id", "42"},
                              {"name", "Ana Pérez"},
                              {"avatar_url", "  "},
                              {"tenant", {{"name", "Acme"}, {"logo_url", " https://acme.example/logo.png "}}},
                              {"capabilities", {{"tasks", {{"read", true}}}}}}}}));
}

// brand, subtitle and caption are not fetched in the test; QTEST looks them up by these column
// names.
void LoginScreenTest::passwordSignIn_data()
{
    QTest::addColumn<CrmAudience>("audience");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("caption");
    QTest::newRow("staff") << CrmAudience::staff << "/staff"
                           << "staff"
                           << "Espacio operativo del equipo"
                           << "Acceso del equipo."
                           << "Equipo";
    QTest::newRow("portal") << CrmAudience::portal << "/portal"
                            << "portal"
                            << "Acceso al portal cliente"
                            << "Acceso al portal cliente."
                            << "Portal cliente";
}

void LoginScreenTest::passwordSignIn()
{
    QFETCH(CrmAudience, audience);
    QFETCH(QString, prefix);
    QFETCH(QString, home);
    seed(audience);
    m_fake.on("POST", prefix + QStringLiteral("/auth/login"), signedIn());
    profile(prefix);
    LoginScreen *screen = open();
    QCOMPARE(screen->destinationLabel(), QStringLiteral("Acme Taller"));
    QTEST(screen->brandSubtitle(), "brand");
    QTEST(screen->subtitle(), "subtitle");
    QTEST(screen->destinationCaption(), "caption");
    QCOMPARE(screen->title(), QStringLiteral("Bienvenido"));
    QCOMPARE(screen->submitLabel(), QStringLiteral("Iniciar sesión"));

    // The address is sent and stored trimmed, but the password goes out as typed, spaces included,
    // as the request checks below show.
    screen->setEmail(QStringLiteral("  ana@acme.es "));
    auto attempt = screen->submitAsync(QStringLiteral(" s3creto "));
    // Nothing is stored before the PIN exists.
    QVERIFY(pinPage());
    QVERIFY(nothingStored());
    finishWithPin(std::move(attempt));

    const auto logins = m_fake.requestsTo(prefix + QStringLiteral("/auth/login"));
    QCOMPARE(logins.size(), size_t(1));
    QCOMPARE(bodyText(logins[0], "email"), QStringLiteral("ana@acme.es"));
    QCOMPARE(bodyText(logins[0], "password"), QStringLiteral(" s3creto "));
    QVERIFY(!hasKey(logins[0], "otp"));

    // The PIN first, the session second; the home gets the merged session.
    QCOMPARE(m_storage->writtenKeys,
             QStringList({SessionStore::appLockKey(destinationId), SessionStore::secureKey(destinationId)}));
    const std::optional<SessionData> stored = storedSession();
    QVERIFY(stored);
    QCOMPARE(stored->accessToken, QStringLiteral("tok-1"));
    QCOMPARE(stored->email, QStringLiteral("ana@acme.es"));
    QCOMPARE(stored->userId, qint64(42));
    QCOMPARE(stored->displayName, std::optional<QString>(QStringLiteral("Ana Pérez")));
    QCOMPARE(stored->tenantName, std::optional<QString>(QStringLiteral("Acme")));
    QCOMPARE(stored->tenantLogoUrl, std::optional<QString>(QStringLiteral("https://acme.example/logo.png")));
    QCOMPARE(stored->audience, audienceName(audience));
    QVERIFY(stored->can("tasks", "read"));
    QVERIFY(syncWait(AppLockStore(m_storage, m_clock, context().appLock).verify(destinationId, rightPin))
                .unlocked);
    QCOMPARE(m_homes, QStringList({home}));
    QVERIFY(m_homeSession == *stored);
    QCOMPARE(m_navigator->depth(), 1);
    QVERIFY(!m_navigator->topModel()); // the home stand-in has no model: the screen is gone
}

void LoginScreenTest::passwordWithSecondFactor()
{
    seed();
    m_fake.on("POST", "/staff/auth/login", {secondFactor(), signedIn()});
    profile();
    LoginScreen *screen = open();
    screen->setEmail(QStringLiteral("ana@acme.es"));
    syncWait(screen->submitAsync(QStringLiteral("pw")));
    QVERIFY(screen->codeStep());
    QCOMPARE(screen->error(), QString());
    QVERIFY(!screen->loading());
    QCOMPARE(screen->title(), QStringLiteral("Verifica tu acceso"));
    QCOMPARE(screen->subtitle(), QStringLiteral("Introduce el código de tu aplicación de autenticación."));
    QCOMPARE(screen->submitLabel(), QStringLiteral("Verificar y continuar"));

    // Only the code field is validated in the code step.
    screen->setCode(QStringLiteral(" 12345 "));
    syncWait(screen->submitAsync(QStringLiteral("pw")));
    // Five digits after trimming, so the screen refuses the code itself; the request count stays
    // at 1.
    QCOMPARE(screen->codeError(), QStringLiteral("Introduce los 6 dígitos."));
    QCOMPARE(m_fake.requestsTo("/staff/auth/login").size(), size_t(1));

    screen->setCode(QStringLiteral(" 246802 "));
    // The login is sent again in full, this time with the code in otp beside the address and
    // password.
    finishWithPin(screen->submitAsync(QStringLiteral("pw")));
    const auto logins = m_fake.requestsTo("/staff/auth/login");
    QCOMPARE(logins.size(), size_t(2));
    QCOMPARE(bodyText(logins[1], "email"), QStringLiteral("ana@acme.es"));
    QCOMPARE(bodyText(logins[1], "password"), QStringLiteral("pw"));
    QCOMPARE(bodyText(logins[1], "otp"), QStringLiteral("246802"));
    QCOMPARE(m_homes, QStringList({"staff"}));
}

void LoginScreenTest::googleSignIn()
{
    seed();
    GoogleServer google;
    google.install(m_fake, QStringLiteral("/staff"));
    profile();
    LoginScreen *screen = open();
    // The form is not validated for Google: the fields may be empty.
    finishWithPin(screen->signInWithGoogleAsync());

    // Anchored, so the match needs exactly 64 characters from the base64url alphabet; the intent
    // and the verifier both have this form but must differ.
    const QRegularExpression token(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{64}")));
    QVERIFY(token.match(google.intent).hasMatch());
    QCOMPARE(google.verifiers.size(), 1);
    const QString verifier = google.verifiers.first();
    QVERIFY(token.match(verifier).hasMatch());
    QVERIFY(verifier != google.intent);
    QCOMPARE(google.challenge.size(), 43);
    QCOMPARE(google.challenge, base64UrlSha256(verifier));
    QCOMPARE(google.otps, QStringList({"<none>"}));

    // The window got the provider's address and the scheme, never the verifier.
    QCOMPARE(m_webAuth->opened.size(), 1);
    QCOMPARE(m_webAuth->opened.first().host(), QStringLiteral("accounts.example.com"));
    QVERIFY(!m_webAuth->opened.first().toString().contains(verifier));
    QCOMPARE(m_webAuth->schemes, QStringList({"vantelia"}));
    // It waits for this sign-in's own answer only.
    QCOMPARE(m_webAuth->awaited.size(), 1);
    const WebAuthCallback awaited = m_webAuth->awaited.first();
    // Scheme, host and intent all have to fit: the second address has a foreign intent, the third
    // the right intent on another host.
    QVERIFY(awaited.matches(QUrl(QStringLiteral("vantelia://callback?intent=") + google.intent + "&code=c")));
    QVERIFY(!awaited.matches(QUrl(QStringLiteral("vantelia://callback?intent=forged&code=c"))));
    QVERIFY(!awaited.matches(QUrl(QStringLiteral("vantelia://other?intent=") + google.intent)));
    QVERIFY(m_fake.requestsTo("/staff/auth/login").empty());

    const std::optional<SessionData> stored = storedSession();
    QVERIFY(stored);
    QCOMPARE(stored->accessToken, QStringLiteral("tok-g"));
    QCOMPARE(stored->userId, qint64(42));
    QCOMPARE(m_homes, QStringList({"staff"}));
}

void LoginScreenTest::googleSecondFactorThenBackToPassword()
{
    seed();
    GoogleServer google;
    // Neither answer carries a token, so the session stored at the end can only come from the
    // password path.
    google.answers = {secondFactor(), FakeResponse::json({{"message", "Código incorrecto"}}, 422)};
    google.install(m_fake, QStringLiteral("/staff"));
    m_fake.on("POST", "/staff/auth/login", signedIn());
    profile();
    LoginScreen *screen = open();

    syncWait(screen->signInWithGoogleAsync());
    QVERIFY(screen->codeStep());
    QCOMPARE(screen->error(), QString());
    QVERIFY(!screen->loading());

    // "Verificar y continuar" completes the same Google sign-in with the trimmed code.
    screen->setCode(QStringLiteral("654321 "));
    // In the code step the password is not looked at, so an empty one does not stop the attempt.
    syncWait(screen->submitAsync(QString()));
    QCOMPARE(screen->error(), QStringLiteral("Código incorrecto"));
    QVERIFY(screen->codeStep());
    QCOMPARE(google.verifiers.size(), 2);
    // The code goes to the sign-in already begun: same verifier, same intent, and the window is
    // not opened a second time.
    QCOMPARE(google.verifiers[1], google.verifiers[0]);
    QCOMPARE(google.completeIntents, QStringList({google.intent, google.intent}));
    QCOMPARE(google.otps, QStringList({"<none>", "654321"}));
    QCOMPARE(m_webAuth->opened.size(), 1);

    // Back to the credentials: the code is gone and the password path signs in.
    screen->leaveCodeStep();
    QVERIFY(!screen->codeStep());
    QCOMPARE(screen->code(), QString());
    screen->setEmail(QStringLiteral("ana@acme.es"));
    finishWithPin(screen->submitAsync(QStringLiteral("pw")));
    const auto logins = m_fake.requestsTo("/staff/auth/login");
    QCOMPARE(logins.size(), size_t(1));
    QVERIFY(!hasKey(logins[0], "otp"));
    QCOMPARE(google.verifiers.size(), 2);
    QCOMPARE(storedSession()->accessToken, QStringLiteral("tok-1"));
}

void LoginScreenTest::googleCallbackWithAnotherIntent_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("other intent") << "intent=forged&code=c";
    QTest::newRow("no intent") << "code=c";
    QTest::newRow("intent twice") << "intent=%1&intent=forged";
    QTest::newRow("intent with a tail") << "intent=%1x";
}

void LoginScreenTest::googleCallbackWithAnotherIntent()
{
    QFETCH(QString, query);
    seed();
    GoogleServer google;
    google.install(m_fake, QStringLiteral("/staff"));
    // Captures query by value, as the lambda stays in m_webAuth after this function has returned.
    m_webAuth->answer = [query](const QUrl &authorize) {
        const QString state = QUrlQuery(authorize).queryItemValue(QStringLiteral("state"));
        return QUrl(QStringLiteral("vantelia://callback?") +
                    QString(query).replace(QStringLiteral("%1"), state));
    };
    LoginScreen *screen = open();
    syncWait(screen->signInWithGoogleAsync());
    QCOMPARE(screen->error(), QStringLiteral("La respuesta Google no corresponde a este inicio."));
    QVERIFY(google.verifiers.isEmpty());
    QVERIFY(!screen->loading());
    QVERIFY(!screen->codeStep());
    QVERIFY(nothingStored());
}

void LoginScreenTest::googleFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("error");
    // The window's own failures share one general text, while a message from the server is shown
    // as it came.
    QTest::newRow("window closed") << "cancelled"
                                   << "No fue posible completar el acceso con Google.";
    QTest::newRow("window refused the address") << "refused"
                                                << "No fue posible completar el acceso con Google.";
    QTest::newRow("start refused by the server") << "start"
                                                 << "Google no está configurado";
    QTest::newRow("start without address") << "no address"
                                           << "No se recibió la autorización de Google.";
    QTest::newRow("complete without token") << "no token"
                                            << "No se recibió token de acceso.";
}

void LoginScreenTest::googleFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, error);
    seed();
    GoogleServer google;
    // This one fails at the last step: start and window work, and completion succeeds with a user
    // but no token.
    if (failure == QLatin1String("no token"))
        google.answers = {FakeResponse::json({{"data", {{"user", {{"name", "Ana"}}}}}})};
    // The server is installed only for cases that get past the start, as these two answer the
    // start address themselves.
    if (failure == QLatin1String("start"))
        m_fake.on("POST", "/staff/auth/google/start",
                  FakeResponse::json({{"message", "Google no está configurado"}}, 422));
    else if (failure == QLatin1String("no address"))
        m_fake.on("POST", "/staff/auth/google/start", FakeResponse::json({{"data", Json::object()}}));
    else
        google.install(m_fake, QStringLiteral("/staff"));
    // The return type is spelled out because a body that only throws would give void, which the
    // QUrl function type does not accept.
    if (failure == QLatin1String("cancelled"))
        m_webAuth->answer = [](const QUrl &) -> QUrl { throw WebAuthCancelled(); };
    if (failure == QLatin1String("refused"))
        m_webAuth->answer = [](const QUrl &) -> QUrl { throw std::runtime_error("not https"); };
    profile();
    LoginScreen *screen = open();
    syncWait(screen->signInWithGoogleAsync());
    QCOMPARE(screen->error(), error);
    QVERIFY(!screen->loading());
    QVERIFY(!screen->codeStep());
    QVERIFY(nothingStored());
    QVERIFY(m_homes.isEmpty());
    // The profile is asked for only with a token in hand, and none of these cases gets one.
    QVERIFY(m_fake.requestsTo("/staff/auth/me").empty());
}

void LoginScreenTest::signInFailures_data()
{
    QTest::addColumn<QString>("loginAnswer");
    QTest::addColumn<int>("meStatus");
    QTest::addColumn<QString>("error");
    QTest::newRow("wrong credentials")
        << R"({"message":"Credenciales incorrectas"})" << 200 << "Credenciales incorrectas";
    QTest::newRow("no token") << R"({"data":{"user":{"name":"Ana"}}})" << 200
                              << "No se recibió token de acceso.";
    QTest::newRow("profile refused") << R"({"data":{"access_token":"t"}})" << 403 << "Sin acceso al perfil";
}

void LoginScreenTest::signInFailures()
{
    QFETCH(QString, loginAnswer);
    QFETCH(int, meStatus);
    QFETCH(QString, error);
    seed();
    // A row's loginAnswer has to be valid JSON, as the parse result is used directly.
    const Json answer = *json::parse(loginAnswer);
    // An answer with a message is an error and goes out as 401; the others are well-formed
    // successes with 200.
    m_fake.on("POST", "/staff/auth/login",
              FakeResponse::json(answer, json::member(answer, "message") ? 401 : 200));
    m_fake.on("GET", "/staff/auth/me", FakeResponse::json({{"message", "Sin acceso al perfil"}}, meStatus));
    LoginScreen *screen = open(QStringLiteral("La sesión local se ha borrado. Inicia sesión de nuevo."));
    screen->setEmail(QStringLiteral("ana@acme.es"));
    syncWait(screen->submitAsync(QStringLiteral("pw")));
    QCOMPARE(screen->error(), error);
    QVERIFY(!screen->loading());
    QVERIFY(!screen->codeStep());
    QCOMPARE(screen->email(), QStringLiteral("ana@acme.es"));
    QVERIFY(nothingStored());
    QVERIFY(m_homes.isEmpty());
}

void LoginScreenTest::storageFailure_data()
{
    QTest::addColumn<bool>("google");
    QTest::addColumn<QString>("error");
    QTest::newRow("password") << false << "No fue posible iniciar sesión. Inténtalo de nuevo.";
    QTest::newRow("google") << true << "No fue posible completar el acceso con Google.";
}

void LoginScreenTest::storageFailure()
{
    QFETCH(bool, google);
    QFETCH(QString, error);
    seed();
    GoogleServer server;
    server.install(m_fake, QStringLiteral("/staff"));
    m_fake.on("POST", "/staff/auth/login", signedIn());
    profile();
    // Nothing is written before the PIN page, so the sign-in still gets that far and fails when
    // the PIN is to be stored.
    m_storage->failWrites = true;
    LoginScreen *screen = open();
    screen->setEmail(QStringLiteral("ana@acme.es"));
    finishWithPin(google ? screen->signInWithGoogleAsync() : screen->submitAsync(QStringLiteral("pw")));
    QCOMPARE(screen->error(), error);
    QVERIFY(!screen->loading());
    QVERIFY(m_homes.isEmpty());
    // The cast gives QCOMPARE the same type on both sides. The PIN page is gone and the sign-in
    // screen is on top again.
    QCOMPARE(m_navigator->topModel(), static_cast<QObject *>(screen));
}

void LoginScreenTest::pinPageLeftByBack()
{
    seed();
    m_fake.on("POST", "/staff/auth/login", signedIn());
    profile();
    LoginScreen *screen = open();
    screen->setEmail(QStringLiteral("ana@acme.es"));
    auto attempt = screen->submitAsync(QStringLiteral("pw"));
    QVERIFY(pinPage());
    QVERIFY(m_navigator->back());
    syncWait(std::move(attempt));
    QCOMPARE(screen->error(),
             QStringLiteral("Debes crear un PIN para guardar la sesión en este dispositivo."));
    QVERIFY(!screen->loading());
    // Stricter than nothingStored: not even a write was tried.
    QVERIFY(m_storage->writtenKeys.isEmpty());
    QVERIFY(m_homes.isEmpty());
    QCOMPARE(m_navigator->topModel(), static_cast<QObject *>(screen));

    // The main button runs the whole sign-in again.
    finishWithPin(screen->submitAsync(QStringLiteral("pw")));
    // Two logins and two profile requests: the token from the first run was dropped, not kept for
    // the retry.
    QCOMPARE(m_fake.requestsTo("/staff/auth/login").size(), size_t(2));
    QCOMPARE(m_fake.requestsTo("/staff/auth/me").size(), size_t(2));
    QCOMPARE(m_homes, QStringList({"staff"}));
}

void LoginScreenTest::initialMessageShownOnce()
{
    seed();
    // The start has to work for the window to be reached, so the server is installed below
    // although the window is cancelled at once.
    m_webAuth->answer = [](const QUrl &) -> QUrl { throw WebAuthCancelled(); };
    GoogleServer google;
    google.install(m_fake, QStringLiteral("/staff"));
    const QString message =
        QStringLiteral("La sesión ha caducado o el CRM la ha reiniciado. Inicia sesión de nuevo.");
    LoginScreen *screen = open(message);
    QCOMPARE(screen->error(), message);
    // A refused submit keeps it; the next attempt replaces it, and it does not come back.
    syncWait(screen->submitAsync(QString()));
    QCOMPARE(screen->error(), message);
    syncWait(screen->signInWithGoogleAsync());
    QCOMPARE(screen->error(), QStringLiteral("No fue posible completar el acceso con Google."));
    syncWait(screen->loadDestination());
    QCOMPARE(screen->error(), QStringLiteral("No fue posible completar el acceso con Google."));

    // A sign-in attempt clears the error box while it runs.
    m_fake.on("POST", "/staff/auth/login", signedIn());
    profile();
    screen->setEmail(QStringLiteral("ana@acme.es"));
    auto attempt = screen->submitAsync(QStringLiteral("pw"));
    // Holds right after the call, before the event loop has run: the task clears the box on its
    // first stretch.
    QCOMPARE(screen->error(), QString());
    QVERIFY(pinPage());
    QVERIFY(m_navigator->back());
    syncWait(std::move(attempt));
}

void LoginScreenTest::validation_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("emailError");
    QTest::addColumn<QString>("passwordError");
    QTest::newRow("both empty") << ""
                                << ""
                                << "Indica tu correo."
                                << "Indica tu contraseña.";
    QTest::newRow("blank e-mail") << " \t "
                                  << "pw"
                                  << "Indica tu correo."
                                  << "";
    QTest::newRow("empty password") << "ana@acme.es"
                                    << ""
                                    << ""
                                    << "Indica tu contraseña.";
    // Only the address is trimmed before the check. Two spaces count as a password and go to the
    // server, which answers 401.
    QTest::newRow("blank password is typed") << "ana@acme.es"
                                             << "  "
                                             << ""
                                             << "";
}

void LoginScreenTest::validation()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, emailError);
    QFETCH(QString, passwordError);
    seed();
    m_fake.on("POST", "/staff/auth/login",
              FakeResponse::json({{"message", "Credenciales incorrectas"}}, 401));
    LoginScreen *screen = open();
    screen->setEmail(email);
    syncWait(screen->submitAsync(password));
    QCOMPARE(screen->emailError(), emailError);
    QCOMPARE(screen->passwordError(), passwordError);
    // A row without expected errors is a valid form and must reach the server once; the others
    // must send nothing and leave the error box empty, since their errors belong to the fields.
    const bool valid = emailError.isEmpty() && passwordError.isEmpty();
    QCOMPARE(m_fake.requestsTo("/staff/auth/login").size(), size_t(valid ? 1 : 0));
    QCOMPARE(screen->error(), valid ? QStringLiteral("Credenciales incorrectas") : QString());

    // Typing does not validate; the next submit does.
    screen->setEmail(QStringLiteral("ana@acme.es"));
    QCOMPARE(screen->emailError(), emailError);
    syncWait(screen->submitAsync(QStringLiteral("pw")));
    QCOMPARE(screen->emailError(), QString());
    QCOMPARE(screen->passwordError(), QString());
}

void LoginScreenTest::noDestination()
{
    // Without seed there is no destination, and the screen falls back to the staff texts.
    LoginScreen *screen = open();
    QVERIFY(!screen->hasDestination());
    QCOMPARE(screen->destinationLabel(), QStringLiteral("Selecciona un destino"));
    QCOMPARE(screen->destinationCaption(), QString());
    QCOMPARE(screen->subtitle(), QStringLiteral("Acceso del equipo."));
    QCOMPARE(screen->brandSubtitle(), QStringLiteral("Espacio operativo del equipo"));
    const QString error = QStringLiteral("Añade y selecciona un destino CRM desde configuración.");
    // Both ways in meet this check first: the empty form gives no field errors, and neither a
    // request nor a window follows.
    syncWait(screen->submitAsync(QString()));
    QCOMPARE(screen->error(), error);
    QCOMPARE(screen->emailError(), QString()); // no validation without a destination
    syncWait(screen->signInWithGoogleAsync());
    QCOMPARE(screen->error(), error);
    QVERIFY(m_fake.requests().empty());
    QVERIFY(m_webAuth->opened.isEmpty());
}

void LoginScreenTest::unreadableDestinations()
{
    seed();
    // Set after seed, so the destination is saved and it is the reading that fails.
    m_preferences->failReads = true;
    LoginScreen *screen = open(QStringLiteral("La sesión local se ha borrado. Inicia sesión de nuevo."));
    QVERIFY(!screen->hasDestination());
    QCOMPARE(screen->error(),
             QStringLiteral(
                 "No fue posible leer los destinos guardados. Abre configuración e inténtalo de nuevo."));
    syncWait(screen->submitAsync(QStringLiteral("pw")));
    QCOMPARE(screen->error(), QStringLiteral("Añade y selecciona un destino CRM desde configuración."));
}

void LoginScreenTest::secondTapWhileLoadingIgnored()
{
    seed();
    GoogleServer google;
    google.install(m_fake, QStringLiteral("/staff"));
    // Holds the answer back, so the taps below meet a sign-in that is still running.
    m_fake.on("POST", "/staff/auth/login", signedIn().afterHeaders(300ms));
    profile();
    LoginScreen *screen = open();
    screen->setEmail(QStringLiteral("ana@acme.es"));
    auto attempt = screen->submitAsync(QStringLiteral("pw"));
    QVERIFY(screen->loading());
    // These calls are not awaited, so their effect is judged later: finishWithPin runs the event
    // loop, and a request they had started would show in the counts.
    screen->submit(QStringLiteral("pw"));
    screen->signInWithGoogle();
    screen->openSettings();
    QCOMPARE(m_navigator->depth(), 1);
    finishWithPin(std::move(attempt));
    QCOMPARE(m_fake.requestsTo("/staff/auth/login").size(), size_t(1));
    QVERIFY(m_fake.requestsTo("/staff/auth/google/start").empty());
    QVERIFY(m_webAuth->opened.isEmpty());
    QCOMPARE(m_homes, QStringList({"staff"}));
}

void LoginScreenTest::settingsChangeTheDestination()
{
    seed();
    GoogleServer google;
    google.answers = {secondFactor()};
    google.install(m_fake, QStringLiteral("/staff"));
    m_fake.on("POST", "/portal/auth/login", signedIn("tok-p"));
    // Only the portal gets a profile, because the staff sign-in stops at the code step.
    profile(QStringLiteral("/portal"));
    LoginScreen *screen = open();
    syncWait(screen->signInWithGoogleAsync());
    QVERIFY(screen->codeStep());

    // Runs until the settings page is left, so it is awaited only after back.
    auto settings = screen->openSettingsAsync();
    QTRY_VERIFY(qobject_cast<DestinationSettingsScreen *>(m_navigator->topModel()));
    screen->openSettings(); // a second tap does not stack the page again
    QCOMPARE(m_navigator->depth(), 2);
    const QString portalId = QStringLiteral("dest-2");
    // Changes the store behind the open settings page. Both destinations share one address and
    // differ in audience, so the request path shows which was used: /staff or /portal.
    syncWait(DestinationStore(m_preferences)
                 .saveAll({{destinationId, m_base, QStringLiteral("Acme Taller"), CrmAudience::staff},
                           {portalId, m_base, QStringLiteral("Portal Acme"), CrmAudience::portal}},
                          portalId));
    QVERIFY(m_navigator->back());
    syncWait(std::move(settings));

    QCOMPARE(screen->destinationLabel(), QStringLiteral("Portal Acme"));
    QCOMPARE(screen->destinationCaption(), QStringLiteral("Portal cliente"));
    QCOMPARE(screen->subtitle(), QStringLiteral("Acceso al portal cliente."));
    // The pending Google sign-in belonged to the other destination.
    QVERIFY(!screen->codeStep());
    screen->setEmail(QStringLiteral("cliente@acme.es"));
    finishWithPin(screen->submitAsync(QStringLiteral("pw")));
    // Still the one completion from before the change: the submit went to the portal login, not to
    // the pending Google sign-in.
    QCOMPARE(google.verifiers.size(), 1);
    QCOMPARE(m_fake.requestsTo("/portal/auth/login").size(), size_t(1));
    QCOMPARE(m_homes, QStringList({"portal"}));
    QCOMPARE(m_homeSession->destinationId, portalId);
    QVERIFY(syncWait(SessionStore(m_storage, m_preferences).load(portalId)));
}

QTEST_MAIN(LoginScreenTest)
#include "login_screen_test.moc"
