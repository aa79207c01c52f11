#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/network/module_request.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;

/// One option of a server-given choice: a value that is never empty and its label.
using VehicleCaptureOption = ModuleOption;

/// How every screen of the vehicle capture reads answers.
namespace vehicle_capture {

/// An integer value as it is; anything else through its text form as a decimal integer, 0 when
/// that fails ("12" gives 12, 3.5, "3.0" and nothing give 0).
[[nodiscard]] qint64 asInt(const Json *value);
[[nodiscard]] qint64 asInt(const Json &object, std::string_view key);
/// A list's object elements in order; anything else gives an empty list.
[[nodiscard]] std::vector<Json> maps(const Json *value);
[[nodiscard]] std::vector<Json> maps(const Json &object, std::string_view key);
/// A list's object elements as options: "value" as text, "label" else "value" as text; an
/// option whose value is empty is dropped. Anything else gives an empty list.
[[nodiscard]] std::vector<VehicleCaptureOption> options(const Json *value);

/// The colour that marks a state code; none for a code the module does not know (the screens
/// then use the theme's primary colour).
[[nodiscard]] std::optional<QColor> stateColor(const QString &state);
/// The traffic light's colour; none for a value that is not a light (the theme's outline).
[[nodiscard]] std::optional<QColor> lightColor(const QString &light);

/// Opacity of a tag's background and of a kanban column's head.
inline constexpr qreal tagOpacity = 0.14;
inline constexpr qreal headOpacity = 0.12;

} // namespace vehicle_capture

/// The module's colours as QML asks for them: the state and traffic-light tables, with the
/// theme's colour the page passes for anything outside them, and the tints of tags and heads.
class VehicleCapturePalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal tagOpacity READ tagOpacity CONSTANT)
    Q_PROPERTY(qreal headOpacity READ headOpacity CONSTANT)

public:
    using QObject::QObject;
    static VehicleCapturePalette *create(QQmlEngine *, QJSEngine *) { return new VehicleCapturePalette; }

    [[nodiscard]] static qreal tagOpacity() { return vehicle_capture::tagOpacity; }
    [[nodiscard]] static qreal headOpacity() { return vehicle_capture::headOpacity; }
    Q_INVOKABLE QColor stateColor(const QString &state, const QColor &fallback) const
    {
        return vehicle_capture::stateColor(state).value_or(fallback);
    }
    Q_INVOKABLE QColor lightColor(const QString &light, const QColor &fallback) const
    {
        return vehicle_capture::lightColor(light).value_or(fallback);
    }
    /// `color` at `opacity`.
    Q_INVOKABLE QColor faded(const QColor &color, qreal opacity) const
    {
        QColor faded = color;
        faded.setAlphaF(float(opacity));
        return faded;
    }
};

/// The vehicle-capture module's actions on the tenant's server ("/staff/modules/" + key + "/" +
/// action). Stateless. Every answer is its "data" when that is an object, else the whole
/// answer; `CrmApiException`s pass through unchanged. Bodies are copied by the API client, so
/// one values object may be sent by several calls, each with its own operation id.
class VehicleCaptureRepository
{
public:
    /// GET "board", with "q" (the search trimmed) only when that is not empty.
    [[nodiscard]] QCoro::Task<Json> board(SessionData session, QString moduleKey, QString search) const;
    /// GET "detail" with "id".
    [[nodiscard]] QCoro::Task<Json> detail(SessionData session, QString moduleKey, qint64 id) const;
    [[nodiscard]] QCoro::Task<Json> newSchema(SessionData session, QString moduleKey) const;
    [[nodiscard]] QCoro::Task<Json> activitySchema(SessionData session, QString moduleKey) const;
    [[nodiscard]] QCoro::Task<Json> duplicateCheck(SessionData session, QString moduleKey, Json values) const;
    [[nodiscard]] QCoro::Task<Json> duplicateConfirm(SessionData session, QString moduleKey,
                                                     Json values) const;
    /// `operationId` is the creation's idempotency key (see `SubmissionOperationId`), as for
    /// `createContact` and `createFollowup`.
    [[nodiscard]] QCoro::Task<Json> create(SessionData session, QString moduleKey, Json values,
                                           QString operationId) const;
    [[nodiscard]] QCoro::Task<Json> updateStatus(SessionData session, QString moduleKey, qint64 id,
                                                 QString reason, QString state) const;
    [[nodiscard]] QCoro::Task<Json> claim(SessionData session, QString moduleKey, qint64 id) const;
    /// `operationId` as for `create`, also for `completeFollowup` (whose new date makes a new
    /// follow-up).
    [[nodiscard]] QCoro::Task<Json> transferRequest(SessionData session, QString moduleKey, qint64 id,
                                                    QString reason, QString operationId) const;
    [[nodiscard]] QCoro::Task<Json> createContact(SessionData session, QString moduleKey, qint64 id,
                                                  Json values, QString operationId) const;
    [[nodiscard]] QCoro::Task<Json> createFollowup(SessionData session, QString moduleKey, qint64 id,
                                                   Json values, QString operationId) const;
    [[nodiscard]] QCoro::Task<Json> completeFollowup(SessionData session, QString moduleKey,
                                                     qint64 followupId, qint64 captureId, QString newDate,
                                                     QString result, QString operationId) const;

    /// The path of the module's `action`.
    [[nodiscard]] static QString actionPath(const QString &moduleKey, const QString &action);
    /// The request bodies, in their keys' order.
    [[nodiscard]] static Json statusBody(qint64 id, const QString &reason, const QString &state);
    [[nodiscard]] static Json transferBody(qint64 id, const QString &reason);
    /// "captacion_id" followed by the dialog's values.
    [[nodiscard]] static Json activityBody(qint64 id, const Json &values);
    [[nodiscard]] static Json completionBody(qint64 followupId, qint64 captureId, const QString &newDate,
                                             const QString &result);

private:
    [[nodiscard]] static QCoro::Task<Json> call(SessionData session, QString method, QString moduleKey,
                                                QString action, ModuleQuery query = {},
                                                std::optional<Json> body = std::nullopt,
                                                std::optional<QString> operationId = std::nullopt);
};
