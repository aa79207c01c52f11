#include "core/network/crm_api.h"
#include "core/presentation/ui_text.h"
#include "core/services/cached_collection_store.h"
#include "features/home/section_list.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;
namespace texts = section_list_texts;

// Lets the enum be a test data column, written by categories_data() and read back with QFETCH.
Q_DECLARE_METATYPE(ContactFilter)

namespace {

struct Opened
{
    QString route;
    QString endpoint;
    qint64 formId = 0;
    QString title;
};

/// A sheet that stands in for the contact creation sheet: the test closes it.
class StandInSheet : public QObject
{
    Q_OBJECT
};

// Titles of the cards in the order shown, after search and filter; the unfiltered elements are in
// result().
QStringList titles(const SectionList &list)
{
    QStringList shown;
    for (const SectionListRow &row : list.cards()->rows())
        shown << row.title;
    return shown;
}

} // namespace

/// The section lists of the home shell against the fake CRM: search folding and contact types,
/// the device copy when offline, cards and where they lead, and contact creation.
class SectionListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first init(), so every list opened later sends its requests through
    // the fake transport.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void folding_data();
    void folding();
    void categories_data();
    void categories();
    void searchFields_data();
    void searchFields();
    void filtersSurviveReloadAndKeepRows();
    void offlineWithoutCopy();
    void offlineWithEarlierLoad();
    void otherFailureShowsMessage();
    void textElementsAndIds();
    void creationPutsRecordFirst();
    void creationAfterFailedLoad();
    void createButtonFollowsCapability();

private:
    SessionData session(Json capabilities = Json::object()) const;
    SectionList *openList(const QString &key, const SessionData &session);
    SectionList *openList(const QString &key) { return openList(key, session()); }
    // A later call for the same key replaces the answer, even one set directly on m_fake.
    // otherFailureShowsMessage() relies on this to recover from its 403.
    void serve(const QString &key, const Json &items)
    {
        m_fake.on("GET", QStringLiteral("/staff/") + key, FakeResponse::json(Json{{"data", items}}));
    }
    static Json clients();

    FakeCrm m_fake;
    QString m_base;
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    std::unique_ptr<SectionLink> m_link;
    std::vector<Opened> m_opened;
    // Set when the sheet route is called, so it may be used only after sheets->depth() has reached
    // 1.
    StandInSheet *m_sheet = nullptr;
    std::optional<ContactKind> m_askedKind;
};

void SectionListTest::init()
{
    m_fake.reset();
    // Each run gets its own base address, /t1, then /t2 and so on, which tells its requests from
    // late ones of the run before.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{}, std::nullopt, nullptr);
    m_opened.clear();
    m_askedKind.reset();
    // No window is created in these tests, so the page address only fills the request and a bare
    // QObject will do as its model.
    const auto standIn = [](const char *name) {
        auto *model = new QObject;
        model->setObjectName(QString::fromLatin1(name));
        return NavigatorPage{QUrl(QStringLiteral("qrc:/stand-in/page.qml")), model};
    };
    // Must be in place before a card is opened: openAt() then leaves an entry in m_opened instead
    // of building a real detail screen.
    m_app->context.routes.recordDetail = [this, standIn](SessionData, QString endpoint, QString title, QString,
                                                         Json) {
        m_opened.push_back({QStringLiteral("recordDetail"), endpoint, 0, title});
        return standIn("recordDetail");
    };
    m_app->context.routes.formSubmissions = [this, standIn](SessionData, qint64 formId, QString title) {
        m_opened.push_back({QStringLiteral("formSubmissions"), {}, formId, title});
        return standIn("formSubmissions");
    };
    // The pointer is kept because closing the sheet with a result takes the model that was opened.
    m_app->context.routes.contactCreateSheet = [this](SessionData, ContactKind kind) {
        m_askedKind = kind;
        m_sheet = new StandInSheet;
        return ModalRequest{QUrl(QStringLiteral("qrc:/stand-in/sheet.qml")), m_sheet};
    };
}

void SectionListTest::cleanup()
{
    // The section of an open list holds a raw pointer to m_link, so the app, whose navigator was
    // given the lists, goes first. By declaration order alone the link would be destroyed before
    // it.
    m_app.reset();
    m_link.reset();
}

