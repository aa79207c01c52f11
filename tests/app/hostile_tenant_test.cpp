#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "feature_routes.h"
#include "features/home/home_sections.h"
#include "tests/support/demo_tenant/demo_tenant.h"
#include "tests/support/fake_crm.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
#include "feature_plugins.h"

using namespace test_support;
using namespace std::chrono_literals;

namespace {

/// What a hostile tenant does to every answer; each family has its variants, and every screen
/// meets every family in one variant (the screens take the variants in turn).
enum class Family { markup, nulls, wrongTypes, ids, hugeNumbers, longTexts, badDates, html, cut, status };

struct Shape
{
    Family family;
    int variant = 0;
};

int variantCount(Family family)
{
    switch (family) {
    case Family::nulls: return 3;
    case Family::wrongTypes: return 2;
    case Family::ids: return 3;
    case Family::hugeNumbers: return 2;
    case Family::html: return 2;
    case Family::cut: return 2;
    case Family::status: return 6;
    default: return 1;
    }
}

bool isIdKey(std::string_view key)
{
    return key == "id" || key.ends_with("_id") || key.ends_with("Id") || key.ends_with("_ids");
}

bool isDateKey(std::string_view key)
{
    for (std::string_view part : {"date", "_at", "time", "start", "end", "due", "when", "day", "month", "from", "until"}) {
        if (key.find(part) != std::string_view::npos)
            return true;
    }
    return false;
}

bool looksLikeDate(const std::string &text)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}|^\\d{2}:\\d{2}"));
    return date.match(QString::fromStdString(text)).hasMatch();
}

/// Rewrites every value of a well-formed answer the way `shape` says. `counter` turns the
/// rotating choices; `longLeft` is how many 200 KB texts the answer may still take.
class Mutator
{
public:
    explicit Mutator(Shape shape) : m_shape(shape) {}

    Json operator()(const Json &value) { return walk(value, {}, 0); }

private:
    Json walk(const Json &value, std::string_view key, int depth)
    {
        const int turn = m_counter++;
        switch (m_shape.family) {
        case Family::nulls:
            if ((value.is_object() || value.is_array()) && depth >= m_shape.variant + 1)
                return nullptr;
            break;
        case Family::wrongTypes:
            if (m_shape.variant == 1 && depth >= 1) {
                if (value.is_object())
                    return turn % 2 ? Json("texto") : Json(7);
                if (value.is_array())
                    return turn % 2 ? Json(Json{{"0", "x"}}) : Json("lista");
            }
            if (value.is_string())
                return turn % 3 == 0 ? Json(42) : turn % 3 == 1 ? Json(true) : Json(3.5);
            if (value.is_number())
                return turn % 3 == 0 ? Json("doce") : turn % 3 == 1 ? Json(false) : Json("7");
            if (value.is_boolean())
                return turn % 2 ? Json("sí") : Json(1);
            break;
        case Family::ids:
            if (isIdKey(key) && (value.is_number() || value.is_string()))
                return idValue();
            if (isIdKey(key) && value.is_array()) {
                Json ids = Json::array();
                for (std::size_t i = 0; i < value.size(); ++i)
                    ids.push_back(idValue());
                return ids;
            }
            break;
        case Family::hugeNumbers:
            if (value.is_number())
                return m_shape.variant == 0 ? 1e308 : -1e308;
            break;
        case Family::markup:
            if (value.is_string())
                return "<b>" + value.get<std::string>() +
                       "</b> <img src=\"https://127.0.0.1:1/x.png\"> <a href=\"https://127.0.0.1:1/\">&amp;</a>";
            break;
        case Family::longTexts:
            if (value.is_string() && m_longLeft > 0 && !m_objectHasLong) {
                --m_longLeft;
                m_objectHasLong = true;
                return longText();
            }
            break;
        case Family::badDates:
            if ((value.is_string() && (isDateKey(key) || looksLikeDate(value.get<std::string>()))) ||
                (value.is_number() && isDateKey(key)))
                return badDate(turn);
            break;
        default:
            break;
        }
        if (value.is_object()) {
            const bool outer = m_objectHasLong;
            m_objectHasLong = false;
            Json result = Json::object();
            for (const auto &[name, member] : value.items())
                result[name] = walk(member, name, depth + 1);
            m_objectHasLong = outer;
            return result;
        }
        if (value.is_array()) {
            Json result = Json::array();
            for (const Json &element : value)
                result.push_back(walk(element, key, depth + 1));
            return result;
        }
        return value;
    }

