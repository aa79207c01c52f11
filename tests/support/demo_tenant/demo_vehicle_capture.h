#pragma once

#include "tests/support/fake_crm.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace test_support {

/// The demo tenant's vehicle capture ("Captación", slug "captacion_vehiculos"): twenty captures
/// over the ten states with traffic lights and salespeople, a new-capture schema, duplicate
/// answers that block on a known VIN and warn on a known plate, and records with contacts,
/// follow-ups and history. Changes live in memory while the tenant runs.
class DemoVehicleCapture
{
public:
    explicit DemoVehicleCapture(std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });

    /// The module as "/staff/modules" lists it.
    [[nodiscard]] static Json module();
    [[nodiscard]] static QString slug() { return QStringLiteral("captacion_vehiculos"); }
    /// Method and action of every route the module serves.
    [[nodiscard]] static QList<QPair<QByteArray, QString>> routes();

    [[nodiscard]] FakeResponse answer(const RecordedRequest &request);

private:
    [[nodiscard]] Json board(const QString &search) const;
    [[nodiscard]] Json detail(const Json &capture) const;
    [[nodiscard]] Json duplicateCheck(const Json &values) const;
    [[nodiscard]] Json *find(qint64 id);
    void record(Json &capture, const QString &action);
    [[nodiscard]] QString stamp(qint64 offsetSeconds = 0) const;
    FakeResponse create(const Json &values);

    std::function<QDateTime()> m_now;
    Json m_captures = Json::array();
    qint64 m_nextId = 1;
    qint64 m_nextActivity = 1;
    int m_tokens = 0;
};

} // namespace test_support