// Grants nothing unless told otherwise. Calls within one test describe the same user and CRM,
// which lets offlineWithEarlierLoad() look up the copy a list stored under an equal session.
SessionData SectionListTest::session(Json capabilities) const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    s.capabilities = std::move(capabilities);
    return s;
}

// Hands the new list to the navigator in place of all pages before it, so a list from an earlier
// call should not be used after the next one.
SectionList *SectionListTest::openList(const QString &key, const SessionData &session)
{
    SectionContext section;
    section.session = session;
    section.key = key;
    section.path = QStringLiteral("/staff/") + key;
    // Any key not named here gets the bookings title, which textElementsAndIds() expects to find
    // again when a booking is opened.
    section.title = key == QLatin1String("clients")     ? QStringLiteral("Clientes")
                    : key == QLatin1String("prospects") ? QStringLiteral("Prospectos")
                    : key == QLatin1String("forms")     ? QStringLiteral("Formularios")
                                                        : QStringLiteral("Citas y reservas");
    section.icon = QStringLiteral("groups_outlined");
    section.emptyMessage = QStringLiteral("No hay elementos.");
    section.screen = QStringLiteral("SectionList");
    section.link = m_link.get();
    auto *list = new SectionList(m_app->context, section);
    m_app->navigator->replaceAll({SectionList::pageSource(), list});
    return list;
}

// Three contacts and one bare string. The string never becomes a card, so the full list has three
// rows. Luis Gil has no type and therefore counts as a person, and "Toledo" stands only in the
// notes, a field the search leaves out.
Json SectionListTest::clients()
{
    return Json::parse(R"([
        {"id": 1, "name": "José Pérez", "client_type": "Empresa", "email": "jose@acme.es", "city": "Ávila"},
        {"id": 2, "name": "Ana Núñez", "client_type": "autónomo", "phone": "600 111 222", "province": "Cáceres",
         "notes": "ver en Toledo"},
        {"id": 3, "name": "Luis Gil", "lifecycle_stage": "lead"},
        "texto suelto"
    ])");
}

void SectionListTest::folding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("accents and case") << "  José ÁLVAREZ " << "jose alvarez";
    QTest::newRow("every folded vowel") << "áéíóúü ÁÉÍÓÚÜ" << "aeiouu aeiouu";
    // ñ is a letter of its own in Spanish, not an accented n, so folding keeps it; only á, é, í,
    // ó, ú and ü lose their marks.
    QTest::newRow("ñ stays") << "Núñez" << "nuñez";
    QTest::newRow("other accents stay") << "àç" << "àç";
}

void SectionListTest::folding()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(texts::normalizeSearch(text), folded);
}

// The type is free text from the CRM, so the rows vary case, accents and number of words. An empty
// type falls to person.
void SectionListTest::categories_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<ContactFilter>("category");
    QTest::newRow("SOCIEDAD") << "SOCIEDAD" << ContactFilter::business;
    QTest::newRow("Sociedad limitada") << "Sociedad limitada" << ContactFilter::business;
    QTest::newRow("company") << "Company" << ContactFilter::business;
    QTest::newRow("autónomo folded") << "autónomo" << ContactFilter::selfEmployed;
    QTest::newRow("freelance") << "Freelance" << ContactFilter::selfEmployed;
    QTest::newRow("empty") << "" << ContactFilter::person;
    QTest::newRow("persona") << "Persona" << ContactFilter::person;
}

void SectionListTest::categories()
{
    QFETCH(QString, type);
    QFETCH(ContactFilter, category);
    QCOMPARE(texts::contactCategory(type), category);
}

void SectionListTest::searchFields_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("no accent finds accented name") << "jose" << QStringList{"José Pérez"};
    // Follows from the folding: "Núñez" becomes "nuñez", which does not contain "nunez".
    QTest::newRow("ñ is not n") << "nunez" << QStringList{};
    QTest::newRow("ñ finds ñ") << "NÚÑEZ" << QStringList{"Ana Núñez"};
    QTest::newRow("city") << "avila" << QStringList{"José Pérez"};
    QTest::newRow("province") << "caceres" << QStringList{"Ana Núñez"};
    QTest::newRow("phone") << "600 111" << QStringList{"Ana Núñez"};
    QTest::newRow("e-mail") << "acme.es" << QStringList{"José Pérez"};
    QTest::newRow("notes are not searched") << "toledo" << QStringList{};
    // The text is trimmed before matching, and what is left, an empty string, is contained in
    // everything.
    QTest::newRow("blanks only: everything") << "   " << QStringList{"José Pérez", "Ana Núñez", "Luis Gil"};
}

