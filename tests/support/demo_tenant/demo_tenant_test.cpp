// The demo tenant as a newcomer meets it: the program started on its own, its printed users
// signing in over HTTPS that trusts the test CA, its sessions surviving a restart, the records
// it keeps while it runs and its switch for "no connection".

#include "core/models/session_profile.h"
#include "core/network/crm_api.h"
#include "core/services/app_update_service.h"
#include "core/services/staff_modules_repository.h"
#include "features/home/home_sections.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// QTest columns hold their values as QVariant, so the error kind must be a declared metatype
// before refusals_data() can add it as a column and QFETCH can read it back.
Q_DECLARE_METATYPE(CrmApiErrorKind)

namespace {

// What one printed account line says after the e-mail address, which serves as the key in
// TenantProcess::accounts. The code stays empty for users whose line prints none.
struct PrintedAccount
{
    QString password;
    QString code;
};

/// The demo tenant program, started with a sessions file and an offline switch, and what it printed.
class TenantProcess
{
public:
    // Starts the program without waiting for it, so a program that cannot start shows up later, as
    // a false from readInstructions(). Both paths are passed in so that a second process can be
    // given the same sessions file.
    TenantProcess(const QString &sessionFile, const QString &offlineFile)
    {
        m_process.setProgram(QStringLiteral(VANTELIA_DEMO_TENANT_PATH));
        // Port 0 leaves the choice of a free port to the program, so its address is known only
        // once readInstructions() has parsed it. Two tenants can therefore run at the same time
        // without a clash.
        m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--sessions"),
                                sessionFile, QStringLiteral("--offline-file"), offlineFile});
        m_process.start();
    }
    ~TenantProcess()
    {
        // Asks the program to end and gives it up to five seconds. If it is still running after
        // that, the QProcess destructor kills it, so no tenant outlives its test.
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    /// Reads the instructions; false when the program did not print them in time.
    bool readInstructions()
    {
        QByteArray printed;
        // The closing hint marks the end of the instructions, so nothing is parsed from a partial
        // print. The ten seconds apply to each wait for more output, not to the whole loop, and a
        // program that exits early ends the wait with false.
        while (!printed.contains("Stop it with Ctrl+C")) {
            if (!m_process.waitForReadyRead(10000))
                return false;
            // Output may arrive in pieces that split a line or the marker itself, so the pieces
            // are joined and the whole text is searched each time.
            printed += m_process.readAllStandardOutput();
        }
        // Multiline matching lets ^ and $ stand for the ends of each printed line, so the address
        // is found wherever its line appears. The wording must follow what the program prints, or
        // baseUrl stays empty.
        static const QRegularExpression address(
            QStringLiteral("^Vantelia demo tenant: (https://127\\.0\\.0\\.1:\\d+)$"),
            QRegularExpression::MultilineOption);
        // The code part is optional. A line ending in "password abc, then the code 123456" gives
        // the password "abc" and the code "123456", since the match hands the comma back to the
        // optional part. A line ending in "password abc" gives an empty code.
        static const QRegularExpression account(
            QStringLiteral("^ +(\\S+@\\S+) +password (\\S+)(?:, then the code (\\d{6}))?$"),
            QRegularExpression::MultilineOption);
        const QString text = QString::fromUtf8(printed);
        // A failed match captures an empty string, which the return value below turns into false.
        // Missing account lines are not noticed here; initTestCase() checks their number.
        baseUrl = address.match(text).captured(1);
        for (auto it = account.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            accounts.insert(match.captured(1), {match.captured(2), match.captured(3)});
        }
        return !baseUrl.isEmpty();
    }

    // Scheme, host and port without a trailing slash, so callers can append a path that starts
    // with one. Empty until readInstructions() has succeeded.
    QString baseUrl;
    // Keyed by e-mail address. Reading with [] adds an empty entry for an unknown address, so a
    // test that asks for a user who may not exist should use value() instead.
    QHash<QString, PrintedAccount> accounts;

private:
    QProcess m_process;
};

// Signs in and blocks until the answer is there. A refusal reaches the caller as a
// CrmApiException, which the refusal tests catch. The session has not been merged with the user's
// profile yet; withProfile() does that.
SessionData signIn(CrmAudience audience, const QString &baseUrl, const QString &email,
                   const QString &password, const QString &code = QString())
{
    return syncWait(CrmApi::login(audience, baseUrl, QStringLiteral("demo"), email, code, password));
}

// Asks the tenant who the session belongs to and merges the answer in, as at sign-in. Tests that
// look at names, rights or picture addresses need this step; those that only send requests can use
// the result of signIn() as it is.
SessionData withProfile(const SessionData &session)
{
    const Json profile = syncWait(CrmApi::me(session));
    return mergeProfile(session, profile.value("data", Json::object()), ProfileMerge::signIn);
}

// Sends one request and returns the whole JSON answer, envelope included, so callers pick "data"
// or "items" themselves. Without an operation id, two equal calls count as two separate changes.
// Several tests below define a local lambda of the same name that hides this one.
Json call(const SessionData &session, const char *method, const QString &path,
          std::optional<Json> body = std::nullopt, std::optional<QString> operationId = std::nullopt)
{
    return syncWait(CrmApi::requestJson(session, QString::fromLatin1(method), path, std::move(body),
                                        std::move(operationId)));
}

/// The kind of failure of `request`; none when it succeeds.
std::optional<CrmApiErrorKind> failureOf(const std::function<void()> &request, QString *message = nullptr)
{
    // Only the client's own exception is turned into a result. Any other exception passes through,
    // so an unexpected failure is not mistaken for a refusal. When the request succeeds, `message`
    // keeps the value it had.
    try {
        request();
    } catch (const CrmApiException &e) {
        if (message)
            *message = e.message();
        return e.kind();
    }
    return std::nullopt;
}

/// Replaces "{order}" and "{capture}" with the ids of a workshop order and a vehicle capture.
QString withIds(QString text, const QString &order, const QString &capture)
{
    // The text is taken by value, so the replacement works on a copy and the caller's row stays as
    // written. A text without placeholders comes back unchanged, which lets every row go through
    // here.
    return text.replace(QStringLiteral("{order}"), order).replace(QStringLiteral("{capture}"), capture);
}

/// What `pointer` names in `value`: the length of a list, or a number as it stands.
qint64 countAt(const Json &value, const std::string &pointer)
{
    // at() throws when the pointer leads nowhere, so a misspelt pointer fails the test rather than
    // counting as zero. "/data/incidents" with two entries gives 2, while "/data/total" holding 21
    // gives 21.
    const Json &at = value.at(Json::json_pointer(pointer));
    return at.is_array() ? qint64(at.size()) : at.get<qint64>();
}

} // namespace

// Qt Test runs the slots in the order they are declared, and until the restart test they share one
// tenant and its records. Several expected counts rest on that: a new slot that adds or removes
// records can change what a later one finds. The rows of the last test add records for good, but
// compare only with a count they take themselves.
class DemoTenantTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void staffRoad();
    void everyModuleReachesTheShell();
    void picturesAndUpdateNotice();
    void dashboardRoad();
    void portalRoad();
    void refusals_data();
    void refusals();
    void recordsAreKept();
    void chatIsKept();
    void budgetsAreKept();
    void invoicesAreKept();
    void timeClockKeepsEachUsersDay();
    void modulesAndAgendaKeepChanges();
    void workReportsKeepDraftsAndDeliveries();
    void workshopFiltersAndRefusesStaleChanges();
    void vehicleCaptureBoardAndDuplicates();
    void portalConversationsKeepPosts();
    void portalContentAndDecisions();
    void notesShareWithTheDirectory();
    void offlineSwitch();
    void sessionsSurviveRestartAndTokensAreChecked();
    void creationsSentTwiceAreMadeOnce_data();
    void creationsSentTwiceAreMadeOnce();

private:
    // The same path is given to both tenant processes, which is how the second one learns of
    // sessions the first handed out.
    [[nodiscard]] QString sessionFile() const { return m_dir.filePath(QStringLiteral("sessions.json")); }
    // Only a path: nothing exists there at first. The tenant hangs up while a file is present, so
    // offlineSwitch() creates one and removes it again.
    [[nodiscard]] QString offlineFile() const { return m_dir.filePath(QStringLiteral("offline")); }
    // Signs the portal client in afresh at every call, so a test can use it even though
    // portalRoad() has signed its own session out. It returns a value, so it cannot use the
    // QVERIFY family, and a failed sign-in leaves it as an exception.
    [[nodiscard]] SessionData portalSession() const;

    // Declared before m_tenant, so it is destroyed after it: the program is stopped before the
    // directory with its sessions file is removed.
    QTemporaryDir m_dir;
    // Replaced by a second process in sessionsSurviveRestartAndTokensAreChecked(). Address and
    // passwords should be read through this pointer each time, because both can differ after the
    // restart.
    std::unique_ptr<TenantProcess> m_tenant;
};

