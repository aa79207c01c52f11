#pragma once

#include "core/network/http_transport.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

/// The current weather of a city as the public weather service reports it.
struct TenantWeather
{
    double temperature = 0; ///< degrees Celsius
    int weatherCode = 0;    ///< WMO weather interpretation code

    friend bool operator==(const TenantWeather &, const TenantWeather &) = default;
};

/// Where the two endpoints of the weather service live, the transport and the time limit of
/// each request. The defaults are the production values; tests point the addresses at a
/// server of their own and shrink the limit.
struct TenantWeatherSettings
{
    /// Scheme and host (and an optional path prefix) before "/v1/search".
    QString geocodingBaseUrl = defaultGeocodingBaseUrl();
    /// Scheme and host (and an optional path prefix) before "/v1/forecast".
    QString forecastBaseUrl = defaultForecastBaseUrl();
    std::shared_ptr<HttpTransport> transport; ///< the real transport when unset
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(5)};

    [[nodiscard]] static QString defaultGeocodingBaseUrl();
    [[nodiscard]] static QString defaultForecastBaseUrl();
};

/// Looks up a city's current weather with one geocoding and one forecast request, outside
/// the CRM client and without any session headers. Every outcome, a failure included, is
/// remembered per city for the rest of the process and shared by every instance, so the
/// dashboard may ask on every redraw.
class TenantWeatherService
{
public:
    static constexpr char geocodingPath[] = "/v1/search";
    static constexpr char forecastPath[] = "/v1/forecast";

    explicit TenantWeatherService(TenantWeatherSettings settings = {});

    /// The weather of the city (trimmed; compared exactly), or none. Never fails. The lookup
    /// keeps its own copy of the settings: it may outlive this service (a dashboard freed while
    /// it waits).
    [[nodiscard]] QCoro::Task<std::optional<TenantWeather>> loadForCity(QString city) const;

private:
    TenantWeatherSettings m_settings;
};
