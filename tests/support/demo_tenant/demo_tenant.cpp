/*
 * Plays the part of a small demo tenant behind a fake server: it signs accounts in and answers the
 * app's requests for records, modules and portal content. The constructor makes the accounts,
 * restores stored sessions, seeds the records and registers the routes; a request that no route
 * takes passes along a chain of handlers until one answers. Both ways test the offline switch
 * first. Requests that need a session then go through forUser, which finds the account by its
 * bearer token and replays the recorded answer for a repeated operation id. Sessions can outlive
 * the process through the session file, while recorded answers stay in memory.
 */
#include "demo_tenant.h"

#include "demo_energy.h"
#include "demo_contacts.h"
#include "demo_finance_composer.h"
#include "demo_dashboard.h"
#include "demo_sample_data.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

namespace test_support {

namespace {

// The two audience names do several jobs: they are the first segment of the API path, the prefix
// of accountKey and, for the portal, the audience under which records are looked up. Some routes
// below spell them out as literals, so a changed name must be changed there too.
const QString staff = QStringLiteral("staff");
const QString portal = QStringLiteral("portal");

/// Ten letters and digits in two groups, without the look-alikes (0/o, 1/l/i).
QString drawPassword()
{
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 10; ++i) {
        // The hyphen goes in before the sixth character, so the result has 11 characters, five on
        // each side, and the hyphen must be typed at login as well.
        if (i == 5)
            password += QLatin1Char('-');
        password += alphabet[int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    }
    return password;
}

QString drawCode()
{
    // The draw runs from 0 to 999999 and is padded with zeros to six digits: 42 becomes "000042".
    // The code stays a string because login compares it as text, where "42" would not match.
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000u), 6, 10, QLatin1Char('0'));
}

QString drawToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // The buffer starts uninitialised, so the fill must cover all of it: 32 bytes are 8 words of 4
    // bytes. A length that is not a multiple of 4 would leave its last bytes unset. The token is
    // then 64 hex digits.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

// Sessions are stored and looked up under this hash, so neither the session map nor the session
// file holds a token that could be sent as it stands. login, signedIn, logout and the stored file
// must all use the same form, or existing sessions are no longer found.
QByteArray tokenHash(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

QString accountKey(const DemoAccount &account)
{
    return account.audience + QLatin1Char(':') + account.email;
}

QString bearerToken(const RecordedRequest &request)
{
    const QByteArray value = request.header("Authorization");
    // The scheme is matched with its capital letter and one space, seven characters in all, which
    // is what mid(7) cuts off. Any other header gives an empty token, which signedIn takes as no
    // session.
    if (!value.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(value.mid(7)).trimmed();
}

FakeResponse refusal(int status, const char *message)
{
    return FakeResponse::json(Json{{"message", message}}, status);
}

// Pictures and the version manifest are served outside the API, without a session, as a
// tenant's web host and the service's download host serve them.
const QString logoPath = QStringLiteral("/demo/logo.svg");
const QString manifestPath = QStringLiteral("/apps/vantelia-version.json");

// The path holds the id without the audience, so ids must differ across staff and portal accounts;
// otherwise two accounts would claim the same picture route.
QString avatarPath(qint64 userId)
{
    return QStringLiteral("/demo/avatars/%1.svg").arg(userId);
}

QByteArray logoSvg()
{
    return QByteArrayLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' width='96' height='96' viewBox='0 0 96 96'>"
        "<rect width='96' height='96' rx='20' fill='#2B6682'/>"
        "<path d='M24 26h12l12 32 12-32h12L54 72H42z' fill='#FFFFFF'/>"
        "<circle cx='72' cy='24' r='8' fill='#4CA878'/></svg>");
}

QByteArray avatarSvg(const QString &name, const char *colour)
{
    QString initials;
    // Takes the first letter of at most two words: "Ana Martín" gives "AM" and a single name gives
    // one letter. Skipping empty parts keeps at(0) off an empty string when the name has double
    // spaces.
    for (const QString &part : name.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 2))
        initials += part.at(0).toUpper();
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='96' height='96' viewBox='0 0 96 96'>"
                          "<rect width='96' height='96' fill='%1'/>"
                          "<text x='48' y='60' font-family='Roboto, sans-serif' font-size='36' font-weight='700' "
                          "fill='#FFFFFF' text-anchor='middle'>%2</text></svg>")
        .arg(QString::fromLatin1(colour), initials.toHtmlEscaped())
        .toUtf8();
}