void DemoTenantTest::initTestCase()
{
    // The client trusts the test CA through the transport's TLS settings, as the app's own transport can.
    CrmApi::configure({FakeCrm::transport(), {5s, 5s}, 5ms});
    // Checked before the tenant starts, since both paths handed to it lie in this directory. A
    // failure anywhere in initTestCase() makes Qt Test skip the other slots.
    QVERIFY(m_dir.isValid());
    m_tenant = std::make_unique<TenantProcess>(sessionFile(), offlineFile());
    QVERIFY(m_tenant->readInstructions());
    // Guards the account pattern in readInstructions(): a printed line that no longer matches
    // would be dropped silently there and would otherwise appear later as a puzzling sign-in
    // failure.
    QCOMPARE(m_tenant->accounts.keys().size(), 4);
}

SessionData DemoTenantTest::portalSession() const
{
    const QString email = QStringLiteral("cliente@demo.vantelia.test");
    return withProfile(
        signIn(CrmAudience::portal, m_tenant->baseUrl, email, m_tenant->accounts[email].password));
}

void DemoTenantTest::dashboardRoad()
{
    // The newcomer who may read only the chat, and today's agenda for everyone else.
    const QString email = QStringLiteral("sara@demo.vantelia.test");
    // Rights come with the profile and not with the bare sign-in, so the checks below need
    // withProfile().
    const SessionData sara =
        withProfile(signIn(CrmAudience::staff, m_tenant->baseUrl, email, m_tenant->accounts[email].password));
    QVERIFY(sara.can("chat", "read"));
    // Naming the resource in the failure message matters in a loop, where the line alone would not
    // tell which right was granted by mistake.
    for (const char *resource : {"tasks", "notes", "proposals", "tickets", "calendar", "invoices", "expenses"})
        QVERIFY2(!sara.can(resource, "read"), resource);
    const Json me = syncWait(CrmApi::me(sara));
    QCOMPARE(json::textOf(me.at("data").at("tenant"), "city"), QStringLiteral("Madrid"));
    const Json agenda = syncWait(
        CrmApi::requestJson(sara, QStringLiteral("GET"), QStringLiteral("/staff/calendar?range=today_7d")));
    // The agenda holds appointments of today for the dashboard's figures and queue.
    bool today = false;
    // The start is a text such as "2026-05-04T09:00", so comparing its beginning with the ISO date
    // of today is enough and needs no time parsing. One matching item will do; the others may lie
    // on other days.
    for (const Json &item : agenda.at("items"))
        today = today || json::textOf(item, "start_at").startsWith(QDate::currentDate().toString(Qt::ISODate));
    QVERIFY(today);
}

void DemoTenantTest::staffRoad()
{
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session =
        withProfile(signIn(CrmAudience::staff, m_tenant->baseUrl, email, m_tenant->accounts[email].password));
    // The session keeps its names as optionals, so the expected value is wrapped as well. A name
    // that is absent then fails the comparison and is not read as an empty text.
    QCOMPARE(session.displayName, std::optional<QString>(QStringLiteral("Ana Martín")));
    QCOMPARE(session.tenantName, std::optional<QString>(QStringLiteral("Vantelia Demo")));
    for (const char *resource : {"tasks", "notes", "clients", "finance", "proposals", "chat", "calendar"})
        QVERIFY2(session.can(resource, "read"), resource);
    QVERIFY(session.can("tasks", "create"));

    syncWait(CrmApi::heartbeat(session));
    const Json modules =
        syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/modules")));
    QCOMPARE(json::textOf(modules.at("items").at(0), "screen_type"), QStringLiteral("list_v1"));
    const Json visits = syncWait(
        CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/modules/visitas/list")));
    QCOMPARE(visits.at("items").size(), size_t(2));
    // The energy module lists no operation; its board is served all the same.
    bool energy = false;
    for (const Json &module : modules.at("items"))
        energy = energy || json::textOf(module, "screen_type") == QLatin1String("energy_contracts_v1");
    QVERIFY(energy);
    const Json board = syncWait(
        CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/modules/energia/board")));
    QCOMPARE(board.at("data").at("items").size(), size_t(4));
    // Any other list is there, empty.
    QVERIFY(syncWait(CrmApi::fetchCollection(session, QStringLiteral("/staff/reports?scope=mine"))).empty());

    // The tasks: three steps, a done one, one without a step; completing and moving change them.
    const Json tasks =
        syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/tasks?limit=100")));
    // The limit of 100 is well above the 25 samples, so the list is not cut short. These counts
    // hold because this slot is the first to touch the tasks.
    QCOMPARE(tasks.at("items").size(), size_t(25));
    QCOMPARE(tasks.at("steps").size(), size_t(3));
    const Json moved = syncWait(CrmApi::requestJson(session, QStringLiteral("PATCH"), QStringLiteral("/staff/tasks/102/step"),
                                                    Json{{"step_id", 3}}));
    // The request sends only the number of the step. The name in the answer shows that the tenant
    // looked the step up rather than echoing the body.
    QCOMPARE(json::textOf(moved.at("data"), "step_name"), QStringLiteral("Revisión"));
    syncWait(CrmApi::requestJson(session, QStringLiteral("POST"), QStringLiteral("/staff/tasks/102/complete")));
    const Json after =
        syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/tasks/102")));
    // Read with a separate request after the completion, so this proves that the change was kept
    // and not just that the answer to the POST looked right.
    QCOMPARE(json::textOf(after.at("data"), "status"), QStringLiteral("realizada"));
    const Json members =
        syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/members?for=tasks")));
    QCOMPARE(members.at("items").size(), size_t(4));

    // The expenses under "data"; a deletion takes one away.
    const QString expenses = QStringLiteral("/staff/expenses?limit=50");
    // The expenses go from 6 to 5 with the deletion and back to 6 with the saved "Peaje", so this
    // test leaves their number as it found it, though expense 5 itself is gone.
    QCOMPARE(syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), expenses)).at("data").size(), size_t(6));
    syncWait(CrmApi::requestJson(session, QStringLiteral("DELETE"), QStringLiteral("/staff/expenses/5")));
    QCOMPARE(syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), expenses)).at("data").size(), size_t(5));
    // The expense form, and a saved expense kept with the others.
    const Json form = syncWait(
        CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/finance/composer/expense")));
    QCOMPARE(json::textOf(form.at("schema"), "title"), QStringLiteral("Nuevo gasto"));
    // Looks at the last field of the schema only, so a field appended after it in the sample form
    // would break this check.
    QVERIFY(form.at("schema").at("fields").back().contains("default_item"));
    syncWait(CrmApi::requestJson(session, QStringLiteral("POST"), QStringLiteral("/staff/expenses"),
                                 Json{{"title", "Peaje"}, {"category", "Viajes"}, {"amount", 4.5}}));
    QCOMPARE(syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), expenses)).at("data").size(), size_t(6));

    // The second user needs the printed code.
    const QString luis = QStringLiteral("luis@demo.vantelia.test");
    const PrintedAccount printed = m_tenant->accounts[luis];
    // The pattern in readInstructions() accepts six digits or nothing, so this really asks whether
    // a code was printed for this user at all.
    QCOMPARE(printed.code.size(), 6);
    QVERIFY(!signIn(CrmAudience::staff, m_tenant->baseUrl, luis, printed.password, printed.code)
                 .accessToken.isEmpty());
}

void DemoTenantTest::everyModuleReachesTheShell()
{
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session =
        withProfile(signIn(CrmAudience::staff, m_tenant->baseUrl, email, m_tenant->accounts[email].password));
    const std::vector<StaffMobileModule> modules = syncWait(StaffModulesRepository().list(session));
    // A lower bound, so modules can be added to the demo without touching this test. It also keeps
    // the loop below from passing on an empty list.
    QVERIFY(modules.size() >= 5);
    // A module the shell drops cannot be reached in the demo at all.
    for (const StaffMobileModule &module : modules)
        QVERIFY2(isSupportedModule(module), qPrintable(module.slug));
    const auto visits = std::find_if(modules.begin(), modules.end(),
                                     [](const StaffMobileModule &module) { return module.slug == "visitas"; });
    // QVERIFY returns from the test when it fails, so the iterator is not dereferenced below if
    // the module is missing.
    QVERIFY(visits != modules.end());
    const SectionConfig section = moduleSection(*visits);
    QCOMPARE(section.title, QStringLiteral("Visitas"));
    QCOMPARE(section.screenType, QStringLiteral("list_v1"));

    // Every response of every form opens on its own path.
    for (const Json &form : call(session, "GET", QStringLiteral("/staff/forms")).at("data")) {
        const QString id = json::textOf(form, "id");
        // A form without a positive id is passed over, so it is not required to have any
        // responses.
        if (json::integerOf(form, "id") <= 0)
            continue;
        const Json responses = call(session, "GET", QStringLiteral("/staff/forms/%1/submissions").arg(id)).at("data");
        // Each form that gets this far must have at least one response. Without this check an
        // empty list would let the inner loop pass without having tested anything.
        QVERIFY2(!responses.empty(), qPrintable(id));
        for (const Json &response : responses) {
            // The path names the response but not its form, so a response must be found by its own
            // id alone. Comparing the ids catches a lookup that returns some other response.
            const Json one = call(session, "GET", QStringLiteral("/staff/form-submissions/") + json::textOf(response, "id"));
            QCOMPARE(json::textOf(one.at("data"), "id"), json::textOf(response, "id"));
        }
    }
}

