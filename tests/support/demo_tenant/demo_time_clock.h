#pragma once

#include "tests/support/fake_crm.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace test_support {

/// The demo tenant's time clock ("Fichaje", slug "fichador"): every user's clock state,
/// records, absence requests and incidents live in memory while the tenant runs; the profile,
/// month, shifts, report and compliance are samples. The app has no location facility, so the
/// demo asks for none.
class DemoTimeClock
{
public:
    /// Where "now" comes from (the tenant's own clock; tests set one).
    explicit DemoTimeClock(std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });

    /// The module as "/staff/modules" lists it.
    [[nodiscard]] static Json module();
    /// The module's key in request paths.
    [[nodiscard]] static QString slug() { return QStringLiteral("fichador"); }
    /// Method and action of every route the module serves.
    [[nodiscard]] static QList<QPair<QByteArray, QString>> routes();

    /// Answers one of the module's routes for the signed-in `user`.
    [[nodiscard]] FakeResponse answer(const RecordedRequest &request, const QString &user);

private:
    struct UserClock
    {
        QString state = QStringLiteral("out");
        Json history = Json::array();  ///< newest first
        Json absences = Json::array(); ///< newest first
        Json incidents = Json::array();
    };

    UserClock &clockOf(const QString &user);
    [[nodiscard]] Json dashboard(const UserClock &clock) const;
    FakeResponse clock(UserClock &clock, const Json &body);
    [[nodiscard]] Json report(const UserClock &clock) const;
    [[nodiscard]] Json records(const UserClock &clock, const Json &body) const;
    [[nodiscard]] qint64 workedToday(const UserClock &clock) const;

    std::function<QDateTime()> m_now;
    QHash<QString, UserClock> m_users;
    qint64 m_receipts = 0;
};

} // namespace test_support
