// Compares CrmApi::requestJson with a bare QNetworkAccessManager GET plus a plain parse, both
// against the fake CRM on loopback: 2,000 sequential GETs of a ~50 KB JSON list each.
#include "core/network/crm_api.h"
#include "core/network/qt_http_transport.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_tls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <cstdio>

using namespace test_support;

namespace {

// Works on its own copy, so sorting leaves the caller's samples in run order. It needs at least
// one value; with an even count it takes the upper of the two middle ones, index 1000 for 2,000
// runs.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Json listOfAbout50Kb()
{
    Json items = Json::array();
    // The array is serialised again before each addition, so the loop ends on the first item that
    // brings it to 51,200 bytes or more. That costs far more than one dump, which is why the list
    // is built outside the timed stretches.
    for (int i = 0; items.dump().size() < 50 * 1024; ++i)
        items.push_back({{"id", i}, {"title", "Revisar presupuesto del cliente " + std::to_string(i)},
                         {"status", "pending"}, {"due_date", "2026-12-16T10:00:00"}, {"amount", 125.5}});
    return Json{{"data", items}};
}

// `url` and `tls` are taken by value so that the coroutine frame holds them across the `co_await`;
// `shared` is a bare pointer, and the caller keeps that manager alive until the task ends.
QCoro::Task<Json> bareGet(QUrl url, QSslConfiguration tls, bool freshManager, QNetworkAccessManager *shared)
{
    // Declared before `reply` so that it is destroyed after it: a manager is the parent of its
    // replies and would otherwise delete the reply that `reply` still owns.
    std::unique_ptr<QNetworkAccessManager> own;
    QNetworkAccessManager *manager = shared;
    if (freshManager) {
        own = std::make_unique<QNetworkAccessManager>();
        manager = own.get();
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    std::unique_ptr<QNetworkReply> reply(manager->get(request));
    co_await qCoro(reply.get()).waitForFinished();
    // Kept in a variable because the parse reads through pointers into this buffer.
    const QByteArray body = reply->readAll();
    co_return Json::parse(body.constData(), body.constData() + body.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 2000;
    FakeCrm fake;
    fake.on("GET", "/staff/tasks", FakeResponse::json(listOfAbout50Kb()));
    CrmApi::configure({FakeCrm::transport(), {}, std::chrono::milliseconds(500)});
    SessionData session;
    session.crmUrl = fake.baseUrl();
    session.accessToken = QStringLiteral("bench-token");

    // The bare GET needs the whole address, "/api/v1" included, while `requestJson` is given just
    // "/staff/tasks"; both have to reach the route registered above.
    const QUrl url(fake.baseUrl() + QStringLiteral("/api/v1/staff/tasks"));
    const QSslConfiguration tls = clientTlsConfiguration();
    // Lives through the whole loop, so a connection opened by one GET can serve the next, whereas
    // a manager made per GET starts with none.
    QNetworkAccessManager shared;

    std::vector<double> api, bareFresh, bareShared;
    QElapsedTimer timer;
    // The three ways take turns within a round, so a slow spell of the machine falls on all of
    // them rather than on one. `a`, `b` and `c` live until the round ends, which keeps the freeing
    // of the parsed trees out of the samples.
    for (int i = 0; i < runs; ++i) {
        timer.start();
        const Json a = syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/tasks")));
        api.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        const Json b = syncWait(bareGet(url, tls, true, &shared));
        bareFresh.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        const Json c = syncWait(bareGet(url, tls, false, &shared));
        bareShared.push_back(timer.nsecsElapsed() / 1e6);
        if (a.size() != b.size() || b.size() != c.size())
            return 1;
    }
    // The ratios below divide the API's median by the bare one: 3 ms against 2 ms prints 1.50.
    const double mApi = median(api), mFresh = median(bareFresh), mShared = median(bareShared);
    std::printf("body: %zu bytes, %d runs each\n", listOfAbout50Kb().dump().size(), runs);
    std::printf("CrmApi::requestJson            median %.3f ms\n", mApi);
    std::printf("bare QNAM, new manager per GET median %.3f ms  (ratio %.2f)\n", mFresh, mApi / mFresh);
    std::printf("bare QNAM, one kept manager    median %.3f ms  (ratio %.2f)\n", mShared, mApi / mShared);
    return 0;
}