void DemoTenantTest::picturesAndUpdateNotice()
{
    const QString email = QStringLiteral("luis@demo.vantelia.test");
    const PrintedAccount account = m_tenant->accounts[email];
    // This user has a second factor, so the printed code goes along with the password; the sign-in
    // without it is one of the cases in refusals_data().
    const SessionData session =
        withProfile(signIn(CrmAudience::staff, m_tenant->baseUrl, email, account.password, account.code));
    // Pictures come straight from their addresses, without the session's headers.
    for (const std::optional<QString> &address : {session.avatarUrl, session.tenantLogoUrl}) {
        // The slash after the base address matters: without it, an address on port 43210 would
        // also pass as one that starts with port 4321. The optional is tested first, so a missing
        // picture fails here and is not dereferenced.
        QVERIFY(address && address->startsWith(m_tenant->baseUrl + QLatin1Char('/')));
        // Built by hand and sent through the bare transport, so no token is added: the tenant has
        // to serve pictures to a request that carries no session.
        HttpRequest request;
        request.method = "GET";
        request.url = QUrl(*address);
        auto fetching = FakeCrm::transport()->send(request, {5s, 5s});
        const HttpResponse picture = syncWait(std::move(fetching));
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.contentType, QByteArray("image/svg+xml"));
        QVERIFY(picture.body.startsWith("<svg"));
    }

    // The setting the demo writes points the update check at the tenant, which publishes a newer build.
    auto preferences = std::make_shared<MemoryPreferences>();
    // The value is the authority alone, host and port without the scheme. The port is drawn at
    // each start, so it has to be taken from the running tenant.
    syncWait(preferences->setString(QString::fromLatin1(AppUpdateService::manifestHostKey),
                                    QUrl(m_tenant->baseUrl).authority()));
    AppUpdateSettings settings;
    settings.transport = FakeCrm::transport();
    settings.preferences = preferences;
    AppUpdateService updates(settings);
    const std::optional<AppUpdateCheck> check = syncWait(updates.check());
    // An empty optional would mean that there is nothing to report. QVERIFY leaves the test in
    // that case, before the lines below dereference the check.
    QVERIFY(check.has_value());
    QCOMPARE(check->release.version, QStringLiteral("1.1.0"));
    QVERIFY(check->release.url && check->release.url->toString().startsWith(QStringLiteral("https://")));
    // The preferences are new and held in memory, so nothing stored by an earlier run can silence
    // the notice.
    QVERIFY(syncWait(updates.shouldNotify(*check)));
}

void DemoTenantTest::notesShareWithTheDirectory()
{
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session =
        withProfile(signIn(CrmAudience::staff, m_tenant->baseUrl, email, m_tenant->accounts[email].password));
    QVERIFY(session.can("notes", "update"));
    const Json members = syncWait(
        CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/members?for=notes")));
    QVERIFY(members.at("items").size() >= 2);
    // The braces around 2 make a list with one member. The tenant answers with "assignees", the
    // ids resolved to names, and does not keep the "assignee_ids" that was sent.
    const Json created = syncWait(CrmApi::requestJson(
        session, QStringLiteral("POST"), QStringLiteral("/staff/notes"),
        Json{{"title", "Nueva"}, {"content", "Texto"}, {"category", "General"}, {"assignee_ids", {2}}}));
    const Json note = created.at("data");
    QVERIFY(note.at("assignees") == Json::parse(R"([{"id": 2, "name": "Luis Romero"}])"));
    QVERIFY(!note.contains("assignee_ids"));
    const QString path = QStringLiteral("/staff/notes/") + json::textOf(note, "id");
    // The update sends an explicit empty array, because empty braces would not produce one. It has
    // to clear the assignees set above, which the last check of this test confirms from the list.
    syncWait(CrmApi::requestJson(session, QStringLiteral("PUT"), path,
                                 Json{{"title", "Cambiada"}, {"content", "Texto"}, {"category", "General"},
                                      {"assignee_ids", Json::array()}}));
    const Json list =
        syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/notes?limit=100")));
    // Eight sample notes and the one created here. The new note is looked for at the end of the
    // list, so the count and the two checks after it rely on new records being appended and on no
    // earlier slot adding notes.
    QCOMPARE(list.at("items").size(), size_t(9));
    QVERIFY(list.at("items").back().at("title") == "Cambiada");
    QVERIFY(list.at("items").back().at("assignees").empty());
}

void DemoTenantTest::portalRoad()
{
    const QString email = QStringLiteral("cliente@demo.vantelia.test");
    const SessionData session = withProfile(
        signIn(CrmAudience::portal, m_tenant->baseUrl, email, m_tenant->accounts[email].password));
    QCOMPARE(session.displayName, std::optional<QString>(QStringLiteral("Marta Gil")));
    const Json summary =
        syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/portal/summary")));
    // textOf() gives the number as text, hence the quoted 2. recordsAreKept() expects 3 after
    // opening one more ticket, so it depends on the same two open samples.
    QCOMPARE(json::textOf(summary.at("data").at("tickets"), "open"), QStringLiteral("2"));

    // Signing out ends the session on the server.
    syncWait(CrmApi::requestJson(session, QStringLiteral("POST"), QStringLiteral("/portal/auth/logout")));
    try {
        syncWait(CrmApi::me(session));
        // Reached only when the request succeeds. QFAIL records the failure and does not raise a
        // CrmApiException, so the handler below cannot swallow it.
        QFAIL("the session still works after signing out");
    } catch (const CrmApiException &e) {
        QCOMPARE(e.kind(), CrmApiErrorKind::unauthorized);
    }
}

void DemoTenantTest::refusals_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password"); // "printed": the printed one
    QTest::addColumn<QString>("code");
    QTest::addColumn<CrmApiErrorKind>("kind");
    QTest::addColumn<QString>("message");

    // Three cases share this one message: a wrong password, an unknown address and a client at the
    // staff sign-in. The answer must not differ between them, so a change to one has to keep all
    // three alike.
    const QString wrong = QStringLiteral("El correo electrónico o la contraseña no son correctos.");
    QTest::newRow("wrong password") << "staff"
                                    << "ana@demo.vantelia.test"
                                    << "not-it"
                                    << "" << CrmApiErrorKind::unauthorized << wrong;
    QTest::newRow("unknown user") << "staff"
                                  << "nadie@demo.vantelia.test"
                                  << "printed"
                                  << "" << CrmApiErrorKind::unauthorized << wrong;
    // The password is the right one for this client, so only the audience can be the reason for
    // the refusal.
    QTest::newRow("client at the staff door") << "staff"
                                              << "cliente@demo.vantelia.test"
                                              << "printed"
                                              << "" << CrmApiErrorKind::unauthorized << wrong;
    // The password is right and the code is empty, which must give its own kind of error: the app
    // has to ask for the code instead of reporting a failed sign-in.
    QTest::newRow("code asked for")
        << "staff"
        << "luis@demo.vantelia.test"
        << "printed"
        << "" << CrmApiErrorKind::twoFactorRequired
        << "Introduce el código de verificación de tu aplicación de autenticación.";
    // The code has five digits while the printed ones have six, so it cannot match the drawn code
    // by chance.
    QTest::newRow("wrong code") << "staff"
                                << "luis@demo.vantelia.test"
                                << "printed"
                                << "12345" << CrmApiErrorKind::unauthorized
                                << "El código de verificación no es correcto.";
    // The first column holds "google" in place of an audience, which sends refusals() down another
    // call. The empty e-mail, password and code are not used on that way.
    QTest::newRow("google") << "google"
                            << ""
                            << ""
                            << "" << CrmApiErrorKind::server
                            << "El acceso con Google no está configurado en este CRM de demostración.";
}

void DemoTenantTest::refusals()
{
    QFETCH(QString, call);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, code);
    QFETCH(CrmApiErrorKind, kind);
    QFETCH(QString, message);
    // Passwords are drawn when the tenant starts, so the rows carry a marker that is swapped here.
    // value() is used so that the unknown address gets the password "none" and is not added to the
    // accounts.
    if (password == QLatin1String("printed"))
        password = m_tenant->accounts.value(email, {QStringLiteral("none"), {}}).password;
    try {
        if (call == QLatin1String("google"))
            syncWait(CrmApi::startGoogleLogin(CrmAudience::staff, QStringLiteral("challenge"),
                                              m_tenant->baseUrl, QStringLiteral("login")));
        else
            signIn(CrmAudience::staff, m_tenant->baseUrl, email, password, code);
        // If the call above returns normally the tenant accepted what it should refuse, and this
        // ends the row as failed.
        QFAIL("the tenant let it through");
    } catch (const CrmApiException &e) {
        QCOMPARE(e.kind(), kind);
        QCOMPARE(e.message(), message);
    }
}