    Json idValue() const
    {
        if (m_shape.variant == 0)
            return 0;
        if (m_shape.variant == 1)
            return -1;
        return Json(std::uint64_t(1) << 63);
    }

    /// 200 KB without a blank, then 200 KB of words, in turn.
    Json longText() const
    {
        static const std::string spaced = [] {
            std::string text;
            while (text.size() < 200 * 1024)
                text += "palabra larga ";
            return text;
        }();
        static const std::string unbroken(200 * 1024, 'W');
        return m_longLeft % 2 == 0 ? unbroken : spaced;
    }

    static Json badDate(int turn)
    {
        static const char *const dates[] = {"2026-13-45", "0000-00-00 00:00:00", "mañana", "",
                                            "2026-02-30T25:61:61Z", "99999-12-31", "1970-01-01T00:00:00+99:99",
                                            "-0001-01-01"};
        return dates[turn % int(std::size(dates))];
    }

    Shape m_shape;
    int m_counter = 0;
    int m_longLeft = 3;
    bool m_objectHasLong = false;
};

/// A list and a record holding the keys screens commonly read, for a path the demo tenant does
/// not serve.
Json genericAnswer()
{
    const Json record{{"id", 7},
                      {"name", "Ana Ruiz"},
                      {"title", "Revisión anual"},
                      {"description", "Una descripción"},
                      {"status", "open"},
                      {"type", "general"},
                      {"created_at", "2026-12-16T09:00:00Z"},
                      {"date", "2026-12-16"},
                      {"amount", 12.5},
                      {"total", "12.50"},
                      {"email", "ana@acme.es"},
                      {"client", {{"id", 3}, {"name", "Talleres Sol"}}},
                      {"items", Json::array()}};
    Json data = record;
    data["items"] = Json::array({record, record});
    return Json{{"data", data}, {"items", Json::array({record, record})}, {"message", "Hecho"}};
}

QByteArray htmlPage()
{
    return "<!DOCTYPE html><html><head><title>Mantenimiento</title></head><body><h1>503</h1>"
           "<p>Volvemos enseguida.</p><script>var a = {\"x\": 1};</script></body></html>";
}

FakeResponse statusAnswer(int variant)
{
    switch (variant) {
    case 0: return FakeResponse::raw(500, "text/html", htmlPage());
    case 1: return FakeResponse::raw(502, "text/plain", {});
    case 2: return FakeResponse::raw(401, "application/json", R"({"message":{"code":401}})");
    case 3: return FakeResponse::raw(403, "application/json", R"({"error":["no","permitido"]})");
    case 4: return FakeResponse::raw(409, "application/json", R"({"message":null,"error":{"message":null}})");
    default: return FakeResponse::raw(422, "application/json", R"({"errors":{"title":["<b>mal</b>"]},"message":42})");
    }
}

/// The app's own texts never read like these: an exception's, the script engine's or raw JSON.
const QRegularExpression &rawText()
{
    static const QRegularExpression pattern(
        QStringLiteral("exception|std::|nlohmann|parse_error|type_error|out_of_range|what\\(\\)|TypeError|"
                       "ReferenceError|undefined|\\[object |QVariant\\(|QJSValue|\\bnan\\b|\\binf\\b|Infinity|"
                       "transport failure|\\{\"|\\[\"|\":"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

void visibleTexts(QQuickItem *item, QStringList &texts)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    const QMetaObject *meta = item->metaObject();
    if (meta->inherits(&QQuickItem::staticMetaObject) && meta->indexOfProperty("text") >= 0 &&
        (item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput"))) {
        const QString text = item->property("text").toString();
        if (!text.trimmed().isEmpty())
            texts << text;
    }
    for (QQuickItem *child : item->childItems())
        visibleTexts(child, texts);
}

int visibleSpinners(QQuickItem *item)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return 0;
    int count = QByteArray(item->metaObject()->className()).startsWith("ProgressSpinner") ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        count += visibleSpinners(child);
    return count;
}

const char windowMembers[] = R"(
    required property SheetHost sheets
    required property DialogHost dialogs
    required property AppMessenger messenger

    function show(source, model) { page.setSource(source, { "model": model }) }
    function clear() { page.source = "" }

    AppBackdrop {
        anchors.fill: parent
        Loader {
            id: page
            objectName: "page"
            anchors.fill: parent
        }
    }
    AppSheetHost { host: window.sheets; riseDuration: 0 }
    AppDialogHost { host: window.dialogs }
    AppSnackBarHost { messenger: window.messenger }
)";

/// One screen under test as made: its page, and what must outlive its model.
struct Built
{
    NavigatorPage page;
    std::unique_ptr<SectionLink> link;
    std::unique_ptr<QObject> owner;
};

} // namespace