/// A build newer than every build of the app, so that the demo shows the update notice.
Json versionManifest(const QString &baseUrl)
{
    // The base URL is passed in for each request, so the download link leads back to the same fake
    // server that sent the manifest.
    const std::string download = (baseUrl + QStringLiteral("/apps/vantelia-descarga.html")).toStdString();
    return Json{{"version", "1.1.0"},
                {"build", 999},
                {"minimum_build", 1},
                {"url", download},
                {"message", "Versión de demostración con mejoras en la agenda."}};
}

Json tenantObject(const QString &baseUrl)
{
    return Json{{"name", "Vantelia Demo"}, {"city", "Madrid"}, {"logo_url", json::ss(baseUrl + logoPath)}};
}

// Sent with the staff profile to tell the app what the account may do in each area. The chat-only
// account gets a different set, chosen in the handler for "me".
Json staffCapabilities()
{
    const Json read = Json{{"read", true}};
    return Json{
        {"tasks", {{"read", true}, {"create", true}, {"complete", true}}},
        {"notes", {{"read", true}, {"create", true}, {"update", true}}},
        {"clients", {{"read", true}, {"create", true}}},
        {"prospects", {{"read", true}, {"create", true}}},
        {"finance", read},
        {"proposals", {{"read", true}, {"write", true}}},
        {"invoices", {{"read", true}, {"write", true}}},
        {"expenses", {{"read", true}, {"create", true}, {"update", true}, {"delete", true}}},
        {"chat", {{"read", true}, {"post", true}}},
        {"tickets", read},
        {"forms", read},
        {"bookings", read},
        {"calendar", {{"read", true}, {"create", true}}},
    };
}

} // namespace