void DemoTenantTest::recordsAreKept()
{
    const SessionData session = portalSession();
    const QString tickets = QStringLiteral("/portal/tickets");
    // Kept in a variable because the test sends it three times: for the creation, for its repeat
    // and for a deletion that must be refused.
    const QString operationId = CrmApi::newClientOperationId();
    const Json body{
        {"subject", "Factura duplicada"}, {"message", "Me habéis cobrado dos veces."}, {"priority", "high"}};

    // A creation answers with the new record and the operation id it came with; sent again under
    // that id (a replay of the outbox) it answers the same and makes nothing new.
    const Json created = call(session, "POST", tickets, body, operationId);
    // The tenant starts with three tickets, so the new one gets id 4. The "subject" of the request
    // comes back as "title", and a status of "open" is added.
    const Json record = created.at("data");
    QCOMPARE(json::integerOf(record, "id"), qint64(4));
    QCOMPARE(json::textOf(record, "title"), QStringLiteral("Factura duplicada"));
    QCOMPARE(json::textOf(record, "status"), QStringLiteral("open"));
    QVERIFY(!record.contains("client_operation_id"));
    // The operation id belongs to the envelope of the answer and not to the record, so it does not
    // appear when the ticket is listed or opened later.
    QCOMPARE(json::textOf(created, "client_operation_id"), operationId);
    // Compares the whole answer, id included. A second ticket would carry id 5 and fail here even
    // before the list is counted.
    QVERIFY(call(session, "POST", tickets, body, operationId) == created);
    std::vector<Json> listed = syncWait(CrmApi::fetchCollection(session, tickets));
    QCOMPARE(listed.size(), size_t(4));
    QVERIFY(listed.back() == record);
    QCOMPARE(json::textOf(call(session, "GET", QStringLiteral("/portal/summary")).at("data").at("tickets"),
                          "open"),
             QStringLiteral("3"));

    // The id of one change does not serve another.
    QCOMPARE(failureOf(
                 [&] { call(session, "DELETE", tickets + QStringLiteral("/1"), std::nullopt, operationId); }),
             std::optional(CrmApiErrorKind::server));
    // `listed` still holds the four tickets from before the refused deletion, so equal sizes show
    // that ticket 1 was not removed.
    QCOMPARE(listed.size(), syncWait(CrmApi::fetchCollection(session, tickets)).size());

    const QString path = tickets + QStringLiteral("/4");
    QVERIFY(call(session, "GET", path).at("data") == record);
    // Sends the status alone. The title must survive, so a PATCH merges into the kept record, and
    // the GET below returns the merged record and not just the part that was sent.
    const Json updated = call(session, "PATCH", path, Json{{"status", "closed"}}).at("data");
    QCOMPARE(json::textOf(updated, "status"), QStringLiteral("closed"));
    QCOMPARE(json::textOf(updated, "title"), QStringLiteral("Factura duplicada"));
    QVERIFY(call(session, "GET", path).at("data") == updated);

    // Removes the ticket made above, which brings the list back to three and leaves the sample
    // tickets as later slots expect them.
    call(session, "DELETE", path);
    QString message;
    QCOMPARE(failureOf([&] { call(session, "GET", path); }, &message),
             std::optional(CrmApiErrorKind::server));
    QCOMPARE(message, QStringLiteral("Registro no encontrado."));
    QCOMPARE(syncWait(CrmApi::fetchCollection(session, tickets)).size(), size_t(3));

    // Without a token of the tenant's, or with a staff one, nothing is read or made.
    SessionData forged = session;
    // A token that the tenant never handed out. The rest of the session is a real one, so nothing
    // but the token can cause the refusal.
    forged.accessToken = QString(64, QLatin1Char('b'));
    const QString ana = QStringLiteral("ana@demo.vantelia.test");
    const SessionData staffSession =
        signIn(CrmAudience::staff, m_tenant->baseUrl, ana, m_tenant->accounts[ana].password);
    // A token that is valid for staff, sent as if it were a portal one. This shows that the tenant
    // checks the audience a token was handed out for as well as whether it knows the token.
    SessionData staffAtPortal = staffSession;
    staffAtPortal.audience = QStringLiteral("portal");
    for (const SessionData &refused : {forged, staffAtPortal}) {
        QCOMPARE(failureOf([&] { call(refused, "POST", tickets, body); }),
                 std::optional(CrmApiErrorKind::unauthorized));
        QCOMPARE(failureOf([&] { call(refused, "GET", tickets + QStringLiteral("/1")); }),
                 std::optional(CrmApiErrorKind::unauthorized));
    }
    // Counted with the valid session after four refused requests, two of them creations: a refusal
    // must happen before anything is stored.
    QCOMPARE(syncWait(CrmApi::fetchCollection(session, tickets)).size(), size_t(3));
}

void DemoTenantTest::portalConversationsKeepPosts()
{
    const SessionData session = portalSession();
    const Json reply =
        call(session, "POST", QStringLiteral("/portal/tickets/2/messages"), Json{{"message", "Gracias"}});
    // The client sends "message" and the ticket keeps "message_text", while the chat topic below
    // keeps "body_text". The two conversations use different names for the same input.
    QCOMPARE(json::textOf(reply.at("data"), "message_text"), QStringLiteral("Gracias"));
    const Json ticket = call(session, "GET", QStringLiteral("/portal/tickets/2")).at("data");
    QCOMPARE(json::textOf(ticket.at("messages").back(), "message_text"), QStringLiteral("Gracias"));

    const std::vector<Json> topics =
        syncWait(CrmApi::fetchCollection(session, QStringLiteral("/portal/chat/topics")));
    QCOMPARE(topics.size(), size_t(2));
    QVERIFY(!topics[1].contains("last_message_preview"));
    call(session, "POST", QStringLiteral("/portal/chat/topics/2/messages"), Json{{"message", "Recibido"}});
    const Json topic = call(session, "GET", QStringLiteral("/portal/chat/topics/2")).at("data");
    const Json &posted = topic.at("messages").back();
    QCOMPARE(json::textOf(posted, "body_text"), QStringLiteral("Recibido"));
    // The request carries only the text. The author's type and name have to come from the account
    // behind the token, so a client cannot post under another name.
    QCOMPARE(json::textOf(posted.at("actor"), "type"), QStringLiteral("client"));
    QCOMPARE(json::textOf(posted.at("actor"), "name"), QStringLiteral("Marta Gil"));

    QCOMPARE(
        failureOf([&] {
            call(session, "POST", QStringLiteral("/portal/chat/topics/9/messages"), Json{{"message", "x"}});
        }),
        std::optional(CrmApiErrorKind::server));
}

void DemoTenantTest::portalContentAndDecisions()
{
    const SessionData session = portalSession();
    const Json summary = call(session, "GET", QStringLiteral("/portal/summary")).at("data");
    const Json meetings = call(session, "GET", QStringLiteral("/portal/meetings")).at("data").at("items");
    // The figure in the summary and the list must agree; the next line pins both to three. A
    // meeting added to one side only would fail here.
    QCOMPARE(json::integerOf(summary, "upcoming_meetings"), qint64(meetings.size()));
    QCOMPARE(meetings.size(), size_t(3));
    QCOMPARE(call(session, "GET", QStringLiteral("/portal/knowledge/pages")).at("data").at("items").size(), size_t(3));
    QCOMPARE(call(session, "GET", QStringLiteral("/portal/knowledge/pages/1")).at("data").at("steps").size(),
             size_t(4));
    QCOMPARE(call(session, "GET", QStringLiteral("/portal/modules/energia/contracts")).at("data").at("items").size(),
             size_t(2));
    QCOMPARE(json::textOf(call(session, "GET", QStringLiteral("/portal/modules/energia/contract?id=7")).at("data"),
                          "cancelled_at"),
             QStringLiteral("2027-04-30"));

    // A decision on a sent budget changes its status; sent again under its operation id it
    // answers as the first time; a budget no longer sent refuses another.
    const QString decision = QStringLiteral("/portal/budgets/42/decision");
    const QString operation = QStringLiteral("decision-42");
    // The second call would be refused if it were run again, because the budget is no longer
    // "sent" after the first. It passes only since the operation id makes the tenant repeat its
    // first answer.
    call(session, "POST", decision, Json{{"decision", "reject"}}, operation);
    call(session, "POST", decision, Json{{"decision", "reject"}}, operation);
    QCOMPARE(json::textOf(call(session, "GET", QStringLiteral("/portal/budgets/42")).at("data"), "status"),
             QStringLiteral("rejected"));
    // The same path without an operation id counts as a new decision. The budget is already
    // rejected, so it has to fail, which separates a repeat from a change of mind.
    QCOMPARE(failureOf([&] { call(session, "POST", decision, Json{{"decision", "accept"}}); }),
             std::optional(CrmApiErrorKind::server));
}