/// Every section screen of the staff home and every page a route opens, each loaded in a window
/// against a tenant that answers every request in each hostile shape: it must not crash, must
/// come to rest in a state (content, empty or failure) and must show no exception, script error
/// or raw JSON. The answers are the demo tenant's own, every value rewritten.
class HostileTenantTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void markup_data() { screens(); }
    void markup() { survives(Family::markup); }
    void nulls_data() { screens(); }
    void nulls() { survives(Family::nulls); }
    void wrongTypes_data() { screens(); }
    void wrongTypes() { survives(Family::wrongTypes); }
    void ids_data() { screens(); }
    void ids() { survives(Family::ids); }
    void hugeNumbers_data() { screens(); }
    void hugeNumbers() { survives(Family::hugeNumbers); }
    void longTexts_data() { screens(); }
    void longTexts() { survives(Family::longTexts); }
    void badDates_data() { screens(); }
    void badDates() { survives(Family::badDates); }
    void html_data() { screens(); }
    void html() { survives(Family::html); }
    void cut_data() { screens(); }
    void cut() { survives(Family::cut); }
    void status_data() { screens(); }
    void status() { survives(Family::status); }

private:
    struct Screen
    {
        QString name;
        std::function<Built(const SessionData &staff, const SessionData &portal)> build;
    };

    void screens();
    void survives(Family family);
    FakeResponse answer(const RecordedRequest &request);
    QString signIn(const QString &audience, const DemoAccount &account);
    Json demoData(const QString &path, const QString &token);
    SessionData session(const QString &audience) const;
    void addSectionScreens();
    void addRoutePages();

    FakeCrm m_fake;
    FakeCrm m_demoCrm;
    std::unique_ptr<DemoTenant> m_demo;
    FakeSystemTheme m_system{false};
    QQmlEngine m_engine;
    std::unique_ptr<TestAppContext> m_app;
    std::unique_ptr<QQuickWindow> m_window;
    Built m_built;
    QPointer<QObject> m_model; ///< the screen's model, which a route may have parented elsewhere
    std::vector<Screen> m_screens;
    Shape m_shape{Family::markup};
    QString m_staffToken;
    QString m_portalToken;
    Json m_staffCapabilities;
    Json m_portalCapabilities;
    QString m_base;
    int m_counter = 0;
};

QString HostileTenantTest::signIn(const QString &audience, const DemoAccount &account)
{
    RecordedRequest request;
    request.method = "POST";
    request.form = 0;
    request.apiPath = QLatin1Char('/') + audience + QStringLiteral("/auth/login");
    request.json = Json{{"email", json::ss(account.email)}, {"password", json::ss(account.password)}};
    const FakeResponse response = m_demoCrm.answerFor(request);
    const std::optional<Json> body = json::parse(response.body.toStdString());
    return body ? json::textOf(json::objectAt(*body, "data"), "access_token") : QString();
}

Json HostileTenantTest::demoData(const QString &path, const QString &token)
{
    RecordedRequest request;
    request.method = "GET";
    request.form = 0;
    request.apiPath = path;
    request.headers = {{"Authorization", "Bearer " + token.toUtf8()}};
    const FakeResponse response = m_demoCrm.answerFor(request);
    return json::parse(response.body.toStdString()).value_or(Json::object());
}

