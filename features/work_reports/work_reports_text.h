#pragma once

#include "core/models/json.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

/// The external map services a route or a stop is handed to, in the order offered.
enum class MapProvider { google, apple, osm };

/// How the route-execution screens read and write the server's values.
namespace work_reports {

/// A value's text form as a date: "yyyy-mm-dd…" becomes "dd/mm/yyyy"; any other text unchanged.
[[nodiscard]] QString formatDate(const Json &value);
/// "Cancelada", "Completada", "En revisión" or "Pendiente" for a route card.
[[nodiscard]] QString deliveryState(const Json &item, qint64 deliveredForms, qint64 formCount);
/// The label of a stop's status.
[[nodiscard]] QString pointStatus(const Json &value);
/// The stop an assigned form belongs to; 0 for a closing form of the route.
[[nodiscard]] qint64 formPointId(const Json &form);
/// The object elements of a JSON list held as text ("[]" when there is no value); an empty
/// list for anything else.
[[nodiscard]] std::vector<Json> decodeList(const Json &value);
/// "#" and six hexadecimal digits (blanks around allowed) as an opaque colour, else `fallback`.
[[nodiscard]] QColor markerColor(const Json &value, const QColor &fallback);
/// Where a stop lies (latitude, longitude as x, y) when both parse as decimals ("," or ".");
/// none otherwise.
[[nodiscard]] std::optional<QPointF> location(const Json &stop);
/// "lat,lng" for a directions link, from the same reading as `location` and written with a
/// decimal point: exactly the stops on the map, so a half-located or unreadable stop never
/// reaches a provider ("40.1,null", "41,65,-0,88").
[[nodiscard]] std::optional<QString> coordinateText(const Json &stop);
/// The provider's directions link through `coordinates` in order (first: origin, last: destination).
[[nodiscard]] QUrl routeUri(MapProvider provider, const QStringList &coordinates);
/// The forms to show for one stop or for the close: all of them when every one is delivered
/// ("submitted" or "approved"), else only those still open.
[[nodiscard]] std::vector<Json> formsToShow(const std::vector<Json> &forms);
/// The form's delivery status locks it.
[[nodiscard]] bool isDelivered(const Json &form);

} // namespace work_reports