void DemoTenantTest::chatIsKept()
{
    const QString ana = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session =
        withProfile(signIn(CrmAudience::staff, m_tenant->baseUrl, ana, m_tenant->accounts[ana].password));
    QVERIFY(session.can("chat", "post"));

    const Json bootstrap = call(session, "GET", QStringLiteral("/staff/talvora/bootstrap"));
    QStringList kinds;
    for (const Json &channel : bootstrap.at("channels"))
        kinds << json::textOf(channel, "channel_kind");
    // The order is part of the check: the lists are compared entry by entry, so the channels must
    // come as team, client, ai and ops.
    QCOMPARE(kinds, (QStringList{"team", "client", "ai", "ops"}));

    // A message sent twice under one operation id is kept once, as the signed-in user's.
    const QString topic = QStringLiteral("/staff/talvora/topics/41");
    // The number is measured and not fixed, so samples can be added to the topic without changing
    // the test. Only the difference of one after two sends matters.
    const std::size_t before = call(session, "GET", topic).at("messages").size();
    const QString operationId = CrmApi::newClientOperationId();
    const Json sent = call(session, "POST", topic + QStringLiteral("/messages"), Json{{"message", "En camino"}},
                           operationId);
    QVERIFY(call(session, "POST", topic + QStringLiteral("/messages"), Json{{"message", "En camino"}},
                 operationId) == sent);
    const Json messages = call(session, "GET", topic).at("messages");
    QCOMPARE(messages.size(), before + 1);
    QCOMPARE(json::textOf(messages.back(), "body_text"), QStringLiteral("En camino"));
    // The body names no author; id 1 is the signed-in user's, so the tenant must have added it
    // from the token.
    QCOMPARE(json::integerOf(messages.back().at("actor"), "id"), qint64(1));

    // A topic closed to posting refuses; a new topic is listed in its channel.
    QCOMPARE(failureOf([&] {
                 call(session, "POST", QStringLiteral("/staff/talvora/topics/31/messages"), Json{{"message", "x"}});
             }),
             std::optional(CrmApiErrorKind::forbidden));
    const Json created = call(session, "POST", QStringLiteral("/staff/talvora/topics"),
                              Json{{"channel_id", 2}, {"title", "Nuevo cliente"}});
    // A new topic is returned under "topic", not under "data" as in the other creations of this
    // file.
    const qint64 id = json::integerOf(created.at("topic"), "id");
    QVERIFY(id > 0);
    bool listed = false;
    const Json topics = call(session, "GET", QStringLiteral("/staff/talvora/channels/2/topics"));
    for (const Json &entry : topics.at("topics"))
        listed = listed || json::integerOf(entry, "id") == id;
    QVERIFY(listed);

    const Json reference = call(session, "GET", QStringLiteral("/staff/talvora/references/task/12"));
    QCOMPARE(json::textOf(reference.at("data"), "title"), QStringLiteral("Llamar a Talleres Soria"));
}

void DemoTenantTest::budgetsAreKept()
{
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session =
        withProfile(signIn(CrmAudience::staff, m_tenant->baseUrl, email, m_tenant->accounts[email].password));
    QVERIFY(session.can("proposals", "write"));
    const QString list = QStringLiteral("/staff/commercial-documents?document_type=budget&limit=50");
    const Json samples = call(session, "GET", list);
    QCOMPARE(samples.at("items").size(), size_t(6));
    // Adds a filter to the same address, so the query parameters must work together: one of the
    // six sample budgets belongs to this prospect.
    QCOMPARE(call(session, "GET", list + QStringLiteral("&prospect_id=4")).at("items").size(), size_t(1));

    const Json body{{"document_type", "budget"},
                    {"title", "Prueba"},
                    {"status", "draft"},
                    {"items", Json::array({{{"concept", "Hora"}, {"qty", 2}, {"unit_price", 50}, {"tax_percent", 21}}})}};
    const QString operationId = CrmApi::newClientOperationId();
    const Json created = call(session, "POST", QStringLiteral("/staff/commercial-documents"), body, operationId);
    // The tenant works out the total from the lines: 2 hours at 50 make 100, and 21 percent tax
    // adds 21. The text is "121.0" because the value is a decimal number.
    QCOMPARE(json::textOf(created.at("data"), "total"), QStringLiteral("121.0"));
    // A replay under the same id makes nothing new.
    QVERIFY(call(session, "POST", QStringLiteral("/staff/commercial-documents"), body, operationId) == created);
    // Six samples and one new budget, although the creation was sent twice.
    QCOMPARE(call(session, "GET", list).at("items").size(), size_t(7));

    const QString path = QStringLiteral("/staff/commercial-documents/budget/") + json::textOf(created.at("data"), "id");
    // Sending moves the draft made above to "sent". The answer itself carries the new status, so
    // no second request is needed to see it.
    const Json sent = call(session, "POST", path + QStringLiteral("/send-email"), Json{{"to_email", "a@b.es"}});
    QCOMPARE(json::textOf(sent.at("data"), "status"), QStringLiteral("sent"));
    // Only the start of the file is checked, which tells a PDF from a JSON error answer without
    // fixing its contents.
    QVERIFY(syncWait(CrmApi::downloadBytes(session, path + QStringLiteral("/pdf"))).startsWith("%PDF-1.4"));
}

void DemoTenantTest::invoicesAreKept()
{
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session =
        withProfile(signIn(CrmAudience::staff, m_tenant->baseUrl, email, m_tenant->accounts[email].password));
    QVERIFY(session.can("invoices", "write"));
    const QString list = QStringLiteral("/staff/fiscal-invoices");
    QCOMPARE(call(session, "GET", list).at("items").size(), size_t(8));
    // The invoice form's client picker reads the one client list the clients section shows.
    const std::vector<Json> clients =
        syncWait(CrmApi::fetchCollection(session, QStringLiteral("/staff/clients?limit=100")));
    QVERIFY(clients.size() >= 5);
    QCOMPARE(json::textOf(clients.at(1), "tax_id"), QStringLiteral("B87654321"));

    const Json body{{"customer_name", "Prueba"},
                    {"client_id", 0},
                    {"description", "Horas"},
                    {"tax_rate", 21},
                    {"issue_date", "2026-12-16"},
                    {"currency", "EUR"},
                    {"lines", Json::array({{{"description", "Hora"}, {"quantity", 2}, {"unit_price", 50}}})}};
    const Json created = call(session, "POST", list, body, CrmApi::newClientOperationId());
    QCOMPARE(json::textOf(created.at("data"), "total_amount"), QStringLiteral("121.0"));
    const QString path = list + QLatin1Char('/') + json::textOf(created.at("data"), "id");
    // A PUT carries the full document, so the change starts from a copy of the body that was
    // created and adds the two rectification fields, left empty because this invoice corrects no
    // other.
    Json changed = body;
    changed["customer_name"] = "Prueba S.L.";
    changed["rectification_reason_code"] = "";
    changed["rectification_reason_desc"] = "";
    QCOMPARE(json::textOf(call(session, "PUT", path, changed).at("data"), "customer_name"), QStringLiteral("Prueba S.L."));

    // An R4 of an issued invoice: a new draft with the inverse unit prices; a repeat makes no second one.
    const QString operationId = CrmApi::newClientOperationId();
    // The body is an empty object: the draft has to be derived from invoice 201 alone. Its id is
    // in the path, so the operation id covers a rectification of that invoice only.
    const Json rectified = call(session, "POST", list + QStringLiteral("/201/rectification-draft"), Json::object(),
                                operationId);
    QVERIFY(call(session, "POST", list + QStringLiteral("/201/rectification-draft"), Json::object(), operationId)
            == rectified);
    const Json draft = call(session, "GET", list + QLatin1Char('/') + json::textOf(rectified.at("data"), "id"));
    QCOMPARE(json::textOf(draft.at("data"), "document_type"), QStringLiteral("RECTIFICATIVA"));
    // The original line has a unit price of 2450, and the rectifying draft turns its sign around
    // so that the two cancel each other out.
    QCOMPARE(json::textOf(draft.at("data").at("lines").at(0), "unit_price"), QStringLiteral("-2450.0"));
    // Eight samples, the invoice created above and one rectifying draft make ten. A repeat that
    // had made a second draft would give eleven.
    QCOMPARE(call(session, "GET", list).at("items").size(), size_t(10));
}

