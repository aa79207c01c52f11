/*
 * Finds a city's current weather in two steps: a geocoding request turns the name into
 * coordinates, and a forecast request turns those into a temperature and a weather code. Both go
 * through get, which races the transport against a time limit, and okObject, which accepts only a
 * JSON object with status 200. A missing piece at any step ends the lookup with no weather.
 * Results, failures included, are kept in a cache shared by all service instances, so a known city
 * is answered without a request.
 */
#include "tenant_weather_service.h"

#include "build_config.h"
#include "core/models/json.h"
#include "core/network/path_encoding.h"
#include "core/network/qt_http_transport.h"

#include <QHash>
#include <QObject>

#include <qcoro/qcorosignal.h>

#include <cmath>
#include <limits>

namespace {

/// What the process learnt per city: a weather, or none for a lookup that failed.
QHash<QString, std::optional<TenantWeather>> &weatherCache()
{
    // Lives as long as the process and has no lock, so lookups must stay on one thread.
    static QHash<QString, std::optional<TenantWeather>> cache;
    return cache;
}

/// One request in flight; outlives the wait for it when the time limit cuts the wait short.
class WeatherExchange : public QObject
{
    Q_OBJECT
public:
    std::optional<HttpResponse> response;
    bool finished = false;

Q_SIGNALS:
    void done();
};

QCoro::Task<> runExchange(std::shared_ptr<HttpTransport> transport, HttpRequest request, HttpLimits limits,
                          std::shared_ptr<WeatherExchange> exchange)
{
    // Nobody awaits this task, so an exception must stop here. Escaping, it would skip done() and
    // leave the waiter idle until the time limit.
    try {
        HttpResponse response = co_await transport->send(std::move(request), limits);
        exchange->response = std::move(response);
    } catch (...) {
        // no answer: the lookup fails
    }
    // Set before the signal, because the waiter may resume inside the emit and reads this flag to
    // tell an answer from a timeout.
    exchange->finished = true;
    Q_EMIT exchange->done();
}

// The body of an answer with status 200, when it is a JSON object.
std::optional<Json> okObject(const std::optional<HttpResponse> &response)
{
    if (!response || response->status != 200)
        return std::nullopt;
    std::optional<Json> body =
        json::parse(std::string_view(response->body.constData(), size_t(response->body.size())));
    if (!body || !body->is_object())
        return std::nullopt;
    return body;
}

std::optional<double> realFrom(const Json *value)
{
    if (value == nullptr)
        return std::nullopt;
    bool ok = false;
    const double number = json::text(*value).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<int> wholeFrom(const Json *value)
{
    if (value == nullptr)
        return std::nullopt;
    const std::optional<qint64> number = json::parseInteger(json::text(*value));
    // Checked before narrowing: 3000000000 fits a qint64 but exceeds the int maximum of
    // 2147483647, so it gives none instead of a wrapped code.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*number);
}

QString queryItem(const char *name, const QString &value)
{
    return QString::fromLatin1(name) + QLatin1Char('=') + path_encoding::formEncode(value);
}

} // namespace

QString TenantWeatherSettings::defaultGeocodingBaseUrl()
{
    return QStringLiteral("https://") + QString::fromLatin1(BuildConfig::weatherGeocodingHost);
}

QString TenantWeatherSettings::defaultForecastBaseUrl()
{
    return QStringLiteral("https://") + QString::fromLatin1(BuildConfig::weatherForecastHost);
}

TenantWeatherService::TenantWeatherService(TenantWeatherSettings settings) : m_settings(std::move(settings))
{
    // Filled in here so that get can use the transport without a null check.
    if (!m_settings.transport)
        m_settings.transport = std::make_shared<QtHttpTransport>();
}

namespace {

// Free coroutines with their settings as a parameter: a lookup may outlive its service.

QCoro::Task<std::optional<HttpResponse>> get(TenantWeatherSettings settings, QString baseUrl, const char *path,
                                             QString query)
{
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(baseUrl + QString::fromLatin1(path));
    // The values are already encoded; strict mode takes the query as it stands instead of
    // repairing stray percent signs.
    request.url.setQuery(query, QUrl::StrictMode);
    request.headers = {{"Accept", "application/json"}};
    const HttpLimits limits{settings.requestTimeout, settings.requestTimeout};

    // The limit holds for the whole request; the transport's own limits are per phase.
    auto exchange = std::make_shared<WeatherExchange>();
    // The task is dropped on purpose and runs on by itself. It shares ownership of the exchange,
    // so an answer that arrives after the limit still has a live object to write to.
    runExchange(settings.transport, std::move(request), limits, exchange);
    // The coroutine starts at once and may finish without suspending. Its signal has then already
    // gone, and waiting for it would use up the whole time limit.
    if (!exchange->finished) {
        auto wait = qCoro(exchange.get(), &WeatherExchange::done, settings.requestTimeout);
        co_await std::move(wait);
    }
    if (!exchange->finished)
        co_return std::nullopt;
    // Still empty when the transport threw: finished means the exchange ended, not that it
    // succeeded.
    co_return std::optional<HttpResponse>(exchange->response);
}

// The time limit applies to each request separately, so with a limit of 5 s a lookup can take
// close to 10 s.
QCoro::Task<std::optional<TenantWeather>> lookUp(TenantWeatherSettings settings, QString city)
{
    const QString geocodingQuery = queryItem("name", city) + QLatin1Char('&') +
                                   queryItem("count", QStringLiteral("1")) + QLatin1Char('&') +
                                   queryItem("language", QStringLiteral("es"));
    const std::optional<Json> places =
        okObject(co_await get(settings, settings.geocodingBaseUrl, TenantWeatherService::geocodingPath, geocodingQuery));
    if (!places)
        co_return std::nullopt;
    const Json *results = json::member(*places, "results");
    // One place is asked for and only the first is used; an unknown city with an empty list ends
    // here.
    if (results == nullptr || !results->is_array() || results->empty() || !results->front().is_object())
        co_return std::nullopt;
    const Json &place = results->front();
    // Coordinates stay text and go into the forecast query without a conversion to double that
    // could change their digits.
    const std::optional<QString> latitude = json::optionalTextOf(place, "latitude");
    const std::optional<QString> longitude = json::optionalTextOf(place, "longitude");
    if (!latitude || !longitude)
        co_return std::nullopt;

    const QString forecastQuery = queryItem("latitude", *latitude) + QLatin1Char('&') +
                                  queryItem("longitude", *longitude) + QLatin1Char('&') +
                                  queryItem("current", QStringLiteral("temperature_2m,weather_code"));
    const std::optional<Json> answer =
        okObject(co_await get(settings, settings.forecastBaseUrl, TenantWeatherService::forecastPath, forecastQuery));
    if (!answer)
        co_return std::nullopt;
    const Json *current = json::member(*answer, "current");
    if (current == nullptr || !current->is_object())
        co_return std::nullopt;
    const std::optional<double> temperature = realFrom(json::member(*current, "temperature_2m"));
    const std::optional<int> weatherCode = wholeFrom(json::member(*current, "weather_code"));
    // Both values are required; a temperature without a code counts as no weather.
    if (!temperature || !weatherCode)
        co_return std::nullopt;
    co_return TenantWeather{*temperature, *weatherCode};
}

QCoro::Task<std::optional<TenantWeather>> loadWeather(TenantWeatherSettings settings, QString city)
{
    const QString name = city.trimmed();
    if (name.isEmpty())
        co_return std::nullopt;
    // The entry itself may be empty: a city whose lookup failed is not asked again while the
    // process runs. Keys are trimmed but case-sensitive, so " Madrid " finds "Madrid" while
    // "madrid" is looked up separately.
    if (const auto known = weatherCache().constFind(name); known != weatherCache().constEnd())
        co_return std::optional<TenantWeather>(*known);

    std::optional<TenantWeather> weather;
    try {
        weather = co_await lookUp(std::move(settings), name);
    } catch (...) {
        // the weather is an ornament: any failure is no weather
    }
    // Two lookups of one city may overlap; the one that ends last decides.
    weatherCache().insert(name, weather);
    co_return weather;
}

} // namespace

QCoro::Task<std::optional<TenantWeather>> TenantWeatherService::loadForCity(QString city) const
{
    // Not a coroutine itself: the settings are copied into the task before this returns, so the
    // task never touches the service again.
    return loadWeather(m_settings, std::move(city));
}

#include "tenant_weather_service.moc"
