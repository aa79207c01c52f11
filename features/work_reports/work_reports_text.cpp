/*
 * Turns the JSON values of routes, stops and forms into what the screens display: Spanish labels,
 * day-first dates, marker colours, map points and directions links. The functions share no state,
 * and text that does not fit a pattern comes back unchanged or as a fallback. Map points and link
 * coordinates go through one reader, coordinateOf, so both accept the same stops. routeUri then
 * arranges such coordinate texts the way each provider expects.
 */
#include "work_reports_text.h"

#include "core/models/decimal.h"
#include "core/network/path_encoding.h"

#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace work_reports {

QString formatDate(const Json &value)
{
    const QString text = json::text(value);
    static const QRegularExpression datePrefix(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}"));
    // Only the digit layout is tested, not the calendar, and anything after the tenth character is
    // dropped: "2024-03-09T10:00" becomes "09/03/2024".
    if (!datePrefix.match(text).hasMatch())
        return text;
    return text.mid(8, 2) + QLatin1Char('/') + text.mid(5, 2) + QLatin1Char('/') + text.left(4);
}

// The order of the tests decides: a cancelled item stays "Cancelada" even with every form
// delivered, and an item under review with 3 of 3 delivered already reads "Completada".
QString deliveryState(const Json &item, qint64 deliveredForms, qint64 formCount)
{
    const QString status = json::textOf(item, "status");
    if (status == QLatin1String("cancelled"))
        return QStringLiteral("Cancelada");
    // Without the first condition, an item with no forms would count as complete, since 0 >= 0.
    if (formCount > 0 && deliveredForms >= formCount)
        return QStringLiteral("Completada");
    if (status == QLatin1String("under_review"))
        return QStringLiteral("En revisión");
    return QStringLiteral("Pendiente");
}

QString pointStatus(const Json &value)
{
    const QString status = json::text(value);
    if (status == QLatin1String("completed"))
        return QStringLiteral("Completado");
    if (status == QLatin1String("in_progress"))
        return QStringLiteral("En curso");
    if (status == QLatin1String("blocked"))
        return QStringLiteral("Bloqueado");
    if (status == QLatin1String("assigned"))
        return QStringLiteral("Asignado");
    // Any status not matched exactly above, including one this code does not know, falls back to
    // "Pendiente".
    return QStringLiteral("Pendiente");
}

qint64 formPointId(const Json &form)
{
    return json::integerOf(form, "point_id");
}

std::vector<Json> decodeList(const Json &value)
{
    // A null value is replaced by an empty list's text, so it takes the same path as a real list.
    // Text that does not parse, or parses to something other than an array, ends as an empty list.
    const QString text = value.is_null() ? QStringLiteral("[]") : json::text(value);
    const std::optional<Json> parsed = json::parse(text);
    if (!parsed || !parsed->is_array())
        return {};
    return json::objects(*parsed);
}

QColor markerColor(const Json &value, const QColor &fallback)
{
    const QString text = json::text(value).trimmed();
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("#[0-9A-Fa-f]{6}")));
    if (!hex.match(text).hasMatch())
        return fallback;
    // The anchored pattern has already guaranteed six hexadecimal digits, so the conversions need
    // no error check: "#1A2b3C" gives 26, 43, 60.
    return QColor::fromRgb(text.mid(1, 2).toInt(nullptr, 16), text.mid(3, 2).toInt(nullptr, 16),
                           text.mid(5, 2).toInt(nullptr, 16));
}

namespace {

/// A stop's latitude and longitude as read once for the map and the directions alike.
struct StopCoordinate
{
    Decimal lat;
    Decimal lng;
};

std::optional<StopCoordinate> coordinateOf(const Json &stop)
{
    const std::optional<Decimal> lat = Decimal::parse(json::textOf(stop, "lat"));
    const std::optional<Decimal> lng = Decimal::parse(json::textOf(stop, "lng"));
    if (!lat || !lng)
        return std::nullopt;
    return StopCoordinate{*lat, *lng};
}

double degrees(const Decimal &value)
{
    // The decimal is held as an integer and a count of decimal places: 4165 units at scale 2 give
    // 41.65.
    return double(value.units()) / std::pow(10.0, value.scale());
}

} // namespace

std::optional<QPointF> location(const Json &stop)
{
    const std::optional<StopCoordinate> at = coordinateOf(stop);
    if (!at)
        return std::nullopt;
    return QPointF(degrees(at->lat), degrees(at->lng));
}

std::optional<QString> coordinateText(const Json &stop)
{
    // Written from the same reading as the map's point, with a decimal point: "41,65" typed
    // with a comma would otherwise reach the provider as one more separator.
    const std::optional<StopCoordinate> at = coordinateOf(stop);
    if (!at)
        return std::nullopt;
    return at->lat.toString(DecimalSeparator::point) + QLatin1Char(',') + at->lng.toString(DecimalSeparator::point);
}

QUrl routeUri(MapProvider provider, const QStringList &coordinates)
{
    using Pairs = std::vector<std::pair<QString, QString>>;
    const QString first = coordinates.isEmpty() ? QString() : coordinates.front();
    const QString last = coordinates.isEmpty() ? QString() : coordinates.back();
    QString base;
    Pairs query;
    switch (provider) {
    case MapProvider::google:
        base = QStringLiteral("https://www.google.com/maps/dir/");
        query = {{QStringLiteral("api"), QStringLiteral("1")},
                 {QStringLiteral("origin"), first},
                 {QStringLiteral("destination"), last}};
        // Only the stops between origin and destination are waypoints. With A, B, C, D the origin
        // is A, the destination D and the waypoints "B|C"; with two stops the parameter is left
        // out.
        if (coordinates.size() >= 3)
            query.emplace_back(QStringLiteral("waypoints"),
                               coordinates.mid(1, coordinates.size() - 2).join(QLatin1Char('|')));
        query.emplace_back(QStringLiteral("travelmode"), QStringLiteral("driving"));
        break;
    case MapProvider::apple:
        base = QStringLiteral("https://maps.apple.com/");
        query = {{QStringLiteral("saddr"), first}, {QStringLiteral("daddr"), last}, {QStringLiteral("dirflg"), QStringLiteral("d")}};
        break;
    case MapProvider::osm:
        base = QStringLiteral("https://www.openstreetmap.org/directions");
        query = {{QStringLiteral("engine"), QStringLiteral("fossgis_osrm_car")},
                 {QStringLiteral("route"), coordinates.join(QLatin1Char(';'))}};
        break;
    }
    QString text = base;
    QChar separator = QLatin1Char('?');
    for (const auto &[key, value] : query) {
        text += separator + key + QLatin1Char('=') + path_encoding::formEncode(value);
        separator = QLatin1Char('&');
    }
    // The values are already percent-encoded, so the text must be read as an encoded URL; strict
    // mode rejects malformed text instead of repairing it.
    return QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
}

bool isDelivered(const Json &form)
{
    const QString status = json::textOf(form, "delivery_status");
    return status == QLatin1String("submitted") || status == QLatin1String("approved");
}

std::vector<Json> formsToShow(const std::vector<Json> &forms)
{
    // An empty list starts as not delivered and simply yields an empty result. With one form
    // submitted and one pending, only the pending one is returned.
    bool allDelivered = !forms.empty();
    for (const Json &form : forms)
        allDelivered = allDelivered && isDelivered(form);
    if (allDelivered)
        return forms;
    std::vector<Json> open;
    for (const Json &form : forms)
        if (!isDelivered(form))
            open.push_back(form);
    return open;
}

} // namespace work_reports