void DemoTenantTest::offlineSwitch()
{
    const SessionData session = portalSession();
    // An empty file is enough, since its presence is the switch and the content plays no part. The
    // tenant looks for it while running, so no restart is needed.
    QFile switchFile(offlineFile());
    QVERIFY(switchFile.open(QIODevice::WriteOnly));
    switchFile.close();
    QCOMPARE(failureOf([&] { syncWait(CrmApi::me(session)); }), std::optional(CrmApiErrorKind::network));
    QCOMPARE(failureOf([&] {
                 // This user does not exist, yet the failure must be of the network kind: the
                 // tenant hangs up before it looks at any account.
                 signIn(CrmAudience::portal, m_tenant->baseUrl, QStringLiteral("a@b.c"), QStringLiteral("x"));
             }),
             std::optional(CrmApiErrorKind::network));

    QVERIFY(QFile::remove(offlineFile()));
    // The session from before the switch still works, so being offline neither ends sessions nor
    // needs a new sign-in.
    QCOMPARE(json::textOf(syncWait(CrmApi::me(session)).at("data"), "name"), QStringLiteral("Marta Gil"));
}

void DemoTenantTest::sessionsSurviveRestartAndTokensAreChecked()
{
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session = signIn(CrmAudience::staff, m_tenant->baseUrl + QStringLiteral("/restart"),
                                       email, m_tenant->accounts[email].password);

    // A new start of the tenant, on a new port, knows the session; the address is the new one.
    m_tenant = std::make_unique<TenantProcess>(sessionFile(), offlineFile());
    // The new process is started before the assignment stops the old one, so for a moment both
    // run. That is why the port must be free to differ, and why the session has to be in the file
    // by the time the sign-in has returned.
    QVERIFY(m_tenant->readInstructions());
    SessionData resumed = session;
    // The token is kept and only the address changes, because the old port is gone. Passwords are
    // drawn anew at each start, so this proves that the session does not depend on the password it
    // was opened with.
    resumed.crmUrl = m_tenant->baseUrl;
    QCOMPARE(json::textOf(syncWait(CrmApi::me(resumed)).at("data"), "name"), QStringLiteral("Ana Martín"));

    // Tokens it never handed out, or handed out for the other audience, are refused.
    SessionData forged = resumed;
    forged.accessToken = QString(64, QLatin1Char('a'));
    // The token itself is valid here and only the audience is wrong, so the tenant must remember
    // after a restart which audience each token was handed out for.
    SessionData otherAudience = resumed;
    otherAudience.audience = QStringLiteral("portal");
    for (const SessionData &refused : {forged, otherAudience}) {
        try {
            syncWait(CrmApi::me(refused));
            QFAIL("an unknown token was accepted");
        } catch (const CrmApiException &e) {
            QCOMPARE(e.kind(), CrmApiErrorKind::unauthorized);
        }
    }
}

void DemoTenantTest::modulesAndAgendaKeepChanges()
{
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session =
        withProfile(signIn(CrmAudience::staff, m_tenant->baseUrl, email, m_tenant->accounts[email].password));
    QVERIFY(session.can("calendar", "create"));
    // Hides the file's own call() and binds the session. Paths are read as UTF-8, and the whole
    // answer is returned, so callers still pick "items" or "data".
    const auto call = [&session](const char *method, const char *path, std::optional<Json> body = std::nullopt) {
        auto task = CrmApi::requestJson(session, QString::fromLatin1(method), QString::fromUtf8(path), std::move(body));
        return syncWait(std::move(task));
    };
    const Json modules = call("GET", "/staff/modules");
    QCOMPARE(json::textOf(modules.at("items").at(2), "screen_type"), QStringLiteral("form_v1"));

    // An edit changes the visit, a save without an id adds one.
    call("POST", "/staff/modules/visitas/save", Json{{"id", 2}, {"cliente", "Panadería Sol y Luna"}});
    call("POST", "/staff/modules/visitas/save", Json{{"cliente", "Nueva visita"}, {"importe", 12.5}});
    const Json visits = call("GET", "/staff/modules/visitas/list").at("items");
    QCOMPARE(visits.size(), size_t(3));
    QCOMPARE(json::textOf(visits.at(1), "cliente"), QStringLiteral("Panadería Sol y Luna"));
    QCOMPARE(json::integerOf(visits.at(2), "id"), 3);
    QVERIFY(!visits.at(2).contains("client_operation_id"));
    const Json sent = call("POST", "/staff/modules/solicitudes/enviar", Json{{"tipo", "papeleria"}, {"cantidad", 2.0}});
    QCOMPARE(json::integerOf(sent.at("data"), "id"), 1);

    // The agenda from yesterday on, every item of an id with its detail; a new event joins it.
    const Json agenda = call("GET", "/staff/calendar?range=today_7d").at("items");
    // The count relies on the samples and on no earlier slot adding an event. The rows that create
    // agenda events run after the restart.
    QCOMPARE(agenda.size(), size_t(6));
    // An id in the agenda joins the kind and the number, as in "task:15", while the path has them
    // as two parts. The kind is needed to tell items of different kinds apart.
    QCOMPARE(json::textOf(call("GET", "/staff/calendar/task/15").at("data"), "id"), QStringLiteral("task:15"));
    QCOMPARE(json::textOf(call("GET", "/staff/calendar/event/7").at("data"), "id"), QStringLiteral("event:7"));
    call("POST", "/staff/calendar", Json{{"event_type", "event"}, {"title", "Nueva cita"},
                                         {"start_at", "2026-12-16T15:00:00.000"}});
    const Json after = call("GET", "/staff/calendar?range=today_7d").at("items");
    QCOMPARE(after.size(), size_t(7));
    // Drops the six characters of "event:" and keeps the number: "event:8" becomes "8". It works
    // only because the item just added is an event and stands last in the list.
    const QByteArray created = json::textOf(after.back(), "id").mid(6).toLatin1();
    // The joined path is a temporary, but it lives until the end of this statement, and the lambda
    // turns it into a QString before that, so the raw pointer stays valid for as long as it is
    // used.
    QCOMPARE(json::textOf(call("GET", (QByteArray("/staff/calendar/event/") + created).constData()).at("data"), "title"),
             QStringLiteral("Nueva cita"));
}

void DemoTenantTest::timeClockKeepsEachUsersDay()
{
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session = signIn(CrmAudience::staff, m_tenant->baseUrl, email, m_tenant->accounts[email].password);
    // Unlike the file's own call(), this one takes the action's name and returns what stands under
    // "data". A null body, the default, means that no body is sent. The result is a copy, so it
    // outlives the answer it was taken from.
    const auto call = [&session](const char *method, const char *action, Json body = Json(),
                                 std::optional<QString> operationId = std::nullopt) {
        auto task = CrmApi::requestJson(
            session, QString::fromLatin1(method),
            QStringLiteral("/staff/modules/fichador/") + QString::fromLatin1(action),
            body.is_null() ? std::nullopt : std::optional<Json>(std::move(body)), std::move(operationId));
        return syncWait(std::move(task)).at("data");
    };
    const Json modules =
        syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/modules")));
    QCOMPARE(json::textOf(modules.at("items").at(1), "screen_type"), QStringLiteral("time_clock_v1"));

    const QString before = json::textOf(call("GET", "dashboard"), "state");
    QVERIFY(before == QLatin1String("out") || before == QLatin1String("in"));
    // The sample day may begin with the user clocked in. Clocking out first gives the same
    // starting point either way, since an entry is accepted only after an exit.
    if (before == QLatin1String("in"))
        call("POST", "clock", Json{{"clock_type", "out"}, {"timezone", "UTC"}});
    const QString entry = CrmApi::newClientOperationId();
    const Json receipt =
        call("POST", "clock", Json{{"clock_type", "in"}, {"timezone", "Europe/Madrid"}}, entry);
    QCOMPARE(json::textOf(receipt, "receipt_hash").size(), qsizetype(40));
    // The entry's answer lost, the same entry sent again gets its receipt, not a refusal.
    QVERIFY(call("POST", "clock", Json{{"clock_type", "in"}, {"timezone", "Europe/Madrid"}}, entry) ==
            receipt);
    QCOMPARE(json::textOf(call("GET", "dashboard"), "state"), QStringLiteral("in"));
    // A record that does not follow the day is refused.
    try {
        call("POST", "clock", Json{{"clock_type", "in"}, {"timezone", "UTC"}});
        QFAIL("a second entry was accepted");
    } catch (const CrmApiException &refused) {
        QCOMPARE(refused.statusCode(), std::optional<int>(409));
    }
    call("POST", "absence_create",
         Json{{"absence_type", "permiso"}, {"start_date", "2026-05-04"}, {"end_date", "2026-05-04"}, {"notes", ""}});
    call("POST", "incident_create",
         Json{{"incident_type", "other"}, {"incident_date", "2026-05-01"}, {"details", "Prueba"}});
    const Json dashboard = call("GET", "dashboard");
    QCOMPARE(json::textOf(dashboard.at("absences").at(0), "status"), QStringLiteral("pending"));
    // The day starts without incidents, so the one reported above is the only one. The absence is
    // checked by its status alone, which the tenant sets to "pending" on its own.
    QCOMPARE(dashboard.at("incidents").size(), size_t(1));
    QVERIFY(!call("GET", "report").at("items").empty());
    // The range is wide enough to take in whatever dates the samples were given, so the outcome
    // does not depend on the day the test runs.
    const Json records = call("POST", "records", Json{{"from", "2000-01-01"}, {"until", "2999-12-31"}, {"limit", 200}});
    QCOMPARE(json::textOf(records.at("items").at(0), "clock_type"), QStringLiteral("in"));
}