void SectionListTest::searchFields()
{
    QFETCH(QString, search);
    QFETCH(QStringList, shown);
    serve(QStringLiteral("clients"), clients());
    SectionList *list = openList(QStringLiteral("clients"));
    QTRY_VERIFY(list->snapshot().showsContent());
    list->setSearchText(search);
    QCOMPARE(titles(*list), shown);
    // An empty result of a search has its own message, not the section's "No hay elementos.",
    // which would suggest that there are no contacts at all.
    if (shown.isEmpty()) {
        QVERIFY(list->empty());
        QCOMPARE(list->emptyMessage(), QStringLiteral("No hay coincidencias para los filtros aplicados."));
    }
    // Counts the rows left by the search, not those loaded: "nunez" gives "0 resultados".
    QCOMPARE(list->countSpoken(), QString::number(shown.size()) + QStringLiteral(" resultados"));
}

void SectionListTest::filtersSurviveReloadAndKeepRows()
{
    serve(QStringLiteral("clients"), clients());
    SectionList *list = openList(QStringLiteral("clients"));
    QTRY_VERIFY(list->snapshot().showsContent());
    QCOMPARE(titles(*list), (QStringList{"José Pérez", "Ana Núñez", "Luis Gil"}));

    // Typing narrows the list in place: the rows that stay are neither removed nor reset.
    int removed = 0;
    // A reset would make the view rebuild all its cards, so it is counted apart from single
    // removals.
    int resets = 0;
    connect(list->cards(), &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex &, int first, int last) {
        removed += last - first + 1;
    });
    connect(list->cards(), &QAbstractItemModel::modelReset, this, [&] { ++resets; });
    list->setSearchText(QStringLiteral("a"));
    // Luis Gil drops out although his lifecycle_stage, "lead", contains an a: that field is not
    // searched.
    QCOMPARE(titles(*list), (QStringList{"José Pérez", "Ana Núñez"}));
    list->chooseFilter(QStringLiteral("selfEmployed"));
    QCOMPARE(titles(*list), QStringList{"Ana Núñez"});
    // One row went with the text (Luis Gil) and one with the filter (José Pérez).
    QCOMPARE(removed, 2);
    QCOMPARE(resets, 0);

    // A card plays its entry once per load.
    const quint64 serial = list->cards()->rowAt(0).serial;
    // The first claim wins and the second is turned down, so a card that is built again while
    // scrolling does not replay its entry.
    QVERIFY(list->claimEntry(serial));
    QVERIFY(!list->claimEntry(serial));

    serve(QStringLiteral("clients"), clients());
    syncWait(list->reload());
    QCOMPARE(list->searchText(), QStringLiteral("a"));
    QCOMPARE(list->filter(), QStringLiteral("selfEmployed"));
    QCOMPARE(titles(*list), QStringList{"Ana Núñez"});
    // The client is the same as before, but the reload counts as a new load, so the entry can be
    // claimed once more.
    QVERIFY(list->claimEntry(list->cards()->rowAt(0).serial));

    // Luis Gil is the only person, and the search text "a", still in force, keeps him out.
    list->chooseFilter(QStringLiteral("person"));
    QCOMPARE(titles(*list), QStringList{});
    QCOMPARE(list->emptyMessage(), QStringLiteral("No hay coincidencias para los filtros aplicados."));
}

void SectionListTest::offlineWithoutCopy()
{
    SessionData s = session();
    // Connections to this address are refused, which the list treats as being offline rather than
    // as an error.
    s.crmUrl = FakeCrm::refusedBaseUrl();
    SectionList *list = openList(QStringLiteral("clients"), s);
    QTRY_VERIFY(!list->snapshot().waiting);
    QVERIFY(list->snapshot().showsContent());
    QVERIFY(list->fromCache());
    // An invalid date tells "nothing was ever stored" apart from a real copy; fromCache() alone is
    // true in both cases.
    QVERIFY(!list->savedAt().isValid());
    QVERIFY(list->empty());
    QCOMPARE(list->emptyMessage(), QStringLiteral("Sin conexión y no hay datos guardados para esta vista."));
}