// The order matters: loadSessions drops entries whose account it does not find, so the accounts
// must exist first, and the avatar loop reads them too. The handlers capture this, so the tenant
// must stay alive and at its address for as long as the fake server can call them.
DemoTenant::DemoTenant(FakeCrm &crm, QString sessionFile, QString offlineFile)
    : m_crm(crm), m_sessionFile(std::move(sessionFile)), m_offlineFile(std::move(offlineFile))
{
    // Passwords and the code are drawn anew for each tenant, yet restored sessions go on working
    // because they are tied to audience and address, not to the password. The last field is the
    // second-step code; where it is empty, login asks for the password alone.
    m_accounts = {
        {staff, 1, QStringLiteral("Ana Martín"), QStringLiteral("ana@demo.vantelia.test"), drawPassword(),
         QString()},
        {staff, 2, QStringLiteral("Luis Romero"), QStringLiteral("luis@demo.vantelia.test"), drawPassword(),
         drawCode()},
        {staff, demo_dashboard::chatOnlyUserId, QStringLiteral("Sara Ruiz"), QStringLiteral("sara@demo.vantelia.test"),
         drawPassword(), QString()},
        {portal, 101, QStringLiteral("Marta Gil"), QStringLiteral("cliente@demo.vantelia.test"),
         drawPassword(), QString()},
    };
    loadSessions();
    seedSampleRecords(m_records);
    addDemoContacts(m_records);

    for (const QString &audience : {staff, portal}) {
        const QString auth = QLatin1Char('/') + audience + QStringLiteral("/auth/");
        serve("POST", auth + QStringLiteral("login"),
              [this, audience](const RecordedRequest &request) { return login(audience, request); });
        for (const QString &step : {QStringLiteral("google/start"), QStringLiteral("google/complete")})
            serve("POST", auth + step, [](const RecordedRequest &) {
                return refusal(400, "El acceso con Google no está configurado en este CRM de demostración.");
            });
        serve("GET", auth + QStringLiteral("me"), [this, audience](const RecordedRequest &request) {
            return forUser(audience, request, [this](const DemoAccount &account) {
                // The address is asked for on each request rather than kept from construction, so
                // the picture links fit the server as it is when it answers.
                const QString base = m_crm.baseUrl();
                Json data{{"id", account.id},
                          {"name", json::ss(account.name)},
                          {"email", json::ss(account.email)},
                          {"avatar_url", json::ss(base + avatarPath(account.id))},
                          {"tenant", tenantObject(base)}};
                data["capabilities"] = account.audience == staff
                                           ? (account.id == demo_dashboard::chatOnlyUserId
                                                  ? demo_dashboard::chatOnlyCapabilities()
                                                  : staffCapabilities())
                                           : Json{{"tickets", {{"read", true}, {"create", true}}}};
                return FakeResponse::json(Json{{"data", data}});
            });
        });
    }

    // Makes a handler that gives the same answer to any signed-in account of one audience. The
    // handler owns a copy of the answer, taken at construction; the inner lambda may refer to that
    // copy because forUser calls it before returning.
    const auto fixed = [this](const QString &audience, Json answer) {
        return [this, audience, answer](const RecordedRequest &request) {
            return forUser(audience, request,
                           [&answer](const DemoAccount &) { return FakeResponse::json(answer); });
        };
    };
    serve("GET", logoPath,
          [](const RecordedRequest &) { return FakeResponse::raw(200, "image/svg+xml", logoSvg()); });
    static constexpr const char *avatarColours[] = {"#C58B27", "#4CA878", "#72B7D3", "#B43831"};
    for (std::size_t i = 0; i < m_accounts.size(); ++i) {
        // The picture is drawn once here and copied into its handler. Colours repeat after the
        // fourth account: index 4 would take colour 4 % 4 = 0 again.
        const QByteArray picture = avatarSvg(m_accounts[i].name, avatarColours[i % std::size(avatarColours)]);
        serve("GET", avatarPath(m_accounts[i].id),
              [picture](const RecordedRequest &) { return FakeResponse::raw(200, "image/svg+xml", picture); });
    }
    serve("GET", manifestPath,
          [this](const RecordedRequest &) { return FakeResponse::json(versionManifest(m_crm.baseUrl())); });
    serve("GET", QStringLiteral("/apps/vantelia-descarga.html"), [](const RecordedRequest &) {
        return FakeResponse::raw(200, "text/html; charset=utf-8",
                                 QByteArrayLiteral("<!doctype html><meta charset='utf-8'><title>Vantelia</title>"
                                                   "<p>Vantelia 1.1.0 (demostración): no hay nada que descargar.</p>"));
    });
    serve("POST", QStringLiteral("/staff/auth/heartbeat"), fixed(staff, Json{{"data", {{"online", true}}}}));
    std::vector<Json> ownModules = DemoModules::modules();
    // The time clock goes in second place: own modules A, B, C are listed as A, time clock, B, C,
    // followed by the four modules added below. front() needs at least one own module.
    Json modules = Json::array({ownModules.front(), DemoTimeClock::module()});
    for (std::size_t i = 1; i < ownModules.size(); ++i)
        modules.push_back(ownModules[i]);
    modules.push_back(DemoWorkshop::module());
    modules.push_back(DemoVehicleCapture::module());
    modules.push_back(DemoWorkReports::module());
    modules.push_back(demo_energy::module());
    serve("GET", QStringLiteral("/staff/modules"), fixed(staff, Json{{"items", modules}}));
    serve("GET", QStringLiteral("/staff/modules/energia/board"), fixed(staff, demo_energy::board()));
    // These routes come with their whole path, while the loops below receive just an action and
    // put "/staff/modules/", the slug and a slash before it. The request can be captured by
    // reference because forUser runs the answer before it returns.
    for (const auto &[method, path] : DemoModules::routes())
        serve(method, path, [this](const RecordedRequest &request) {
            return forUser(staff, request, [this, &request](const DemoAccount &) { return m_modules.answer(request); });
        });
    for (const auto &[method, action] : DemoTimeClock::routes())
        serve(method, QStringLiteral("/staff/modules/") + DemoTimeClock::slug() + QLatin1Char('/') + action,
              [this](const RecordedRequest &request) {
                  return forUser(staff, request, [this, &request](const DemoAccount &account) {
                      // The account key goes along with the request, so the time clock can tell
                      // who is asking; the work reports below get it for the same purpose.
                      return m_timeClock.answer(request, accountKey(account));
                  });
              });
    for (const auto &[method, action] : DemoWorkshop::routes())
        serve(method, QStringLiteral("/staff/modules/") + DemoWorkshop::slug() + QLatin1Char('/') + action,
              [this](const RecordedRequest &request) {
                  return forUser(staff, request, [this, &request](const DemoAccount &) { return m_workshop.answer(request); });
              });
    for (const auto &[method, action] : DemoVehicleCapture::routes())
        serve(method, QStringLiteral("/staff/modules/") + DemoVehicleCapture::slug() + QLatin1Char('/') + action,
              [this](const RecordedRequest &request) {
                  return forUser(staff, request,
                                 [this, &request](const DemoAccount &) { return m_vehicleCapture.answer(request); });
              });
    for (const auto &[method, action] : DemoWorkReports::routes())
        serve(method, QStringLiteral("/staff/modules/") + DemoWorkReports::slug() + QLatin1Char('/') + action,
              [this](const RecordedRequest &request) {
                  return forUser(staff, request, [this, &request](const DemoAccount &account) {
                      return m_workReports.answer(request, accountKey(account));
                  });
              });
    serve("GET", QStringLiteral("/portal/summary"), [this](const RecordedRequest &request) {
        return forUser(portal, request, [this](const DemoAccount &) { return portalSummary(); });
    });
    serve("POST", QStringLiteral("/portal/auth/logout"),
          [this](const RecordedRequest &request) { return logout(request); });
    // Requests without a route of their own do not pass through serve, so the offline test is
    // repeated here. Without it, lists and record changes would still be answered while the tenant
    // is offline.
    crm.otherwise([this](const RecordedRequest &request) {
        return offline() ? FakeResponse::close() : otherRequest(request);
    });
}