void DemoTenantTest::workReportsKeepDraftsAndDeliveries()
{
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session = signIn(CrmAudience::staff, m_tenant->baseUrl, email, m_tenant->accounts[email].password);
    const auto call = [&session](const char *method, const char *action, Json body = Json()) {
        auto task = CrmApi::requestJson(session, QString::fromLatin1(method),
                                        QStringLiteral("/staff/modules/work_reports/") + QString::fromLatin1(action),
                                        body.is_null() ? std::nullopt : std::optional<Json>(std::move(body)));
        return syncWait(std::move(task)).at("data");
    };
    const Json modules =
        syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/modules")));
    bool listed = false;
    for (const Json &module : modules.at("items"))
        listed = listed || json::textOf(module, "screen_type") == QLatin1String("route_execution_v1");
    QVERIFY(listed);
    QCOMPARE(call("GET", "dashboard").at("items").size(), size_t(3));
    const Json answers = Json::array({Json{{"key", "resumen"}, {"value", "Sin incidencias"}}});
    call("POST", "save_draft", Json{{"plan_id", 101}, {"assignment_id", 504}, {"data", answers}});
    // Fetches the route anew each time it is called, so every check reads what the tenant has kept
    // and not an older answer. A null value is returned when the form is no longer part of the
    // route.
    const auto closing = [&] {
        const Json route = call("POST", "task", Json{{"plan_id", 101}});
        for (const Json &form : route.at("forms"))
            if (json::integerOf(form, "id") == 504)
                return form;
        return Json();
    };
    // The draft is kept as JSON written into a text field, so the expected value has to be the
    // dumped text and not the array itself.
    QCOMPARE(json::textOf(closing(), "data_json"), json::dump(answers));
    call("POST", "submit_delivery", Json{{"plan_id", 101}, {"assignment_id", 504}, {"data", answers}});
    QCOMPARE(json::textOf(closing(), "delivery_status"), QStringLiteral("submitted"));
    QCOMPARE(json::textOf(call("POST", "upload_attachment",
                               Json{{"plan_id", 101}, {"assignment_id", 501}, {"filename", "a.jpg"},
                                    {"mime_type", "image/jpeg"}, {"content_base64", "QQ=="}})
                              .at("file"),
                          "name"),
             QStringLiteral("a.jpg"));
    QCOMPARE(json::textOf(call("GET", "free_reports").at("reports").at(0), "status"), QStringLiteral("returned"));
    // Naming report 901 resubmits the returned report instead of making a new one. The check after
    // it finds the same first place in the list changed from "returned" to "submitted".
    call("POST", "submit_free_report", Json{{"template_id", 1}, {"report_id", 901}, {"manual_destination", "Nave"},
                                            {"data", Json::array()}});
    QCOMPARE(json::textOf(call("GET", "free_reports").at("reports").at(0), "status"), QStringLiteral("submitted"));
    QCOMPARE(call("GET", "free_templates").at("templates").size(), size_t(2));
}

void DemoTenantTest::workshopFiltersAndRefusesStaleChanges()
{
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session = signIn(CrmAudience::staff, m_tenant->baseUrl, email, m_tenant->accounts[email].password);
    const auto call = [&session](const char *method, const QString &action, Json body = Json()) {
        auto task = CrmApi::requestJson(session, QString::fromLatin1(method),
                                        QStringLiteral("/staff/modules/taller_reparaciones/") + action,
                                        body.is_null() ? std::nullopt : std::optional<Json>(std::move(body)));
        return syncWait(std::move(task)).at("data");
    };
    const Json board = call("GET", QStringLiteral("dashboard?scope=active"));
    const std::size_t active = board.at("items").size();
    // The counter and the list are worked out for the same scope and must agree. `active` is also
    // the base for the count at the end of this test.
    QCOMPARE(json::integerOf(board.at("counters"), "active"), qint64(active));
    QVERIFY(active >= 8);
    QVERIFY(call("GET", QStringLiteral("dashboard?scope=ready_delivery")).at("items").size() < active);
    // The plus signs stand for spaces in the query. The search is in lower case and the client's
    // name is not, so a match has to ignore case.
    const Json found = call("GET", QStringLiteral("dashboard?scope=active&q=transportes+sol"));
    QVERIFY(!found.at("items").empty());
    for (const Json &row : found.at("items"))
        QCOMPARE(json::textOf(row, "client_name"), QStringLiteral("Transportes Sol S.L."));

    const qint64 id = json::integerOf(board.at("items").at(0), "id");
    const Json order = call("GET", QStringLiteral("order?id=%1").arg(id)).at("order");
    try {
        // The expected status is one the order does not have, as if somebody else had changed it
        // since it was read. The tenant must refuse with a 409 and leave the order as it is.
        call("POST", QStringLiteral("update_status"), Json{{"id", id}, {"status", "listo"}, {"expected_status", "otro"}});
        QFAIL("a stale status change was accepted");
    } catch (const CrmApiException &refused) {
        QCOMPARE(refused.statusCode(), std::optional<int>(409));
    }
    // The same change with the status that was really read goes through. Sending it back is how a
    // client shows that it has seen the current state.
    call("POST", QStringLiteral("update_status"),
         Json{{"id", id}, {"status", "listo"}, {"expected_status", order.at("status")}});
    QCOMPARE(json::textOf(call("GET", QStringLiteral("order?id=%1").arg(id)).at("order"), "status"),
             QStringLiteral("listo"));

    const Json options = call("GET", QStringLiteral("reception_options"));
    // The client is taken from the options offered by the tenant and not from a fixed id, as the
    // reception form would do it.
    const Json created = call("POST", QStringLiteral("create_reception"),
                              Json{{"client_id", options.at("clients").at(0).at("id")}, {"plate", "0000ZZZ"},
                                   {"brand", "Opel"}, {"model", "Corsa"}, {"mileage", 1200},
                                   {"breakdown_reason", "Prueba"}, {"security_lastname", "Ruiz"},
                                   {"priority", "media"}, {"order_type", "reparacion"}, {"promised_delivery_at", ""}});
    QVERIFY(json::integerOf(created, "id") > 0);
    // Just one more than before: the new reception is active, and the order set to "listo" above
    // still counts as active too.
    QCOMPARE(call("GET", QStringLiteral("dashboard?scope=active")).at("items").size(), active + 1);
}

void DemoTenantTest::vehicleCaptureBoardAndDuplicates()
{
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session = signIn(CrmAudience::staff, m_tenant->baseUrl, email, m_tenant->accounts[email].password);
    const auto call = [&session](const char *method, const QString &action, Json body = Json()) {
        auto task = CrmApi::requestJson(session, QString::fromLatin1(method),
                                        QStringLiteral("/staff/modules/captacion_vehiculos/") + action,
                                        body.is_null() ? std::nullopt : std::optional<Json>(std::move(body)));
        return syncWait(std::move(task)).at("data");
    };
    const Json board = call("GET", QStringLiteral("board"));
    QCOMPARE(board.at("items").size(), std::size_t(20));
    QCOMPARE(board.at("columns").size(), std::size_t(10));
    const Json found = call("GET", QStringLiteral("board?q=golf"));
    // The search narrows both the items and "total", so the total counts the matches and not the
    // whole board.
    QCOMPARE(found.at("items").size(), std::size_t(1));
    QCOMPARE(json::integerOf(found, "total"), qint64(1));

    // Sent in lower case, and still found: the comparison cannot depend on how the number was
    // typed. The same holds for the plate below, which also has a space in it.
    const Json blocked = call("POST", QStringLiteral("duplicate_check"), Json{{"vin", "vsszzz5fzlr012345"}});
    QCOMPARE(json::integerOf(blocked, "blocking"), qint64(1));
    // A vehicle with the same plate only warns, while the same VIN blocks. The two counters are
    // separate, so the plate has to leave "blocking" at zero.
    const Json warned = call("POST", QStringLiteral("duplicate_check"), Json{{"matricula", "1234 klm"}});
    QCOMPARE(json::integerOf(warned, "blocking"), qint64(0));
    QCOMPARE(json::integerOf(warned, "warnings"), qint64(1));
    // Confirming the warning gives a token, which the creation below sends along with the same
    // plate to show that the duplicate was accepted on purpose.
    const Json token = call("POST", QStringLiteral("duplicate_confirm"), Json{{"matricula", "1234 klm"}});
    const Json created = call("POST", QStringLiteral("create"),
                              Json{{"propietario", "Prueba"}, {"matricula", "1234 klm"}, {"estado", "nueva"},
                                   {"duplicate_token", token.at("token")}});
    const qint64 id = json::integerOf(created, "id");
    QVERIFY(id > 0);
    call("POST", QStringLiteral("update_status"), Json{{"id", id}, {"estado", "cita"}});
    const Json record = call("GET", QStringLiteral("detail?id=%1").arg(id));
    QCOMPARE(json::textOf(record.at("item"), "estado"), QStringLiteral("cita"));
    // The record is read after its status was changed, so its history must have at least one
    // entry.
    QVERIFY(!record.at("item").at("history").empty());
}