void SectionListTest::offlineWithEarlierLoad()
{
    // This load is what writes the device copy that the rest of the test reads.
    serve(QStringLiteral("clients"), clients());
    SectionList *list = openList(QStringLiteral("clients"));
    QTRY_VERIFY(list->snapshot().showsContent());
    QVERIFY(!list->fromCache());

    // A later start without connection, with a memory cache as after a restart: the stored copy.
    const CachedCollectionStore restarted(m_app->storage, m_app->clock, std::make_shared<CollectionMemoryCache>());
    const std::optional<CachedCollectionSnapshot> copy =
        syncWait(restarted.readSnapshot(session(), QStringLiteral("sidebar_clients")));
    QVERIFY(copy);
    // Three of the four elements served: the bare string is left out before the copy is written.
    QCOMPARE(copy->items.size(), std::size_t(3));
    for (const Json &item : copy->items)
        QVERIFY(item.is_object());

    m_fake.on("GET", QStringLiteral("/staff/clients"), FakeResponse::close());
    // Set before the reload to show that the search also narrows rows that come from the copy.
    list->setSearchText(QStringLiteral("gil"));
    syncWait(list->reload());
    QVERIFY(list->snapshot().showsContent());
    QVERIFY(list->fromCache());
    QVERIFY(list->savedAt().isValid());
    QCOMPARE(titles(*list), QStringList{"Luis Gil"});
    // The result keeps all the elements; only the cards are narrowed, so clearing the text needs
    // no new request.
    QCOMPARE(list->result()->items.size(), std::size_t(3));
}

void SectionListTest::otherFailureShowsMessage()
{
    // The server did answer, so this is not the offline case: the list shows an error instead of
    // falling back to a copy.
    m_fake.on("GET", QStringLiteral("/staff/clients"),
              FakeResponse::json(Json{{"message", "No tienes permiso para ver clientes."}}, 403));
    SectionList *list = openList(QStringLiteral("clients"));
    QTRY_VERIFY(!list->snapshot().waiting);
    QVERIFY(list->snapshot().showsError());
    QVERIFY(!list->errorMessage().isEmpty());
    serve(QStringLiteral("clients"), clients());
    list->retry();
    QTRY_VERIFY(list->snapshot().showsContent());
}

void SectionListTest::textElementsAndIds()
{
    // Covers a number given as text, an element that is only text and an id that is no number.
    // Unlike clients, forms keep the bare string as a card, with the text as its title.
    serve(QStringLiteral("forms"), Json::parse(R"([{"id": "12", "name": "Alta de socio", "status": "active"},
                                                   "Formulario antiguo", {"id": "x", "name": "Sin id"}])"));
    SectionList *forms = openList(QStringLiteral("forms"));
    QTRY_VERIFY(forms->snapshot().showsContent());
    QCOMPARE(titles(*forms), (QStringList{"Alta de socio", "Formulario antiguo", "Sin id"}));
    QCOMPARE(forms->cards()->rowAt(0).subtitle, UiText::value(QStringLiteral("status"), Json("active")));
    QCOMPARE(forms->cards()->rowAt(1).subtitle, QString());
    // Neither card has a usable id, so opening them must do nothing. The check can follow at once
    // because no request is involved.
    forms->openAt(1);
    forms->openAt(2);
    QVERIFY(m_opened.empty());
    forms->openAt(0);
    QCOMPARE(m_opened.size(), std::size_t(1));
    QCOMPARE(m_opened[0].route, QStringLiteral("formSubmissions"));
    QCOMPARE(m_opened[0].formId, qint64(12));
    QCOMPARE(m_opened[0].title, QStringLiteral("Alta de socio"));

    // An id of 0 counts as missing, so the first booking gets a card that leads nowhere.
    serve(QStringLiteral("bookings"), Json::parse(R"([{"id": 0, "guest_name": "Sin id"},
                                                      {"id": 5, "guest_name": "Elena"}])"));
    SectionList *bookings = openList(QStringLiteral("bookings"));
    QTRY_VERIFY(bookings->snapshot().showsContent());
    bookings->openAt(0);
    QCOMPARE(m_opened.size(), std::size_t(1));
    bookings->openAt(1);
    QCOMPARE(m_opened.size(), std::size_t(2));
    QCOMPARE(m_opened[1].endpoint, QStringLiteral("/staff/bookings/5"));
    // A booking opens under the section's title, not under the guest's name, whereas a form opens
    // under its own.
    QCOMPARE(m_opened[1].title, QStringLiteral("Citas y reservas"));
}

