#pragma once

#include "demo_chat.h"
#include "demo_portal.h"
#include "demo_budgets.h"
#include "demo_calendar.h"
#include "demo_modules.h"
#include "demo_invoices.h"
#include "demo_record_store.h"
#include "demo_time_clock.h"
#include "demo_work_reports.h"
#include "demo_vehicle_capture.h"
#include "demo_workshop.h"
#include "tests/support/fake_crm.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace test_support {

/// One user of the demo tenant. Password and code are drawn at every start.
struct DemoAccount
{
    QString audience; ///< "staff" or "portal"
    qint64 id = 0;
    QString name;
    QString email;
    QString password;
    QString code; ///< the second-factor code; empty when the user signs in without one
};

/// The fake CRM scripted as a small local tenant with sample data, for trying the app by hand.
/// Every call but the sign-in needs a token it handed out; the tokens are kept as SHA-256
/// hashes, in `sessionFile` when one is given, so a session survives a restart of the tenant.
/// Records of the registered kinds are kept in memory while it runs (DemoRecordStore). While
/// `offlineFile` exists it hangs up on every request, so the app sees no connection. A change
/// a user sends again under the same operation id gets the first answer and changes nothing,
/// whichever handler serves it; the id sent with another method or path is refused with a 409.
class DemoTenant
{
public:
    DemoTenant(FakeCrm &crm, QString sessionFile, QString offlineFile = QString());

    [[nodiscard]] const std::vector<DemoAccount> &accounts() const { return m_accounts; }

private:
    FakeResponse login(const QString &audience, const RecordedRequest &request);
    FakeResponse logout(const RecordedRequest &request);
    /// The account the request's bearer token belongs to, when it was handed out for `audience`.
    [[nodiscard]] const DemoAccount *signedIn(const QString &audience, const RecordedRequest &request) const;
    /// Runs `answer` for a signed-in user of `audience`, or refuses the request with a 401. A
    /// change under an operation id that user already sent is not run again.
    FakeResponse forUser(const QString &audience, const RecordedRequest &request,
                         const std::function<FakeResponse(const DemoAccount &)> &answer);
    FakeResponse otherRequest(const RecordedRequest &request);
    /// A message the client posts to a ticket or a chat topic, added to its conversation; none
    /// for any other request.
    std::optional<FakeResponse> portalMessage(const RecordedRequest &request, const DemoAccount &account);
    /// Routes `method` on `apiPath` to `handler`, unless the tenant is offline.
    void serve(const QByteArray &method, const QString &apiPath, FakeCrm::Handler handler);
    [[nodiscard]] bool offline() const;
    /// The portal home's figures, counted from the tickets kept.
    [[nodiscard]] FakeResponse portalSummary() const;
    void loadSessions();
    void saveSessions() const;

    FakeCrm &m_crm;
    DemoRecordStore m_records;
    DemoChat m_chat;
    DemoPortal m_portal;
    DemoBudgets m_budgets;
    DemoInvoices m_invoices;
    DemoTimeClock m_timeClock;
    DemoModules m_modules;
    DemoCalendar m_calendar;
    DemoWorkReports m_workReports;
    DemoWorkshop m_workshop;
    DemoVehicleCapture m_vehicleCapture;
    std::vector<DemoAccount> m_accounts;
    struct Answered
    {
        QByteArray method;
        QString path;
        FakeResponse response;
    };
    QHash<QString, Answered> m_answered;   ///< user and operation id → the first answer
    QHash<QByteArray, QString> m_sessions; ///< token hash → "audience:e-mail" of its account
    QString m_sessionFile;
    QString m_offlineFile;
};

} // namespace test_support