// The switch is the mere existence of a file, whatever it contains, and it is looked up anew for
// each request. Creating or deleting the file therefore takes effect at the next request without a
// restart. With no path given the tenant stays online.
bool DemoTenant::offline() const
{
    return !m_offlineFile.isEmpty() && QFileInfo::exists(m_offlineFile);
}

// Routes of the tenant should be registered through here and not on m_crm directly, since this
// wrapper is what makes them follow the offline switch.
void DemoTenant::serve(const QByteArray &method, const QString &apiPath, FakeCrm::Handler handler)
{
    // Offline the tenant hangs up without an answer and changes nothing: the app sees no connection.
    m_crm.onHandler(method, apiPath, [this, handler = std::move(handler)](const RecordedRequest &request) {
        return offline() ? FakeResponse::close() : handler(request);
    });
}

FakeResponse DemoTenant::portalSummary() const
{
    qint64 open = 0;
    qint64 answered = 0;
    for (const Json &ticket : m_records.records(portal, QStringLiteral("tickets"))) {
        const QString status = json::textOf(ticket, "status");
        // Adds one for each ticket that is not closed, so a ticket answered by staff counts in
        // both figures: with one "closed" and two "answered_staff" tickets, open is 2 and answered
        // is 2.
        open += status != QLatin1String("closed");
        answered += status == QLatin1String("answered_staff");
    }
    return FakeResponse::json(Json{
        {"data", {{"tickets", {{"open", open}, {"answered_staff", answered}}}, {"upcoming_meetings", m_portal.upcomingMeetings()}}}});
}

// Runs outside forUser because there is no session yet, so operation ids play no part and each
// successful login opens a further session beside the earlier ones. The checks go from body to
// password to code, and the session is stored after the last of them.
FakeResponse DemoTenant::login(const QString &audience, const RecordedRequest &request)
{
    if (!request.json || !request.json->is_object())
        return refusal(400, "La solicitud no es válida.");
    // The typed address is trimmed and lowered, then compared exactly, so addresses in the account
    // list must be in lower case. The password is compared as typed, spaces included.
    const QString email = json::textOf(*request.json, "email").trimmed().toLower();
    const QString password = json::textOf(*request.json, "password");
    const auto found = std::find_if(m_accounts.begin(), m_accounts.end(), [&](const DemoAccount &account) {
        return account.audience == audience && account.email == email && account.password == password;
    });
    // The same answer for an unknown address and a wrong password: it tells nobody who has an account.
    if (found == m_accounts.end())
        return refusal(401, "El correo electrónico o la contraseña no son correctos.");
    // Reached with the right password, so a wrong one does not reveal that a code is needed. A
    // missing code and a wrong one both give 401, but the missing one also carries
    // "two_factor_required", by which the app can tell that it should ask for the code.
    if (!found->code.isEmpty()) {
        const QString code = json::textOf(*request.json, "otp").trimmed();
        if (code.isEmpty())
            return FakeResponse::json(
                Json{{"message", "Introduce el código de verificación de tu aplicación de autenticación."},
                     {"error_code", "two_factor_required"}},
                401);
        if (code != found->code)
            return refusal(401, "El código de verificación no es correcto.");
    }

    // The plain token leaves in this answer alone; the map and the file keep its hash. It cannot
    // be read back later, so a client that loses it has to sign in again.
    const QString token = drawToken();
    m_sessions.insert(tokenHash(token), accountKey(*found));
    saveSessions();
    const Json user{{"id", found->id}, {"name", json::ss(found->name)}, {"email", json::ss(found->email)}};
    Json data{{"access_token", json::ss(token)}, {"token_type", "Bearer"}};
    data[audience == staff ? "user" : "client"] = user;
    return FakeResponse::json(Json{{"data", data}});
}

