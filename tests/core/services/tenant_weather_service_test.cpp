/*
 * Checks a weather lookup that takes two requests: a city name is turned into coordinates, and
 * these are then used to ask for the current temperature and weather code. A local fake server
 * plays both endpoints and records what it was asked, so the tests can count requests as well as
 * compare results. Outcomes are remembered per city, failures included, in a store that instances
 * share and that outlives a test function. For that reason the tests use different city names from
 * one another; reusing one would bring back an earlier answer without a request.
 */
#include "core/services/tenant_weather_service.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// Needed so that QTest::addColumn and QFETCH can carry these types through QVariant.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::vector<FakeResponse>)

namespace {

// Served for whatever city is asked, since the fake matches the route and not the name in the
// query.
Json madrid()
{
    return Json{
        {"results", Json::array({Json{{"name", "Madrid"}, {"latitude", 40.4165}, {"longitude", -3.70256}}})}};
}

Json sunny()
{
    return Json{
        {"current", Json{{"time", "2024-03-05T10:00"}, {"temperature_2m", 14.5}, {"weather_code", 1}}}};
}

} // namespace

/// The tenant's weather over the geocoding and forecast endpoints, remembered per city.
class TenantWeatherServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void looksUpAndRemembers();
    void trimsAndKeepsLetterCase();
    void blankCityAsksNothing();
    void failuresGiveNoneAndAreRemembered_data();
    void failuresGiveNoneAndAreRemembered();
    void timeOutIsRemembered();
    void cacheIsSharedByInstances();

private:
    // Builds a new instance on each call, so a remembered answer cannot have come from the
    // instance itself.
    TenantWeatherService service(std::chrono::milliseconds timeout = 2s) const;
    std::optional<TenantWeather> load(const QString &city) const;
    [[nodiscard]] QString geocodingRoute() const { return m_prefix + QStringLiteral("/geo/v1/search"); }
    [[nodiscard]] QString forecastRoute() const { return m_prefix + QStringLiteral("/fc/v1/forecast"); }

    FakeCrm m_fake;
    QString m_prefix;
    int m_counter = 0;
};

// Each run gets its own route prefix, /w1 for the first and /w2 for the next, so a request still
// under way from an earlier run does not meet the routes of this one.
void TenantWeatherServiceTest::init()
{
    m_fake.reset();
    m_prefix = QStringLiteral("/w%1").arg(++m_counter);
}

// The base addresses stop at /geo and /fc; the service appends /v1/search and /v1/forecast. Keep
// this in step with geocodingRoute and forecastRoute, or the fake will not recognise the requests.
TenantWeatherService TenantWeatherServiceTest::service(std::chrono::milliseconds timeout) const
{
    TenantWeatherSettings settings;
    settings.geocodingBaseUrl = m_fake.baseUrl() + m_prefix + QStringLiteral("/geo");
    settings.forecastBaseUrl = m_fake.baseUrl() + m_prefix + QStringLiteral("/fc");
    settings.transport = FakeCrm::transport();
    settings.requestTimeout = timeout;
    return TenantWeatherService(settings);
}

std::optional<TenantWeather> TenantWeatherServiceTest::load(const QString &city) const
{
    return syncWait(service().loadForCity(city));
}

void TenantWeatherServiceTest::looksUpAndRemembers()
{
    m_fake.on("GET", geocodingRoute(), FakeResponse::json(madrid()));
    m_fake.on("GET", forecastRoute(), FakeResponse::json(sunny()));

    const std::optional<TenantWeather> weather = load(QStringLiteral("San Sebastián de los Reyes"));
    QVERIFY(weather);
    QCOMPARE(weather->temperature, 14.5);
    QCOMPARE(weather->weatherCode, 1);

    QCOMPARE(m_fake.requests().size(), size_t(2));
    const RecordedRequest &geocoding = m_fake.requests()[0];
    // The exact encoding is part of the check: spaces become +, and á becomes its UTF-8 bytes
    // %C3%A1.
    QCOMPARE(geocoding.target,
             (geocodingRoute() + "?name=San+Sebasti%C3%A1n+de+los+Reyes&count=1&language=es").toUtf8());
    const RecordedRequest &forecast = m_fake.requests()[1];
    // The coordinates from madrid() must arrive unrounded, and the comma between the two requested
    // fields is sent as %2C.
    QCOMPARE(forecast.target,
             (forecastRoute() + "?latitude=40.4165&longitude=-3.70256&current=temperature_2m%2Cweather_code")
                 .toUtf8());
    // The weather endpoints are separate from the CRM, so its login headers must not go along with
    // these requests.
    for (const RecordedRequest &request : m_fake.requests()) {
        QCOMPARE(request.method, QByteArray("GET"));
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(!request.hasHeader("X-Staff-Token"));
    }

    // The second ask is answered from memory.
    QCOMPARE(load(QStringLiteral("San Sebastián de los Reyes")), weather);
    QCOMPARE(m_fake.requests().size(), size_t(2));
}

