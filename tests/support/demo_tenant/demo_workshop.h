#pragma once

#include "tests/support/fake_crm.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace test_support {

/// The demo tenant's repair workshop ("Taller", slug "taller_reparaciones"): a dozen repair
/// orders across the board's scopes, with parts, labour, events, estimates and technicians.
/// Changes and receptions live in memory while the tenant runs; a change that carries a stale
/// "expected_status" or "expected_updated_at" is refused with 409, as a real CRM does.
class DemoWorkshop
{
public:
    explicit DemoWorkshop(std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });

    /// The module as "/staff/modules" lists it.
    [[nodiscard]] static Json module();
    [[nodiscard]] static QString slug() { return QStringLiteral("taller_reparaciones"); }
    /// Method and action of every route the module serves.
    [[nodiscard]] static QList<QPair<QByteArray, QString>> routes();

    [[nodiscard]] FakeResponse answer(const RecordedRequest &request);

private:
    [[nodiscard]] Json dashboard(const QString &scope, const QString &search) const;
    [[nodiscard]] bool inScope(const Json &order, const QString &scope) const;
    [[nodiscard]] Json *find(qint64 id);
    void touch(Json &order, const QString &title, const QString &description);
    [[nodiscard]] QString stamp() const;
    FakeResponse createReception(const Json &body);

    std::function<QDateTime()> m_now;
    Json m_orders = Json::array();
    qint64 m_nextId = 1;
};

} // namespace test_support