FakeResponse DemoTenant::logout(const RecordedRequest &request)
{
    return forUser(portal, request, [this, &request](const DemoAccount &) {
        // Ends the session of the token that was sent; other sessions of the same account stay
        // open. Saving straight after keeps the removed one from returning at the next start.
        m_sessions.remove(tokenHash(bearerToken(request)));
        saveSessions();
        return FakeResponse::json(Json{{"message", "Sesión cerrada."}});
    });
}

// Finds the account through the token's hash and requires it to belong to the audience asked for:
// a staff token on a portal route gives null. The pointer leads into m_accounts, so it holds as
// long as that list is not changed.
const DemoAccount *DemoTenant::signedIn(const QString &audience, const RecordedRequest &request) const
{
    const QString token = bearerToken(request);
    if (token.isEmpty())
        return nullptr;
    // An unknown token yields an empty key, which matches no account because each account key
    // contains at least a colon.
    const QString key = m_sessions.value(tokenHash(token));
    for (const DemoAccount &account : m_accounts) {
        if (account.audience == audience && accountKey(account) == key)
            return &account;
    }
    return nullptr;
}

// Checks the session before anything else, so a recorded answer is not handed out without one. The
// answer function runs at most once, and before this returns, which is why callers may capture
// their locals by reference.
FakeResponse DemoTenant::forUser(const QString &audience, const RecordedRequest &request,
                                 const std::function<FakeResponse(const DemoAccount &)> &answer)
{
    const DemoAccount *account = signedIn(audience, request);
    if (!account)
        return refusal(401, "La sesión no es válida o ha caducado.");
    const QByteArray method = request.method.toUpper();
    const QString operationId =
        method == "GET" || method == "HEAD" ? QString() : DemoRecordStore::operationIdOf(request);
    // Reads and changes without an operation id are carried out each time they arrive, so two
    // equal posts without an id make two changes.
    if (operationId.isEmpty())
        return answer(*account);
    // One place for every handler: a change whose answer was lost is sent again under its id.
    const QString key = accountKey(*account) + QLatin1Char('\n') + operationId;
    // The account is part of the key, so two accounts may use the same id without meeting. For one
    // account, an id seen on the same method and path returns the stored response without running
    // the change again; on another method or path it gives 409.
    if (const auto seen = m_answered.constFind(key); seen != m_answered.constEnd()) {
        if (seen->method == method && seen->path == request.apiPath)
            return seen->response;
        return refusal(409, "Este identificador de operación ya se usó en otra solicitud.");
    }
    FakeResponse response = answer(*account);
    // A refusal such as 422 is recorded like a success, so a corrected message needs a new
    // operation id. A connection closed without an answer is not recorded, and a repeat runs the
    // handler again.
    if (!response.closeWithoutAnswer)
        m_answered.insert(key, Answered{method, request.apiPath, response});
    return response;
}

// Each helper returns an empty optional for a request that is not its own, and the first one to
// answer wins, so their order decides who gets a path that two could take. Paths outside both
// audiences get 404 before any session is looked at.
FakeResponse DemoTenant::otherRequest(const RecordedRequest &request)
{
    const QString path = request.apiPath;
    QString audience;
    if (request.form >= 0 && path.startsWith(QStringLiteral("/staff/")))
        audience = staff;
    else if (request.form >= 0 && path.startsWith(QStringLiteral("/portal/")))
        audience = portal;
    else
        return refusal(404, "Ruta no encontrada");
    return forUser(audience, request, [this, &request, &audience](const DemoAccount &account) {
        if (std::optional<FakeResponse> chat = m_chat.answer(request, account.id, account.name))
            return *chat;
        // Stands before the general record store so that a message posted from the portal is
        // appended to its ticket or topic here first.
        if (std::optional<FakeResponse> posted = portalMessage(request, account))
            return *posted;
        if (std::optional<FakeResponse> kept = m_records.answer(request))
            return *kept;
        if (audience == portal) {
            if (std::optional<FakeResponse> content = m_portal.answer(request))
                return *content;
        }
        if (audience == staff) {
            if (std::optional<FakeResponse> agenda = m_calendar.answer(request))
                return *agenda;
            if (std::optional<FakeResponse> budget = m_budgets.answer(request))
                return *budget;
            if (std::optional<FakeResponse> invoice = m_invoices.answer(request))
                return *invoice;
            if (std::optional<FakeResponse> form = demoFinanceComposer(request))
                return *form;
        }
        // Every other list a screen asks for is there and empty, in each of the shapes the app reads.
        if (request.method == "GET")
            return FakeResponse::json(Json{{"data", {{"items", Json::array()}}}, {"items", Json::array()}});
        // Reached by requests other than GET that no helper took, so the app gets a clear refusal
        // instead of a success for something that was not stored.
        return refusal(403, "El CRM de demostración no guarda estos cambios.");
    });
}