void TenantWeatherServiceTest::trimsAndKeepsLetterCase()
{
    m_fake.on("GET", geocodingRoute(), FakeResponse::json(madrid()));
    m_fake.on("GET", forecastRoute(), FakeResponse::json(sunny()));

    QVERIFY(load(QStringLiteral("  Getafe \t")));
    // The & right after the name shows that the trailing space and tab were dropped before the
    // request was built.
    QVERIFY(m_fake.requests()[0].target.contains("name=Getafe&"));
    QVERIFY(load(QStringLiteral("Getafe")));
    // Still the two requests of the first lookup: the name is remembered in its trimmed form.
    QCOMPARE(m_fake.requests().size(), size_t(2));
    // Another letter case is another city.
    QVERIFY(load(QStringLiteral("GETAFE")));
    QCOMPARE(m_fake.requests().size(), size_t(4));
}

void TenantWeatherServiceTest::blankCityAsksNothing()
{
    QCOMPARE(load(QStringLiteral("   ")), std::nullopt);
    // A null string is handled like one of blanks: no weather and no request.
    QCOMPARE(load(QString()), std::nullopt);
    QVERIFY(m_fake.requests().empty());
}

void TenantWeatherServiceTest::failuresGiveNoneAndAreRemembered_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<std::vector<FakeResponse>>("geocoding"); // the first answer, then the one for a retry
    QTest::addColumn<Json>("forecast");
    QTest::addColumn<int>("forecastStatus");
    // How far the lookup gets: 1 when geocoding fails and the forecast is not asked, 2 when the
    // fault lies in the forecast. The closed connection also gives 2, but both are geocoding
    // attempts.
    QTest::addColumn<int>("requests");

    const std::vector<FakeResponse> found{FakeResponse::json(madrid())};
    const Json noCode{{"current", Json{{"temperature_2m", 14.5}}}};
    Json lacksLongitude = madrid();
    lacksLongitude["results"][0].erase("longitude");
    // Unlike the erased longitude, the key is present here, so testing for its existence would not
    // be enough.
    Json nullLatitude = madrid();
    nullLatitude["results"][0]["latitude"] = nullptr;

    QTest::newRow("unknown city") << "Atlántida"
                                  << std::vector{FakeResponse::json(Json{{"results", Json::array()}})}
                                  << sunny() << 200 << 1;
    QTest::newRow("no results at all")
        << "Lemuria" << std::vector{FakeResponse::json(Json{{"generationtime_ms", 0.2}})} << sunny() << 200
        << 1;
    QTest::newRow("first result lacks longitude")
        << "Mu" << std::vector{FakeResponse::json(lacksLongitude)} << sunny() << 200 << 1;
    QTest::newRow("null latitude") << "Thule" << std::vector{FakeResponse::json(nullLatitude)} << sunny()
                                   << 200 << 1;
    QTest::newRow("first result no object")
        << "Ys" << std::vector{FakeResponse::json(Json{{"results", Json::array({"Madrid"})}})} << sunny()
        << 200 << 1;
    // The body is a valid result, so the status alone has to make this fail; the 404 forecast row
    // works the same way.
    QTest::newRow("geocoding error status")
        << "Avalon" << std::vector{FakeResponse::json(madrid(), 500)} << sunny() << 200 << 1;
    QTest::newRow("geocoding body no JSON")
        << "Shangri-La" << std::vector{FakeResponse::raw(200, "text/html", "<html>oops</html>")} << sunny()
        << 200 << 1;
    // Qt sends a request once more by itself when the connection closes before any answer.
    QTest::newRow("geocoding closes")
        << "Camelot" << std::vector{FakeResponse::close(), FakeResponse::close()} << sunny() << 200 << 2;
    QTest::newRow("weather code missing") << "El Dorado" << found << noCode << 200 << 2;
    QTest::newRow("weather code no whole number")
        << "Cíbola" << found << Json{{"current", Json{{"temperature_2m", 14.5}, {"weather_code", "dos"}}}}
        << 200 << 2;
    // A boolean must not slip through as the number 1.
    QTest::newRow("temperature no number")
        << "Quivira" << found << Json{{"current", Json{{"temperature_2m", true}, {"weather_code", 3}}}} << 200
        << 2;
    QTest::newRow("current no object") << "Agartha" << found << Json{{"current", "soleado"}} << 200 << 2;
    QTest::newRow("forecast error status") << "Hiperbórea" << found << sunny() << 404 << 2;
}

