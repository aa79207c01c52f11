/*
 * Sends JSON requests to the CRM and turns its answers into objects or CrmApiException.
 * requestJson fixes the operation id, the token and the header once, then hands runCandidates a
 * function that makes one request for a given address through requestOnce and decodeAnswer. Each
 * path has two address forms, and the index of the one remembered for a CRM is tried first the
 * next time. Settings and remembered indexes are shared by the whole process. The kind and status
 * of a failure decide whether the other address form is worth trying.
 */
#include "crm_api.h"

#include "core/models/crm_address.h"
#include "crm_api_detail.h"
#include "qt_http_transport.h"

#include <QHash>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace crm_api_detail {

namespace {

// Process-wide: which candidate last answered for each CRM address. Memory only.
QHash<QString, int> &preferredCandidateByDestination()
{
    static QHash<QString, int> map;
    return map;
}

QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

struct ContentType {
    QByteArray mimeType;
    std::optional<QByteArray> charset;
};

// Splits a header such as application/json; Charset="UTF-8" into the type in lower case and the
// charset without its quotes. An empty header gives an empty type and no charset, and of several
// charsets the last one counts.
ContentType parseContentType(const QByteArray &header)
{
    ContentType result;
    const QList<QByteArray> parts = header.split(';');
    result.mimeType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype eq = parameter.indexOf('=');
        if (eq < 0 || parameter.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        result.charset = value;
    }
    return result;
}

// The answer's text by its declared charset; none when the bytes are invalid in it.
std::optional<QString> decodeText(const HttpResponse &response)
{
    const ContentType type = parseContentType(response.contentType);
    std::optional<QStringDecoder> decoder;
    // A declared charset comes first, and one the decoder does not know falls through to Latin-1
    // even for a JSON type. Without a declaration, a JSON type means UTF-8 and other types
    // Latin-1.
    if (type.charset) {
        QStringDecoder declared(type.charset->constData());
        if (declared.isValid())
            decoder.emplace(std::move(declared));
    } else if (type.mimeType.contains("json")) {
        decoder.emplace(QStringDecoder::Utf8);
    }
    if (!decoder)
        decoder.emplace(QStringDecoder::Latin1);
    QString text = decoder->decode(response.body);
    // The error state is known only after decoding, so the check has to follow it.
    if (decoder->hasError())
        return std::nullopt;
    return text;
}

// The answer's text as its bytes, blanks around it left out, when the answer reads as UTF-8:
// parsed from its bytes (the parser takes only well-formed UTF-8), a large answer is not held
// again as text and as the text's bytes. None when it reads otherwise, or when what lies around
// it is no ASCII blank (the text's own trimming is the rule there).
std::optional<QByteArrayView> utf8Text(const HttpResponse &response)
{
    const ContentType type = parseContentType(response.contentType);
    // An unknown charset name yields no encoding, which differs from UTF-8 and sends the answer to
    // decodeText.
    const bool utf8 = type.charset ? QStringConverter::encodingForName(type.charset->constData()) ==
                                         std::optional<QStringConverter::Encoding>(QStringConverter::Utf8)
                                   : type.mimeType.contains("json");
    if (!utf8)
        return std::nullopt;
    // Only a view: it points into response.body and must not outlive the response.
    QByteArrayView bytes(response.body);
    // Covers the space and tab to carriage return. Vertical tab and form feed are no blanks to a
    // JSON parser, so they are cut here, as QString::trimmed does on the other path.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!bytes.isEmpty() && blank(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && blank(bytes.back()))
        bytes.chop(1);
    // A byte from 0x80 up at an edge may belong to a byte order mark or a non-ASCII blank, which
    // the decoder and the trimming of the text deal with.
    if (!bytes.isEmpty() && (uchar(bytes.front()) >= 0x80 || uchar(bytes.back()) >= 0x80))
        return std::nullopt;
    return bytes;
}

// A non-text value as the texts it holds, joined: an error structure is no sentence to show.
QString readableText(const Json &value)
{
    if (!value.is_object() && !value.is_array())
        return json::text(value);
    QStringList parts;
    // Goes through the values, not the keys, at any depth: {"email": ["Missing", null], "code": 7}
    // becomes "Missing, 7".
    for (const Json &element : value) {
        const QString part = readableText(element).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

// The readable text of a value that is there; none when a list or an object holds no text.
std::optional<QString> messageText(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    QString text = readableText(*value);
    // An empty plain text still counts as a message; only an empty list or object makes the caller
    // look further.
    if (text.isEmpty() && (value->is_object() || value->is_array()))
        return std::nullopt;
    return text;
}

// Looks at "message", then "message" inside "error", then "error" itself, and ends with the
// status. {"error": {"message": "Closed"}} gives "Closed", and an empty object with status 500
// gives "HTTP 500".
QString errorMessage(const Json &object, int status)
{
    if (std::optional<QString> message = messageText(json::member(object, "message")))
        return *message;
    if (const Json *error = json::member(object, "error"); error && error->is_object()) {
        if (std::optional<QString> inner = messageText(json::member(*error, "message")))
            return *inner;
    }
    if (std::optional<QString> error = messageText(json::member(object, "error")))
        return *error;
    return QStringLiteral("HTTP ") + QString::number(status);
}

} // namespace

const TransportTexts &jsonTransportTexts()
{
    static const TransportTexts texts{
        QStringLiteral("No hay conexión con el CRM. Comprueba tu red e inténtalo de nuevo."),
        QStringLiteral("No fue posible conectar con el CRM. Intentalo de nuevo."),
        QStringLiteral("El CRM ha tardado demasiado en responder. Intentalo de nuevo."),
    };
    return texts;
}

// Makes spellings of one address share an entry: blanks around it, trailing slashes and letter
// case make no difference. Reading and writing the map both go through it.
QString destinationKey(const QString &crmUrl)
{
    return withoutTrailingSlashes(crmUrl.trimmed()).toLower();
}

std::vector<ApiCandidate> orderedApiCandidates(const QString &baseUrl, const QString &path)
{
    const QStringList uris = CrmApi::buildApiCandidates(baseUrl, path);
    std::vector<ApiCandidate> candidates;
    // The index is the place in build order and stays with the candidate when the order changes,
    // so it can be stored again later.
    for (int i = 0; i < uris.size(); ++i)
        candidates.push_back({i, uris[i]});
    const auto found = preferredCandidateByDestination().constFind(destinationKey(baseUrl));
    // Moves the remembered candidate to the front and keeps the others in order: index 1 turns 0,
    // 1 into 1, 0. Index 0 is there already, and the upper bound keeps the rotation inside the
    // list.
    if (found != preferredCandidateByDestination().constEnd() && *found > 0 && *found < int(candidates.size()))
        std::rotate(candidates.begin(), candidates.begin() + *found, candidates.begin() + *found + 1);
    return candidates;
}

// The index must be the one carried by the candidate, not its position in the reordered list;
// otherwise the next call would prefer the wrong form.
void rememberWorkingCandidate(const QString &baseUrl, int index)
{
    preferredCandidateByDestination().insert(destinationKey(baseUrl), index);
}

bool shouldTryAlternateCandidate(const CrmApiException &failure)
{
    const std::optional<int> status = failure.statusCode();
    // Tested before the kind, so a 429 with an unreadable body stops here although its kind is
    // invalidResponse.
    if (status && (*status == 401 || *status == 403 || *status == 409 || *status == 422 || *status == 429))
        return false;
    const CrmApiErrorKind kind = failure.kind();
    if (kind == CrmApiErrorKind::network || kind == CrmApiErrorKind::timeout ||
        kind == CrmApiErrorKind::invalidResponse)
        return true;
    // 404 and 405 may mean that this address form is not served. Other statuses with a readable
    // JSON error, such as 500, are final for the candidates; a failure without a status gives
    // false here.
    return status && (*status == 404 || *status == 405);
}

// Keeps an earlier unknown outcome from being hidden by a later, clearer failure. A failure that
// already reports an unknown outcome passes unchanged.
CrmApiException withEarlierOutcomes(const CrmApiException &failure, bool earlierUnknown)
{
    return earlierUnknown && !failure.outcomeUnknown() ? failure.afterUnknownOutcome() : failure;
}

std::chrono::milliseconds retryDelay(int attempt)
{
    // Doubles with each attempt, counted from 0: the base delay, then 2, 4 and 8 times it. The
    // attempt must not be negative, and nothing caps the result here.
    return CrmApi::settings().retryBaseDelay * (1 << attempt);
}

QString tokenHeader(const SessionData &session)
{
    // Any audience other than "portal" gets the staff header.
    return session.audience == QLatin1String("portal") ? QStringLiteral("X-Portal-Token")
                                                       : QStringLiteral("X-Staff-Token");
}

// Decides whether a request gets an operation id; the letter case of the method does not matter.
bool isChangeMethod(const QString &method)
{
    const QString upper = method.toUpper();
    return upper == QLatin1String("POST") || upper == QLatin1String("PUT") || upper == QLatin1String("PATCH") ||
           upper == QLatin1String("DELETE");
}

// Leaves by an exception on every path, which requestOnce relies on: returning would let it decode
// an empty response.
void throwTransportFailure(const HttpTransportException &failure, const TransportTexts &texts)
{
    switch (failure.kind()) {
    case HttpTransportException::Kind::socket:
        throw CrmApiException(texts.socket, CrmApiErrorKind::network);
    case HttpTransportException::Kind::timeout:
        throw CrmApiException(texts.timeout, CrmApiErrorKind::timeout);
    case HttpTransportException::Kind::other:
    case HttpTransportException::Kind::tooLarge: // each call says what an answer too large is
        break;
    }
    throw CrmApiException(texts.other, CrmApiErrorKind::network);
}

CrmApiException invalidAnswer(int status)
{
    const QString statusText = QString::number(status);
    // The status picks the wording only; the kind is invalidResponse either way, so a status such
    // as 200 or 500 lets the other address form be tried.
    return CrmApiException(status < 400 ? QStringLiteral("El CRM respondió un formato JSON no válido (") +
                                              statusText + QStringLiteral(").")
                                        : QStringLiteral("El CRM respondio un formato no JSON (") + statusText +
                                              QStringLiteral(")."),
                           CrmApiErrorKind::invalidResponse, status);
}

Json decodeAnswer(const HttpResponse &response)
{
    const int status = response.status;
    const auto invalid = [status] { return invalidAnswer(status); };

    // An empty body counts as an empty object, so a success without content is no error, and a
    // failure without content still gets a message from its status.
    Json object = Json::object();
    // Both branches apply the same rule, an object or nothing; they differ in whether the body is
    // parsed from its bytes or decoded to text first.
    if (const std::optional<QByteArrayView> bytes = utf8Text(response)) {
        if (!bytes->isEmpty()) {
            std::optional<Json> parsed = json::parse(std::string_view(bytes->data(), size_t(bytes->size())));
            if (!parsed || !parsed->is_object())
                throw invalid();
            object = std::move(*parsed);
        }
    } else {
        const std::optional<QString> text = decodeText(response);
        if (!text)
            throw invalid();
        const QString trimmed = text->trimmed();
        if (!trimmed.isEmpty()) {
            std::optional<Json> parsed = json::parse(trimmed);
            if (!parsed || !parsed->is_object())
                throw invalid();
            object = std::move(*parsed);
        }
    }
    if (status < 400)
        return object;

    if (response.contentType.toLower().contains("html")) {
        const CrmApiErrorKind kind = status == 401   ? CrmApiErrorKind::unauthorized
                                     : status == 403 ? CrmApiErrorKind::forbidden
                                                     : CrmApiErrorKind::invalidResponse;
        throw CrmApiException(
            QStringLiteral("El CRM respondio HTML en lugar de JSON. La API parece no estar expuesta en ese dominio."),
            kind, status);
    }

    CrmApiErrorKind kind = CrmApiErrorKind::server;
    // Tested before the status, as this code would otherwise be lost behind the general kind of a
    // 401 or 403.
    if (json::textOf(object, "error_code") == QLatin1String("two_factor_required"))
        kind = CrmApiErrorKind::twoFactorRequired;
    else if (status == 401)
        kind = CrmApiErrorKind::unauthorized;
    else if (status == 403)
        kind = CrmApiErrorKind::forbidden;
    throw CrmApiException(errorMessage(object, status), kind, status);
}

// Makes one request to one address, without retries. The parameters are values because the
// coroutine may be suspended while the caller's variables are already gone.
QCoro::Task<Json> requestOnce(QString uri, QString method, QString accessToken, std::optional<Json> body,
                              QString operationId, QString tokenHeaderName)
{
    HttpRequest request;
    request.method = method.toUtf8();
    // The address is already percent-encoded; reading it as encoded keeps "%2F" from being encoded
    // a second time.
    request.url = QUrl::fromEncoded(uri.toUtf8(), QUrl::TolerantMode);
    using Header = QPair<QByteArray, QByteArray>;
    request.headers.append(Header("Content-Type", body ? "application/json; charset=utf-8" : "application/json"));
    request.headers.append(Header("Accept", "application/json"));
    // The same token goes into both headers; without a token, neither is sent.
    if (!accessToken.isEmpty()) {
        request.headers.append(Header("Authorization", "Bearer " + accessToken.toUtf8()));
        if (!tokenHeaderName.isEmpty())
            request.headers.append(Header(tokenHeaderName.toUtf8(), accessToken.toUtf8()));
    }
    if (!operationId.isEmpty())
        request.headers.append(Header("Idempotency-Key", operationId.toUtf8()));
    // Replacing invalid UTF-8 keeps a malformed text in the body from making dump throw before
    // anything is sent.
    if (body)
        request.body = QByteArray::fromStdString(body->dump(-1, ' ', false, Json::error_handler_t::replace));

    HttpResponse response;
    try {
        response = co_await CrmApi::settings().transport->send(std::move(request), CrmApi::settings().limits);
    } catch (const HttpTransportException &failure) {
        // An answer too large to read is one that cannot be used, like one that is no JSON.
        if (failure.kind() == HttpTransportException::Kind::tooLarge)
            throw invalidAnswer(failure.status().value_or(0));
        throwTransportFailure(failure, jsonTransportTexts());
    }
    co_return decodeAnswer(response);
}

} // namespace crm_api_detail

namespace {

CrmApiSettings &mutableSettings()
{
    // Created on first use, so it is ready even when asked for during the set-up of other static
    // objects.
    static CrmApiSettings settings;
    return settings;
}

} // namespace

void CrmApi::configure(CrmApiSettings settings)
{
    // Replaces all settings at once, the transport included; settings left out of the argument go
    // back to their defaults.
    mutableSettings() = std::move(settings);
}

const CrmApiSettings &CrmApi::settings()
{
    CrmApiSettings &settings = mutableSettings();
    // Filled in on demand, so settings configured without a transport get the Qt one at the next
    // read, and later calls share it.
    if (!settings.transport)
        settings.transport = std::make_shared<QtHttpTransport>();
    return settings;
}

QCoro::Task<Json> CrmApi::requestJson(SessionData session, QString method, QString path, std::optional<Json> body,
                                      std::optional<QString> idempotencyKey)
{
    using namespace crm_api_detail;
    QString operationId;
    // Made once, before any address is tried, so that each request made for this call carries the
    // same id. An empty key counts as none, and reads get no id.
    if (isChangeMethod(method))
        operationId = idempotencyKey && !idempotencyKey->isEmpty() ? *idempotencyKey : newClientOperationId();
    // Repeats the header's id in the body, overwriting a member of that name. A body that is a
    // list or a plain value has no place for it and stays as it is.
    if (body && !operationId.isEmpty() && body->is_object())
        (*body)["client_operation_id"] = json::ss(operationId);

    const QString token = session.accessToken;
    const QString header = tokenHeader(session);
    auto call = runCandidates<Json>(
        session.crmUrl, path,
        [=](QString uri) { return requestOnce(uri, method, token, body, operationId, header); }, session);
    co_return co_await std::move(call);
}

QStringList CrmApi::buildApiCandidates(const QString &baseUrl, const QString &path)
{
    QString base = baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    qsizetype start = 0;
    while (start < path.size() && path[start] == QLatin1Char('/'))
        ++start;
    // Exactly one slash leads the path: "items" and "//items" both become "/items", and an empty
    // path becomes "/".
    const QString cleanPath = QLatin1Char('/') + path.mid(start);
    // Behind "route=" the path is a query value, which the server's front script decodes once:
    // each "%" of the path part is written as "%25", so that an encoded segment ("a%2Fb")
    // arrives as it is on the "/api/v1" form. The path's own query goes as it is.
    const qsizetype query = cleanPath.indexOf(QLatin1Char('?'));
    QString routeValue = cleanPath.left(query < 0 ? cleanPath.size() : query);
    routeValue.replace(QLatin1Char('%'), QStringLiteral("%25"));
    if (query >= 0)
        routeValue += cleanPath.mid(query);
    // The order is part of the contract, as remembered indexes refer to it. For "items/a%2Fb?x=1"
    // the first ends in "/items/a%2Fb?x=1" and the second in "route=/items/a%252Fb?x=1".
    return {base + QStringLiteral("/api/v1") + cleanPath, base + QStringLiteral("/api/index.php?route=") + routeValue};
}

QString CrmApi::newClientOperationId()
{
    QString id = QStringLiteral("mob-");
    // Four 32-bit numbers of eight hex digits each give 32 digits after the prefix. The zero
    // padding keeps the length fixed: 255 is written as "000000ff".
    for (int i = 0; i < 4; ++i)
        id += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    return id;
}

// Uses the same function as TenantQrConfig::tryParse, so an address from either way in gets the
// same form.
QString CrmApi::normalizeDestinationUrl(const QString &input)
{
    return crm_address::normalizeDestinationUrl(input);
}

QString CrmApi::extractTenant(const QString &address)
{
    return crm_address::extractTenant(address);
}