void SectionListTest::creationPutsRecordFirst()
{
    serve(QStringLiteral("prospects"), clients());
    // The right is looked up under the section's own key, here prospects.
    SectionList *list = openList(QStringLiteral("prospects"), session(Json{{"prospects", {{"create", true}}}}));
    QTRY_VERIFY(list->snapshot().showsContent());
    QVERIFY(list->canCreate());
    QCOMPARE(list->createLabel(), QStringLiteral("Nuevo Prospecto"));
    // Compared after the creation: the new record goes into the loaded list directly, without
    // asking the CRM for the list again.
    const std::size_t requestsBefore = m_fake.requestsTo(QStringLiteral("/staff/prospects")).size();

    list->create();
    QTRY_VERIFY(m_app->sheets->depth() == 1);
    QVERIFY(m_askedKind == std::optional(ContactKind::prospect));
    // The result travels as a Json inside std::any, and create(), which has been waiting for the
    // sheet, takes the new record from it.
    m_app->sheets->close(m_sheet, std::any(Json{{"id", 40}, {"name", "Nueva Empresa"}}));
    QTRY_VERIFY(!list->tasks()->busy());
    QCOMPARE(titles(*list).value(0), QStringLiteral("Nueva Empresa"));
    // The three rows loaded plus the new one.
    QCOMPARE(list->cards()->rowCount(), 4);
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Prospecto creado."));
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/staff/prospects")).size(), requestsBefore);

    // Dismissed: nothing changes.
    list->create();
    QTRY_VERIFY(m_app->sheets->depth() == 1);
    // Closes the sheet without a result, which create() must take as "nothing was created".
    m_app->sheets->dismiss();
    QTRY_VERIFY(!list->tasks()->busy());
    QCOMPARE(list->cards()->rowCount(), 4);
}

void SectionListTest::creationAfterFailedLoad()
{
    // The delay keeps the load running long enough for the sheet to be opened and closed before
    // the failure arrives.
    m_fake.on("GET", QStringLiteral("/staff/clients"),
              FakeResponse::json(Json{{"message", "Error interno"}}, 500).afterHeaders(300ms));
    SectionList *list = openList(QStringLiteral("clients"), session(Json{{"clients", {{"create", true}}}}));
    // Created while the load still runs; the load then fails.
    list->create();
    QTRY_VERIFY(m_app->sheets->depth() == 1);
    m_app->sheets->close(m_sheet, std::any(Json{{"id", 41}, {"name", "Nuevo Cliente"}}));
    QTRY_VERIFY(!list->tasks()->busy());
    // Checked without waiting, so tasks() must not go idle before the load has failed. The record
    // has no list to go into, yet the user is still told that it was created.
    QVERIFY(list->snapshot().showsError());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Cliente creado."));
}

void SectionListTest::createButtonFollowsCapability()
{
    SessionData s = session(Json{{"clients", {{"read", true}}}});
    s.crmUrl = FakeCrm::refusedBaseUrl();
    SectionList *readOnly = openList(QStringLiteral("clients"), s);
    QVERIFY(!readOnly->canCreate());
    // create() checks the right itself, so a call that does not come from the button opens no
    // sheet either.
    readOnly->create();
    QCOMPARE(m_app->sheets->depth(), 0);

    // Offline, the right alone decides.
    s.capabilities = Json{{"clients", {{"read", true}, {"create", true}}}};
    SectionList *creating = openList(QStringLiteral("clients"), s);
    QTRY_VERIFY(!creating->snapshot().waiting);
    QVERIFY(creating->fromCache());
    QVERIFY(creating->canCreate());
    QCOMPARE(creating->createLabel(), QStringLiteral("Nuevo Cliente"));
    // The rights in this session name only clients, so they give the forms section no button.
    QVERIFY(!openList(QStringLiteral("forms"), s)->canCreate());
}

QTEST_MAIN(SectionListTest)
#include "section_list_test.moc"