void TenantWeatherServiceTest::failuresGiveNoneAndAreRemembered()
{
    QFETCH(QString, city);
    QFETCH(std::vector<FakeResponse>, geocoding);
    QFETCH(Json, forecast);
    QFETCH(int, forecastStatus);
    QFETCH(int, requests);

    // Were the city asked again, the service would now find it.
    geocoding.push_back(FakeResponse::json(madrid()));
    // The answers are served in turn. For "Camelot" that is close, close and then a good result,
    // so a third request would succeed and the second load would no longer give none.
    m_fake.on("GET", geocodingRoute(), geocoding);
    m_fake.on("GET", forecastRoute(), FakeResponse::json(forecast, forecastStatus));

    QCOMPARE(load(city), std::nullopt);
    QCOMPARE(int(m_fake.requests().size()), requests);
    QCOMPARE(load(city), std::nullopt);
    // The count has not moved, so the second answer came from memory and not from another failed
    // attempt.
    QCOMPARE(int(m_fake.requests().size()), requests);
}

void TenantWeatherServiceTest::timeOutIsRemembered()
{
    m_fake.on("GET", geocodingRoute(),
              std::vector{FakeResponse::json(madrid()).afterHeaders(1500ms), FakeResponse::json(madrid())});
    m_fake.on("GET", forecastRoute(), FakeResponse::json(sunny()));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(syncWait(service(300ms).loadForCity(QStringLiteral("Macondo"))), std::nullopt);
    // The fake holds its answer back for 1500 ms, so ending before 1200 shows that the 300 ms
    // limit stopped the wait and not the server's reply.
    QVERIFY2(clock.elapsed() < 1200, "the time limit ends the wait");
    QCOMPARE(syncWait(service(300ms).loadForCity(QStringLiteral("Macondo"))), std::nullopt);
    // The one request is the first geocoding: the time-out kept the forecast from being asked, and
    // the second call was answered from memory.
    QCOMPARE(m_fake.requests().size(), size_t(1));

    // A body that trickles past the limit counts as a time-out too: the limit holds for the whole request.
    m_fake.on("GET", forecastRoute(), FakeResponse::json(sunny()).afterHeaders(200ms).beforeBody(200ms));
    // Both delays of 200 ms are under the limit of 300, but together they make 400. Geocoding
    // answers at once this time, so the forecast is what runs out of time.
    QCOMPARE(syncWait(service(300ms).loadForCity(QStringLiteral("Comala"))), std::nullopt);
    // One request from before, plus geocoding and forecast for the new city.
    QCOMPARE(m_fake.requests().size(), size_t(3));
}

void TenantWeatherServiceTest::cacheIsSharedByInstances()
{
    m_fake.on("GET", geocodingRoute(), FakeResponse::json(madrid()));
    m_fake.on("GET", forecastRoute(), FakeResponse::json(sunny()));
    QVERIFY(syncWait(service().loadForCity(QStringLiteral("Toledo"))));

    // Another instance pointed at a server that does not answer still knows the city.
    TenantWeatherSettings elsewhere;
    elsewhere.geocodingBaseUrl = FakeCrm::refusedBaseUrl();
    elsewhere.forecastBaseUrl = FakeCrm::refusedBaseUrl();
    elsewhere.transport = FakeCrm::transport();
    QVERIFY(syncWait(TenantWeatherService(elsewhere).loadForCity(QStringLiteral("Toledo"))));
    // A city not looked up before gives none here, which proves that this instance really cannot
    // reach a server and that the previous answer was remembered.
    QCOMPARE(syncWait(TenantWeatherService(elsewhere).loadForCity(QStringLiteral("Talavera"))), std::nullopt);
}

// Networking needs an event loop but no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TenantWeatherServiceTest)
#include "tenant_weather_service_test.moc"
