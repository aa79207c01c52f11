// The named calls of CrmApi besides requestJson: profile, presence beat, lists, sign-in and
// byte downloads. All of them run the shared candidate loop of crm_api_detail.h.

#include "crm_api.h"

#include "crm_api_detail.h"

namespace {

using namespace crm_api_detail;

// Built once on first use and returned by reference afterwards. downloadBytesOnce uses these texts
// for every transport failure except a body over the size limit, which it words itself.
const TransportTexts &downloadTransportTexts()
{
    // The values are positional, in the order of TransportTexts: socket, other, timeout. Swapping
    // two still compiles but shows the user the wrong text.
    static const TransportTexts texts{
        QStringLiteral("No hay conexión con el CRM."),
        QStringLiteral("No fue posible conectar con el CRM."),
        QStringLiteral("El CRM ha tardado demasiado en responder."),
    };
    return texts;
}

// The tail comes without a leading slash because the prefix ends with one: portal with "login"
// gives "/portal/auth/login". Any audience other than portal takes the staff prefix.
QString authPath(CrmAudience audience, const QString &tail)
{
    return (audience == CrmAudience::portal ? QStringLiteral("/portal/auth/")
                                            : QStringLiteral("/staff/auth/")) +
           tail;
}

// Returns the failure so that the caller's own `throw` ends its path. It carries no status, so
// isTransient() is false and withRetries does not repeat the exchange on the same address.
CrmApiException missingToken()
{
    return CrmApiException(QStringLiteral("No se recibió token de acceso."),
                           CrmApiErrorKind::invalidResponse);
}

// Shared by both sign-in readers, so password and Google sign-in fill the same fields. Fields not
// set here keep the defaults of SessionData.
SessionData signedInSession(CrmAudience audience, const QString &crmUrl, const QString &destinationId,
                            QString email, QString accessToken, std::optional<QString> displayName)
{
    SessionData session;
    session.destinationId = destinationId;
    session.crmUrl = crmUrl;
    session.email = std::move(email);
    session.accessToken = std::move(accessToken);
    session.displayName = std::move(displayName);
    session.audience = audienceName(audience);
    return session;
}

/// The text of object.first.second, none when any step is missing or null.
std::optional<QString> nestedText(const Json &object, std::string_view first, std::string_view second)
{
    const Json *outer = json::member(object, first);
    return outer ? json::optionalTextOf(*outer, second) : std::nullopt;
}

// One sign-in exchange: no token, no operation id. `read` checks the answer; its failure is an
// invalid answer and so moves on to the other candidate before anything is remembered.
template <typename T> QCoro::Task<T> postSignIn(QString uri, Json body, std::function<T(const Json &)> read)
{
    // The three empty strings stand for the access token, the operation id and the token header
    // name, none of which exist before sign-in.
    const Json answer =
        co_await requestOnce(uri, QStringLiteral("POST"), QString(), std::move(body), QString(), QString());
    co_return read(answer);
}

// Passing nullopt as the recovery session keeps a 401 with the caller: a wrong password must not
// start recovery of a session. The body is captured by value because each attempt needs its own
// copy, up to three per candidate address.
template <typename T>
QCoro::Task<T> signIn(QString crmUrl, QString path, Json body, std::function<T(const Json &)> read)
{
    auto call = runCandidates<T>(
        crmUrl, path, [body, read](QString uri) { return postSignIn<T>(uri, body, read); }, std::nullopt);
    co_return co_await std::move(call);
}

// One GET that returns the body undecoded, which is why it builds its own request and maps the
// statuses itself instead of going through requestOnce. The exceptions it throws steer withRetries
// and runCandidates, so kind and status matter as much as the text.
QCoro::Task<QByteArray> downloadBytesOnce(QString uri, QString accessToken, QString tokenHeaderName)
{
    HttpRequest request;
    request.method = "GET";
    // The address is already percent-encoded. Parsing it as such keeps escapes like the "%25" of
    // the "route=" form from being encoded a second time.
    request.url = QUrl::fromEncoded(uri.toUtf8(), QUrl::TolerantMode);
    using Header = QPair<QByteArray, QByteArray>;
    request.headers.append(Header("Accept", "application/pdf"));
    request.headers.append(Header("Authorization", "Bearer " + accessToken.toUtf8()));
    // The token travels twice, as a bearer token and bare under the header name that tokenHeader
    // chose for the session.
    request.headers.append(Header(tokenHeaderName.toUtf8(), accessToken.toUtf8()));

    // Works on a copy, so the larger document limit applies to this exchange alone while both time
    // limits stay those of the settings.
    HttpLimits limits = CrmApi::settings().limits;
    limits.maxBodyBytes = CrmApi::settings().maxDocumentBytes;
    HttpResponse response;
    bool tooLarge = false;
    try {
        response = co_await CrmApi::settings().transport->send(std::move(request), limits);
    } catch (const HttpTransportException &failure) {
        if (failure.kind() != HttpTransportException::Kind::tooLarge)
            throwTransportFailure(failure, downloadTransportTexts());
        // The body of an error answer is not used: its status still says what went wrong.
        tooLarge = true;
        // A 403 with an oversized body thus still reaches the permission text below. Without a
        // status the value is 0, which counts as below 400 and ends as a failed download.
        response.status = failure.status().value_or(0);
    }
    const int status = response.status;
    if (status < 400 && tooLarge)
        throw CrmApiException(QStringLiteral("No fue posible descargar el PDF."), CrmApiErrorKind::invalidResponse,
                              status);
    if (status < 400)
        co_return response.body;
    if (status == 401)
        throw CrmApiException(QStringLiteral("La sesión ya no es válida."), CrmApiErrorKind::unauthorized,
                              status);
    if (status == 403)
        throw CrmApiException(QStringLiteral("No tienes permiso para descargar este documento."),
                              CrmApiErrorKind::forbidden, status);
    // The status decides what follows: a 503 is transient and is tried again, a 404 is not.
    throw CrmApiException(QStringLiteral("No fue posible generar el PDF."), CrmApiErrorKind::server, status);
}

} // namespace

