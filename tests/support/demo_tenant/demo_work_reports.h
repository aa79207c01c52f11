#pragma once

#include "tests/support/fake_crm.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>

namespace test_support {

/// The demo tenant's route execution ("Partes y rutas", slug "work_reports"): three routes of
/// the coming days around Zaragoza (one under review, one cancelled) with stop and closing
/// forms, and free-report templates with one returned report. Drafts, deliveries, uploads and
/// free reports live in memory, per user, while the tenant runs.
class DemoWorkReports
{
public:
    explicit DemoWorkReports(std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });

    /// The module as "/staff/modules" lists it.
    [[nodiscard]] static Json module();
    [[nodiscard]] static QString slug() { return QStringLiteral("work_reports"); }
    /// Method and action of every route the module serves.
    [[nodiscard]] static QList<QPair<QByteArray, QString>> routes();

    /// Answers one of the module's routes for the signed-in `user`.
    [[nodiscard]] FakeResponse answer(const RecordedRequest &request, const QString &user);

private:
    struct UserState
    {
        Json plans;   ///< plan id (text) → { task, points, forms }
        Json reports; ///< free reports, newest first
        qint64 uploads = 0;
    };

    UserState &stateOf(const QString &user);
    [[nodiscard]] Json dashboard(const UserState &state) const;
    FakeResponse saveForm(UserState &state, const Json &body, bool deliver);

    std::function<QDateTime()> m_now;
    QHash<QString, UserState> m_users;
};

} // namespace test_support