void HostileTenantTest::initTestCase()
{
    prepareToolkit(m_engine);
    collectQmlWarnings();
    AppAppearance::instance().setSystemTheme(&m_system);
    // Short limits: a screen that waits for an answer never sent fails the settle, not the clock.
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 2ms});

    m_demo = std::make_unique<DemoTenant>(m_demoCrm, QString());
    for (const DemoAccount &account : m_demo->accounts()) {
        if (account.code.isEmpty() && account.audience == QLatin1String("staff") && m_staffToken.isEmpty() &&
            account.id == 1)
            m_staffToken = signIn(account.audience, account);
        if (account.audience == QLatin1String("portal") && m_portalToken.isEmpty())
            m_portalToken = signIn(account.audience, account);
    }
    QVERIFY(!m_staffToken.isEmpty());
    QVERIFY(!m_portalToken.isEmpty());
    m_staffCapabilities =
        json::objectAt(json::objectAt(demoData(QStringLiteral("/staff/auth/me"), m_staffToken), "data"), "capabilities");
    m_portalCapabilities = json::objectAt(
        json::objectAt(demoData(QStringLiteral("/portal/auth/me"), m_portalToken), "data"), "capabilities");

    addSectionScreens();
    addRoutePages();
    // Every registered section screen is among them.
    TestAppContext app;
    installFeatureRoutes(app.context);
    for (const auto &[name, factory] : app.context.routes.sectionScreens) {
        const bool covered = std::any_of(m_screens.begin(), m_screens.end(), [&name](const Screen &screen) {
            return screen.name.startsWith(name + QLatin1Char('/'));
        });
        QVERIFY2(covered, qPrintable(name));
    }
}

void HostileTenantTest::cleanupTestCase()
{
    m_window.reset();
    m_app.reset();
    AppAppearance::instance().setSystemTheme(nullptr);
}

SessionData HostileTenantTest::session(const QString &audience) const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@demo.vantelia.test");
    s.audience = audience;
    s.userId = audience == QLatin1String("portal") ? 101 : 1;
    s.displayName = QStringLiteral("Ana Martín");
    s.accessToken = audience == QLatin1String("portal") ? m_portalToken : m_staffToken;
    s.capabilities = audience == QLatin1String("portal") ? m_portalCapabilities : m_staffCapabilities;
    return s;
}

void HostileTenantTest::addSectionScreens()
{
    std::vector<SectionConfig> sections = homeSectionCatalogue();
    for (const Json &module : json::objectsOf(demoData(QStringLiteral("/staff/modules"), m_staffToken), "items")) {
        const StaffMobileModule read = StaffMobileModule::fromJson(module);
        if (isSupportedModule(read))
            sections.push_back(moduleSection(read));
    }
    QSet<QString> seen;
    for (const SectionConfig &section : sections) {
        const QString key = sectionKey(section);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        SessionData probe;
        probe.capabilities = m_staffCapabilities;
        const QString screen = planSectionScreen(section, probe, false, {}).screen;
        m_screens.push_back({screen + QLatin1Char('/') + section.title, [this, section](const SessionData &staff,
                                                                                        const SessionData &) {
            SectionScreenPlan plan = planSectionScreen(section, staff, false, {});
            Built built;
            built.link = std::make_unique<SectionLink>(std::move(plan.arguments), section.module,
                                                       [](const QString &) {});
            const SectionContext context{staff,        section.key,        section.path, section.title,
                                         section.icon, section.emptyMessage, plan.screen,  plan.identity,
                                         built.link.get()};
            const SectionScreenFactory *factory = m_app->context.routes.sectionScreen(plan.screen);
            if (factory)
                built.page = (*factory)(context);
            return built;
        }});
    }
}