QCoro::Task<Json> CrmApi::me(SessionData session)
{
    // The path must be chosen before the session is moved into requestJson.
    const QString path =
        session.isPortal() ? QStringLiteral("/portal/auth/me") : QStringLiteral("/staff/auth/me");
    co_return co_await requestJson(std::move(session), QStringLiteral("GET"), path);
}

QCoro::Task<> CrmApi::heartbeat(SessionData session)
{
    // The comparison is with the exact text "staff", so an empty or unknown audience also sends
    // nothing.
    if (session.audience != QLatin1String("staff"))
        co_return;
    // The answer is dropped, but a failure still reaches whoever awaits the beat.
    co_await requestJson(std::move(session), QStringLiteral("POST"), QStringLiteral("/staff/auth/heartbeat"));
}

QCoro::Task<std::vector<Json>> CrmApi::fetchCollection(SessionData session, QString path)
{
    const Json answer = co_await requestJson(std::move(session), QStringLiteral("GET"), std::move(path));
    // The first place holding an array wins, even an empty one: {"data": [], "items": [1]} gives
    // no rows. An answer with no array in these places also gives an empty list, so callers cannot
    // tell the two apart.
    const Json *data = json::member(answer, "data");
    if (data && data->is_array())
        co_return std::vector<Json>(data->begin(), data->end());
    if (const Json *items = data ? json::member(*data, "items") : nullptr; items && items->is_array())
        co_return std::vector<Json>(items->begin(), items->end());
    if (const Json *items = json::member(answer, "items"); items && items->is_array())
        co_return std::vector<Json>(items->begin(), items->end());
    co_return std::vector<Json>();
}

QCoro::Task<QByteArray> CrmApi::downloadBytes(SessionData session, QString path)
{
    // Token and header name are read once, so every attempt on both addresses sends the same
    // credentials. The whole session goes along as well, for recovery after an unauthorized
    // outcome.
    const QString token = session.accessToken;
    const QString header = tokenHeader(session);
    auto call = runCandidates<QByteArray>(
        session.crmUrl, path, [=](QString uri) { return downloadBytesOnce(uri, token, header); }, session);
    co_return co_await std::move(call);
}