void DemoTenantTest::creationsSentTwiceAreMadeOnce_data()
{
    // Each row names a creation and a place to count its records before and after. `counted` is a
    // JSON pointer into the answer from `listPath`, read by countAt().
    QTest::addColumn<bool>("portal");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("listPath"); ///< where the records made are counted
    QTest::addColumn<QByteArray>("counted");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Bodies are stored as dumped text, since a byte array can be a test column without further
    // declarations; the test parses them again.
    const auto row = [](const char *name, bool portal, const QString &path, const Json &body,
                        const QString &listPath, const char *counted) {
        QTest::newRow(name) << portal << path << QByteArray::fromStdString(body.dump()) << listPath
                            << QByteArray(counted);
    };
    const QString clock = QStringLiteral("/staff/modules/fichador/");
    const QString workshop = QStringLiteral("/staff/modules/taller_reparaciones/");
    const QString capture = QStringLiteral("/staff/modules/captacion_vehiculos/");
    row("task", false, QStringLiteral("/staff/tasks"), Json{{"title", "Dos veces"}},
        QStringLiteral("/staff/tasks"), "/items");
    row("note", false, QStringLiteral("/staff/notes"), Json{{"title", "Dos veces"}, {"content", "Texto"}},
        QStringLiteral("/staff/notes"), "/items");
    row("expense", false, QStringLiteral("/staff/expenses"),
        Json{{"title", "Peaje"}, {"category", "Viajes"}, {"amount", 4.5}}, QStringLiteral("/staff/expenses"),
        "/data");
    // Starts today, so that the event falls within the range the list is asked for. A fixed date
    // would stop being counted once it had passed.
    row("agenda event", false, QStringLiteral("/staff/calendar"),
        Json{
            {"event_type", "event"}, {"title", "Dos veces"}, {"start_at", json::ss(today + "T16:00:00.000")}},
        QStringLiteral("/staff/calendar?range=today_7d"), "/items");
    row("module record", false, QStringLiteral("/staff/modules/visitas/save"), Json{{"cliente", "Dos veces"}},
        QStringLiteral("/staff/modules/visitas/list"), "/items");
    row("budget", false, QStringLiteral("/staff/commercial-documents"),
        Json{{"document_type", "budget"},
             {"title", "Dos veces"},
             {"status", "draft"},
             {"items",
              Json::array({{{"concept", "Hora"}, {"qty", 1}, {"unit_price", 50}, {"tax_percent", 21}}})}},
        QStringLiteral("/staff/commercial-documents"), "/items");
    row("invoice", false, QStringLiteral("/staff/fiscal-invoices"),
        Json{{"customer_name", "Dos veces"},
             {"client_id", 0},
             {"description", "Horas"},
             {"tax_rate", 21},
             {"issue_date", json::ss(today)},
             {"currency", "EUR"},
             {"lines", Json::array({{{"description", "Hora"}, {"quantity", 1}, {"unit_price", 50}}})}},
        QStringLiteral("/staff/fiscal-invoices"), "/items");
    row("incident", false, clock + QStringLiteral("incident_create"),
        Json{{"incident_type", "other"}, {"incident_date", json::ss(today)}, {"details", "Dos veces"}},
        clock + QStringLiteral("dashboard"), "/data/incidents");
    row("absence", false, clock + QStringLiteral("absence_create"),
        Json{{"absence_type", "permiso"},
             {"start_date", json::ss(today)},
             {"end_date", json::ss(today)},
             {"notes", ""}},
        clock + QStringLiteral("dashboard"), "/data/absences");
    row("workshop reception", false, workshop + QStringLiteral("create_reception"),
        Json{{"client_id", 1},
             {"plate", "1111ZZZ"},
             {"brand", "Opel"},
             {"model", "Corsa"},
             {"mileage", 1200},
             {"breakdown_reason", "Dos veces"},
             {"security_lastname", "Ruiz"},
             {"priority", "media"},
             {"order_type", "reparacion"},
             {"promised_delivery_at", ""}},
        workshop + QStringLiteral("dashboard?scope=active"), "/data/items");
    // The ids of orders and captures are known only after asking the tenant, which the test does
    // itself. The rows use placeholders until then, and the id in the body is a text for the same
    // reason.
    row("workshop note", false, workshop + QStringLiteral("add_note"),
        Json{{"id", "{order}"}, {"title", "Dos veces"}, {"description", ""}},
        workshop + QStringLiteral("order?id={order}"), "/data/events");
    // Counted through "total", a plain number, where the other rows point at a list. countAt()
    // accepts both.
    row("vehicle capture", false, capture + QStringLiteral("create"),
        Json{{"propietario", "Dos veces"}, {"matricula", "9999 zzz"}, {"estado", "nueva"}},
        capture + QStringLiteral("board"), "/data/total");
    row("capture contact", false, capture + QStringLiteral("contact_create"),
        Json{{"id", "{capture}"}, {"tipo", "llamada"}, {"resultado", "contactado"}, {"notas", "Dos veces"}},
        capture + QStringLiteral("detail?id={capture}"), "/data/item/contacts");
    row("capture follow-up", false, capture + QStringLiteral("followup_create"),
        Json{{"id", "{capture}"}, {"motivo", "Dos veces"}, {"fecha_prevista", json::ss(today)}},
        capture + QStringLiteral("detail?id={capture}"), "/data/item/followups");
    row("chat topic", false, QStringLiteral("/staff/talvora/topics"),
        Json{{"channel_id", 2}, {"title", "Dos veces"}}, QStringLiteral("/staff/talvora/channels/2/topics"),
        "/topics");
    row("portal ticket", true, QStringLiteral("/portal/tickets"),
        Json{{"subject", "Dos veces"}, {"message", "Texto"}, {"priority", "low"}},
        QStringLiteral("/portal/tickets"), "/data/items");
}

void DemoTenantTest::creationsSentTwiceAreMadeOnce()
{
    QFETCH(bool, portal);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, listPath);
    QFETCH(QByteArray, counted);
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session = portal ? portalSession()
                                       : withProfile(signIn(CrmAudience::staff, m_tenant->baseUrl, email,
                                                            m_tenant->accounts[email].password));
    QString order;
    QString capture;
    // Orders and captures belong to staff modules, which a portal session cannot read. Portal rows
    // have no placeholders, so leaving both ids empty does no harm.
    if (!portal) {
        const Json orders =
            call(session, "GET", QStringLiteral("/staff/modules/taller_reparaciones/dashboard?scope=active"));
        order = json::textOf(orders.at("data").at("items").at(0), "id");
        const Json captures =
            call(session, "GET", QStringLiteral("/staff/modules/captacion_vehiculos/board"));
        capture = json::textOf(captures.at("data").at("items").at(0), "id");
    }
    const QString list = withIds(listPath, order, capture);
    Json json = Json::parse(body.toStdString());
    // The placeholder had to be text, but the tenant is sent a number: "{order}" becomes "12" and
    // then 12. Rows without an id skip this step.
    if (json.contains("id"))
        json["id"] =
            withIds(QString::fromStdString(json["id"].get<std::string>()), order, capture).toLongLong();
    const std::string pointer = counted.toStdString();

    // Taken right before the creation, so it does not matter what earlier rows or tests have
    // added, and samples may change freely.
    const qint64 before = countAt(call(session, "GET", list), pointer);
    const QString operationId = CrmApi::newClientOperationId();
    const Json first = call(session, "POST", withIds(path, order, capture), json, operationId);
    // Its answer lost, the app sends it again under the same id: the first answer, nothing new.
    const Json again = call(session, "POST", withIds(path, order, capture), json, operationId);
    // The answers must be equal as a whole, so a new id or a new time stamp in the second one
    // would show. The dumped answer is printed on failure.
    QVERIFY2(again == first, again.dump().c_str());
    // One more and not two: the count also catches a handler that repeats the first answer but
    // stores the record a second time.
    QCOMPARE(countAt(call(session, "GET", list), pointer), before + 1);
    // The id sent with another request is refused.
    std::optional<int> status;
    try {
        // Path, body and id are the same and only the method differs, which is enough to make it
        // another request. Many of these paths may not serve PUT at all, yet the id has to be
        // recognised first.
        call(session, "PUT", withIds(path, order, capture), json, operationId);
    } catch (const CrmApiException &refused) {
        status = refused.statusCode();
    }
    // If the request is let through, `status` stays empty and the comparison fails, so no separate
    // QFAIL is needed.
    QCOMPARE(status, std::optional<int>(409));
}

// Runs the slots with a core application only. The process and network classes need that
// application object, but no display, so the test can run on a machine without one.
QTEST_GUILESS_MAIN(DemoTenantTest)
#include "demo_tenant_test.moc"