void HostileTenantTest::addRoutePages()
{
    const auto route = [this](const QString &name, std::function<NavigatorPage(const AppRoutes &, const SessionData &,
                                                                               const SessionData &, QObject *)>
                                                       make) {
        m_screens.push_back({name, [this, make](const SessionData &staff, const SessionData &portal) {
                                 Built built;
                                 built.owner = std::make_unique<QObject>();
                                 built.page = make(m_app->context.routes, staff, portal, built.owner.get());
                                 return built;
                             }});
    };
    const auto sheet = [route](const QString &name, std::function<ModalRequest(const AppRoutes &, const SessionData &)> make) {
        route(name, [make](const AppRoutes &routes, const SessionData &staff, const SessionData &, QObject *) {
            const ModalRequest request = make(routes, staff);
            return NavigatorPage{request.source, request.model};
        });
    };
    route(QStringLiteral("staffHome"), [](const AppRoutes &r, const SessionData &staff, const SessionData &, QObject *) {
        return r.staffHome(staff, false);
    });
    route(QStringLiteral("portalHome"), [](const AppRoutes &r, const SessionData &, const SessionData &portal, QObject *) {
        return r.portalHome(portal);
    });
    route(QStringLiteral("login"), [](const AppRoutes &r, const SessionData &, const SessionData &, QObject *) {
        return r.login(QStringLiteral("La sesión ha caducado."));
    });
    route(QStringLiteral("loginContent"), [](const AppRoutes &r, const SessionData &, const SessionData &, QObject *owner) {
        return r.loginContent(std::nullopt, owner);
    });
    route(QStringLiteral("pinEntry"), [](const AppRoutes &r, const SessionData &, const SessionData &, QObject *owner) {
        return r.pinEntry(QStringLiteral("d1"), []() -> QCoro::Task<> { co_return; }, owner);
    });
    route(QStringLiteral("pinSetup"), [](const AppRoutes &r, const SessionData &, const SessionData &, QObject *owner) {
        return r.pinSetup([](QString) -> QCoro::Task<> { co_return; }, owner);
    });
    const std::vector<std::pair<QString, AppRoutes::SessionRoute AppRoutes::*>> portalRoutes = {
        {QStringLiteral("portalTickets"), &AppRoutes::portalTickets},
        {QStringLiteral("portalMeetings"), &AppRoutes::portalMeetings},
        {QStringLiteral("portalChat"), &AppRoutes::portalChat},
        {QStringLiteral("portalEnergy"), &AppRoutes::portalEnergy},
        {QStringLiteral("portalBudgets"), &AppRoutes::portalBudgets},
        {QStringLiteral("portalKnowledge"), &AppRoutes::portalKnowledge},
    };
    for (const auto &[name, member] : portalRoutes) {
        route(name, [member](const AppRoutes &r, const SessionData &, const SessionData &portal, QObject *) {
            return (r.*member)(portal);
        });
    }
    route(QStringLiteral("recordDetail"), [](const AppRoutes &r, const SessionData &staff, const SessionData &, QObject *) {
        return r.recordDetail(staff, QStringLiteral("/staff/clients/1"), QStringLiteral("Cliente"),
                              QStringLiteral("person"), Json{{"id", 1}, {"name", "Ana Ruiz"}});
    });
    route(QStringLiteral("formSubmissions"), [](const AppRoutes &r, const SessionData &staff, const SessionData &, QObject *) {
        return r.formSubmissions(staff, 1, QStringLiteral("Solicitud de visita"));
    });
    sheet(QStringLiteral("budgetDetail"), [](const AppRoutes &r, const SessionData &staff) {
        return r.budgetDetail(staff, 1, true);
    });
    sheet(QStringLiteral("budgetCreateSheet"), [](const AppRoutes &r, const SessionData &staff) {
        return r.budgetCreateSheet(staff, 1, std::nullopt);
    });
    sheet(QStringLiteral("taskCreateSheet"), [](const AppRoutes &r, const SessionData &staff) {
        return r.taskCreateSheet(staff, std::nullopt, 1);
    });
    sheet(QStringLiteral("contactCreateSheet"), [](const AppRoutes &r, const SessionData &staff) {
        return r.contactCreateSheet(staff, ContactKind::client);
    });
}

void HostileTenantTest::screens()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(m_screens.size()); ++i)
        QTest::newRow(qPrintable(m_screens[std::size_t(i)].name)) << i;
}