QCoro::Task<SessionData> CrmApi::login(CrmAudience audience, QString crmUrl, QString destinationId,
                                       QString email, QString otp, QString password)
{
    // The trimmed address is both sent and stored in the session. The password goes exactly as
    // typed, since spaces may belong to it.
    const QString sentEmail = email.trimmed();
    Json body = Json::object();
    body["email"] = json::ss(sentEmail);
    body["password"] = json::ss(password);
    if (const QString code = otp.trimmed(); !code.isEmpty())
        body["otp"] = json::ss(code);

    std::function<SessionData(const Json &)> read = [=](const Json &answer) {
        // The token under "data" takes precedence; the one at the top level counts only when the
        // nested one is missing or null.
        const QString token = nestedText(answer, "data", "access_token")
                                  .value_or(json::optionalTextOf(answer, "access_token").value_or(QString()));
        if (token.isEmpty())
            throw missingToken();
        std::optional<QString> name;
        // The name comes from "user", then "client", then "data" itself. Finding none is no
        // failure: the session simply has no display name.
        if (const Json *data = json::member(answer, "data")) {
            name = nestedText(*data, "user", "name");
            if (!name)
                name = nestedText(*data, "client", "name");
            if (!name)
                name = json::optionalTextOf(*data, "name");
        }
        return signedInSession(audience, crmUrl, destinationId, sentEmail, token, name);
    };
    auto call =
        signIn<SessionData>(crmUrl, authPath(audience, QStringLiteral("login")), std::move(body), read);
    co_return co_await std::move(call);
}

// Yields an address, not a session. The caller must keep the verifier behind this challenge,
// because completeGoogleLogin has to send it for the server to match the two.
QCoro::Task<QString> CrmApi::startGoogleLogin(CrmAudience audience, QString codeChallenge, QString crmUrl,
                                              QString intent)
{
    Json body = Json::object();
    body["intent"] = json::ss(intent);
    body["code_challenge"] = json::ss(codeChallenge);

    std::function<QString(const Json &)> read = [](const Json &answer) {
        const QString url = nestedText(answer, "data", "authorize_url").value_or(QString());
        if (url.isEmpty())
            throw CrmApiException(QStringLiteral("No se recibió la autorización de Google."),
                                  CrmApiErrorKind::invalidResponse);
        return url;
    };
    auto call =
        signIn<QString>(crmUrl, authPath(audience, QStringLiteral("google/start")), std::move(body), read);
    co_return co_await std::move(call);
}

QCoro::Task<SessionData> CrmApi::completeGoogleLogin(CrmAudience audience, QString codeVerifier,
                                                     QString crmUrl, QString destinationId, QString intent,
                                                     QString otp)
{
    Json body = Json::object();
    body["intent"] = json::ss(intent);
    body["code_verifier"] = json::ss(codeVerifier);
    if (!otp.isEmpty())
        body["otp"] = json::ss(otp);

    // Stricter than the reader in login: the token must be inside a "data" object, with no
    // fallback to the top level.
    std::function<SessionData(const Json &)> read = [=](const Json &answer) {
        const Json *data = json::member(answer, "data");
        if (!data || !data->is_object())
            throw missingToken();
        const QString token = json::textOf(*data, "access_token");
        if (token.isEmpty())
            throw missingToken();
        const Json *user = json::member(*data, "user");
        // A null "user" counts as missing, so {"user": null, "client": {...}} takes the client's
        // email and name.
        if (!user || user->is_null())
            user = json::member(*data, "client");
        if (user && user->is_object())
            return signedInSession(audience, crmUrl, destinationId, json::textOf(*user, "email"), token,
                                   json::textOf(*user, "name"));
        // The token alone completes the sign-in; without a profile object the email stays empty
        // and the name unset.
        return signedInSession(audience, crmUrl, destinationId, QString(), token, std::nullopt);
    };
    auto call = signIn<SessionData>(crmUrl, authPath(audience, QStringLiteral("google/complete")),
                                    std::move(body), read);
    co_return co_await std::move(call);
}