std::optional<FakeResponse> DemoTenant::portalMessage(const RecordedRequest &request,
                                                      const DemoAccount &account)
{
    // The pattern must match the whole path: "/portal/tickets/12/messages" gives the kind
    // "tickets" and the id 12. Nine digits at most keep the id well within a 64-bit number; a
    // longer one does not match, and the request passes to the next helper.
    static const QRegularExpression path(QRegularExpression::anchoredPattern(
        QStringLiteral("/portal/(tickets|chat/topics)/(\\d{1,9})/messages")));
    const QRegularExpressionMatch match = path.match(request.apiPath);
    if (account.audience != portal || request.method != "POST" || !match.hasMatch())
        return std::nullopt;
    const QString text = request.json && request.json->is_object()
                             ? json::textOf(*request.json, "message").trimmed()
                             : QString();
    // A missing body, one that is not an object and a text of nothing but spaces all end up here.
    if (text.isEmpty())
        return refusal(422, "El mensaje no puede estar vacío.");
    const QString kind = match.captured(1);
    // Tickets and chat topics keep their messages in different shapes, so the new one must take
    // the shape of its kind. The same object is stored and sent back.
    const Json message = kind == QLatin1String("tickets")
                             ? Json{{"is_staff_reply", false}, {"message_text", json::ss(text)}}
                             : Json{{"actor", {{"type", "client"}, {"name", json::ss(account.name)}}},
                                    {"body_text", json::ss(text)}};
    const bool added =
        m_records.change(portal, kind, match.captured(2).toLongLong(), [&message](Json &record) {
            // A record without a message list, or with something else under that name, gets an
            // empty list first, because push_back needs an array.
            if (!record.contains("messages") || !record["messages"].is_array())
                record["messages"] = Json::array();
            record["messages"].push_back(message);
        });
    if (!added)
        return refusal(404, "Registro no encontrado.");
    return FakeResponse::json(Json{{"data", message}}, 201);
}

// Starts with no sessions when the file is not set, cannot be opened or cannot be parsed, and does
// not stop the tenant from starting.
void DemoTenant::loadSessions()
{
    if (m_sessionFile.isEmpty())
        return;
    QFile file(m_sessionFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    const std::optional<Json> stored = json::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!stored)
        return; // an unreadable file only means signing in again
    for (const Json &entry : json::objectsOf(*stored, "sessions")) {
        const QString key = json::textOf(entry, "account");
        const QByteArray hash = json::textOf(entry, "token_sha256").toLatin1();
        // Sessions of accounts that are no longer in the list are left out here, and they vanish
        // from the file at the next save, which writes just what the map holds.
        const bool known = std::any_of(m_accounts.begin(), m_accounts.end(), [&](const DemoAccount &account) {
            return accountKey(account) == key;
        });
        if (known && !hash.isEmpty())
            m_sessions.insert(hash, key);
    }
}

// Writes the whole map anew after each login and logout, in the field names that loadSessions
// reads, so both must change together.
void DemoTenant::saveSessions() const
{
    if (m_sessionFile.isEmpty())
        return;
    Json sessions = Json::array();
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it)
        sessions.push_back(Json{{"token_sha256", it.key().toStdString()}, {"account", json::ss(it.value())}});
    QSaveFile file(m_sessionFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Set before the content is written, so the session data is at no time in a file with wider
    // permissions.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QByteArray::fromStdString(Json{{"sessions", sessions}}.dump(2)));
    // QSaveFile writes to a temporary file and puts it in place of the old one here. Without this
    // call the new content is discarded, and if writing failed the earlier file stays whole.
    file.commit();
}

} // namespace test_support