FakeResponse HostileTenantTest::answer(const RecordedRequest &request)
{
    switch (m_shape.family) {
    case Family::html:
        return FakeResponse::raw(200, m_shape.variant == 0 ? "text/html; charset=utf-8" : "application/json", htmlPage());
    case Family::status:
        return statusAnswer(m_shape.variant);
    default:
        break;
    }
    const FakeResponse source = m_demoCrm.answerFor(request);
    std::optional<Json> body = source.status < 300 ? json::parse(source.body.toStdString()) : std::nullopt;
    if (!body)
        body = genericAnswer();
    const int status = source.status < 300 ? source.status : 200;
    if (m_shape.family == Family::cut) {
        const QByteArray whole = QByteArray::fromStdString(body->dump());
        FakeResponse response = FakeResponse::raw(status, "application/json", whole);
        if (m_shape.variant == 0)
            response.body = whole.left(whole.size() / 2);
        else
            response.cutAfter(whole.size() / 2);
        return response;
    }
    return FakeResponse::json(Mutator(m_shape)(*body), status);
}

void HostileTenantTest::survives(Family family)
{
    QFETCH(int, index);
    const Screen &screen = m_screens[std::size_t(index)];
    m_shape = {family, index % variantCount(family)};

    clearQmlWarnings();
    m_fake.reset();
    m_fake.otherwise([this](const RecordedRequest &request) { return answer(request); });
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_app = std::make_unique<TestAppContext>();
    installFeatureRoutes(m_app->context);
    m_window = createWindow(m_engine, themedWindowQml({412, 860}, windowMembers),
                            QUrl(QStringLiteral("qrc:/hostile_tenant.qml")),
                            {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                             {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())},
                             {QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    QVERIFY(m_window);

    m_built = screen.build(session(QStringLiteral("staff")), session(QStringLiteral("portal")));
    m_model = m_built.page.model;
    QVERIFY2(m_model && !m_built.page.source.isEmpty(), "the route builds a screen");
    QMetaObject::invokeMethod(m_window.get(), "show", Q_ARG(QVariant, m_built.page.source),
                              Q_ARG(QVariant, QVariant::fromValue(m_built.page.model)));

    // At rest: no request for a while, no spinner turning and something shown; a screen that
    // does not get there in five seconds fails below.
    QQuickItem *page = findItem(m_window->contentItem(), QStringLiteral("page"));
    QVERIFY(page);
    QQuickItem *content = qvariant_cast<QQuickItem *>(page->property("item"));
    QVERIFY2(content, "the page loads");
    QElapsedTimer clock;
    clock.start();
    std::size_t requests = m_fake.requests().size();
    qint64 quietSince = 0;
    QStringList texts;
    int spinners = 0;
    qint64 longestTurn = 0;
    while (true) {
        const qint64 before = clock.elapsed();
        QTest::qWait(20);
        longestTurn = std::max(longestTurn, clock.elapsed() - before);
        texts.clear();
        visibleTexts(m_window->contentItem(), texts);
        spinners = visibleSpinners(content);
        if (m_fake.requests().size() != requests) {
            requests = m_fake.requests().size();
            quietSince = clock.elapsed();
        } else if ((clock.elapsed() - quietSince > 200 && spinners == 0 && !texts.isEmpty()) ||
                   clock.elapsed() > 5000) {
            break;
        }
    }
    QStringList raw;
    for (const QString &text : texts) {
        if (rawText().match(text).hasMatch())
            raw << text.left(200);
    }
    // A screen that stops the app for seconds (a long word laid out under word wrap took most
    // of a minute) is not one that survived.
    QVERIFY2(longestTurn < 3000, qPrintable(QStringLiteral("the app stopped for %1 ms").arg(longestTurn)));
    QVERIFY2(raw.isEmpty(), qPrintable(QStringLiteral("raw text shown: ") + raw.join(QStringLiteral(" | "))));
    QVERIFY2(!texts.isEmpty(), "the screen shows a state");
    QVERIFY2(spinners == 0, qPrintable(QStringLiteral("%1 spinners still turn").arg(spinners)));
    QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
}

void HostileTenantTest::cleanup()
{
    // The page goes before its model, the model before what it was built from.
    if (m_app) {
        m_app->sheets->closeAll();
        m_app->dialogs->closeAll();
    }
    if (m_window)
        QMetaObject::invokeMethod(m_window.get(), "clear");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window.reset();
    delete m_model.data();
    m_built.page = {};
    m_built.link.reset();
    m_built.owner.reset();
    m_app.reset();
}

QTEST_MAIN(HostileTenantTest)
#include "hostile_tenant_test.moc"
