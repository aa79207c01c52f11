/*
 * Drives the notes section end to end through its view models, with a fake CRM answering the HTTP
 * requests. init() gives a test its own base URL and application context; the test registers
 * answers in m_fake, opens the tab and acts on the editor sheet or the detail page as the UI
 * would. Results are read from the tab's rows, the recorded requests, the outbox and the stored
 * preferences. Answers have to be registered before the action that requests them, because opening
 * the tab already starts loading. cleanup() then takes things down in an order that lets running
 * requests finish first.
 */
#include "core/network/crm_api.h"
#include "features/notes/note_detail_screen.h"
#include "features/notes/note_editor_sheet.h"
#include "features/notes/notes_routes.h"
#include "features/notes/notes_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QPointer>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

/// The notes section, its editor sheet with the drafts, and a note's page.
class NotesTabTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The API settings are static, so one call serves the whole run; no test here replaces the
    // transport.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void gridColumns_data();
    void gridColumns();
    void loadsFromTheCopyWithoutConnection();
    void failureShowsRetryOnly();
    void offlineCreateShowsThePendingNoteFirst();
    void blanksAreRefused_data();
    void blanksAreRefused();
    void closedEditorKeepsItsDraft();
    void draftWithoutContentRestoresOnlyTheTitle();
    void lateRestoreKeepsWhatWasTyped();
    void lateDraftWriteDoesNotReviveASavedDraft();
    void failedSaveKeepsTheDraft();
    void madeNoteIsMadeWhateverFollows();
    void editReplacesTheNoteWithoutAFetch();
    void detailWithoutEditButton_data();
    void detailWithoutEditButton();
    void registeredAsSection();

private:
    SessionData session(const QString &base) const;
    // An empty base stands for m_base; a test passes its own base to point the session at another
    // server. The two flags reach the tab as link arguments, not through the session's
    // capabilities.
    NotesTab *openTab(bool canCreate = true, bool canUpdate = true, const QString &base = {});
    // Null when the top sheet is of another type. Tests also compare the result with a sheet they
    // hold, to tell whether that sheet is still the open one.
    NoteEditorSheet *editor() const { return qobject_cast<NoteEditorSheet *>(m_app->sheets->topModel()); }
    /// The tab without notes, its editor open on a new note "Nota" with "Texto"; no editor when
    /// the tab did not load.
    std::pair<NotesTab *, NoteEditorSheet *> typedNewNote();
    // The query string is part of the registered path, so the tab has to ask with exactly this
    // limit to get the rows. listRequests() counts the same string.
    void serveNotes(const Json &rows)
    {
        m_fake.on("GET", "/staff/notes?limit=100", FakeResponse::json({{"items", rows}}));
    }
    [[nodiscard]] int requests(const QByteArray &method, const QString &path) const
    {
        int count = 0;
        // The comparison adds 1 for a matching method and 0 otherwise, so other methods on the
        // same path don't count.
        for (const RecordedRequest &request : m_fake.requestsTo(path))
            count += request.method == method;
        return count;
    }
    [[nodiscard]] int listRequests() const { return requests("GET", "/staff/notes?limit=100"); }
    // Looks straight into the stored map, so a draft still being written doesn't show yet. A
    // missing key reads as an empty string. The scope is "new" for a new note and, for an existing
    // one, "edit_" with its id, as in "edit_5".
    QString draftTitle(const QString &scope) const
    {
        return m_app->preferences->values.value(NoteDraftStore::titleKey(session(m_base), scope)).toString();
    }

    FakeCrm m_fake;
    QString m_base;
    // Raised by init(), which Qt Test runs before each test function and again before each data
    // row, so the rows of one test differ in base URL too.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // Owns the link that the open tab's section refers to by raw pointer, so it has to outlive the
    // tab.
    std::unique_ptr<SectionLink> m_link;
};

void NotesTabTest::init()
{
    m_fake.reset();
    // The first run gets the path /t1, the next /t2 and so on. Requests are thereby told apart by
    // run, which the exact request counts depend on.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    // Id 2 is also the user that session() signs in; id 3 is the one the offline test assigns.
    m_fake.on("GET", "/staff/members?for=notes",
              FakeResponse::json(
                  Json::parse(R"({"items": [{"id": 2, "name": "Luis"}, {"id": 3, "name": "Marta"}]})")));
}

void NotesTabTest::cleanup()
{
    m_app->sheets->closeAll();
    // Requests still in flight would outlive the fake CRM.
    if (auto *tab = qobject_cast<NotesTab *>(m_app->navigator->topModel()))
        QTRY_VERIFY(!tab->tasks()->busy());
    // The context goes before the link: the section given to the tab carries a raw pointer to the
    // link.
    m_app.reset();
    m_link.reset();
}

// The fields are the same on each call apart from the URL, so a draft key or an outbox list
// computed from a fresh session matches what the tab's own session wrote.
SessionData NotesTabTest::session(const QString &base) const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.userId = 2;
    // All three rights are granted here; tests that need fewer narrow them through the link
    // arguments in openTab().
    s.capabilities = Json{{"notes", {{"read", true}, {"create", true}, {"update", true}}}};
    return s;
}

NotesTab *NotesTabTest::openTab(bool canCreate, bool canUpdate, const QString &base)
{
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canCreate"), canCreate},
                                                                  {QStringLiteral("canUpdate"), canUpdate}},
                                           std::nullopt, nullptr);
    SectionContext section;
    section.session = session(base.isEmpty() ? m_base : base);
    section.key = QStringLiteral("notes");
    section.screen = QStringLiteral("NotesTab");
    section.link = m_link.get();
    auto *tab = new NotesTab(m_app->context, section);
    // The tab becomes the only page, which is the depth of 1 that the edit test waits for once its
    // detail page has closed.
    m_app->navigator->replaceAll({NotesTab::pageSource(), tab});
    return tab;
}

void NotesTabTest::gridColumns_data()
{
    // The expected count is the smallest one that keeps a column within 250 with gaps of 12. At
    // 251 one column would be too wide, and two are 119.5 each. At 512 two columns are (512 - 12)
    // / 2 = 250, just allowed. At 1100 four would be 266, so five are needed, 210.4 each. A width
    // of 0 still gives one column, which keeps the division in gridColumns() valid.
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("narrow phone") << qreal(240) << 1;
    QTest::newRow("exactly one column") << qreal(250) << 1;
    QTest::newRow("just over one column") << qreal(251) << 2;
    QTest::newRow("phone") << qreal(500) << 2;
    QTest::newRow("two full columns") << qreal(512) << 2;
    QTest::newRow("desktop") << qreal(1100) << 5;
    QTest::newRow("nothing") << qreal(0) << 1;
}

void NotesTabTest::gridColumns()
{
    QFETCH(qreal, width);
    QFETCH(int, columns);
    QCOMPARE(NotesTab::columnsFor(width), columns);
    // Every column stays within 250 with the gaps between them.
    QVERIFY((width - 12 * (columns - 1)) / columns <= 250);
}

void NotesTabTest::loadsFromTheCopyWithoutConnection()
{
    // Connections to this base are refused, so the list can only come from the stored copy.
    const QString offline = FakeCrm::refusedBaseUrl() + QStringLiteral("/t%1").arg(m_counter);
    // The copy is written under the session the tab will use, and before the tab opens, because
    // the tab loads as soon as it exists.
    syncWait(CachedCollectionStore(m_app->storage, m_app->clock)
                 .write(session(offline), "notes", {Json{{"id", 4}, {"title", "Guardada"}}}));
    NotesTab *tab = openTab(true, false, offline);
    QTRY_VERIFY(tab->snapshot().showsContent());
    QVERIFY(tab->fromCache());
    QVERIFY(tab->savedAt().toDateTime().isValid());
    QCOMPARE(tab->notes()->rowCount(), 1);
    // Creating stays possible on cached content; only canUpdate was passed as false.
    QVERIFY(tab->showsNew());
}

void NotesTabTest::failureShowsRetryOnly()
{
    m_fake.on("GET", "/staff/notes?limit=100", FakeResponse::json({{"message", "Error"}}, 500));
    NotesTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsError());
    QVERIFY(!tab->showsNew());
    serveNotes(Json::array());
    tab->retry();
    // Checked without waiting: retry() has to enter the waiting state before the event loop runs
    // again.
    QVERIFY(tab->snapshot().waiting);
    QTRY_VERIFY(tab->empty());
    QVERIFY(tab->showsNew());
    QVERIFY(!openTab(false)->showsNew());
}

void NotesTabTest::offlineCreateShowsThePendingNoteFirst()
{
    serveNotes(Json::parse(R"([{"id": 1, "title": "Vieja", "content": "x"}])"));
    // Only the POST loses its connection. The list still answers, so the tab is fully loaded when
    // the new note has to be queued.
    m_fake.on("POST", "/staff/notes", FakeResponse::close());
    NotesTab *tab = openTab();
    QTRY_COMPARE(tab->notes()->rowCount(), 1);
    tab->create();
    NoteEditorSheet *sheet = editor();
    QVERIFY(sheet && sheet->isNew() && sheet->editable());
    QCOMPARE(sheet->heading(), QStringLiteral("Nueva nota"));
    sheet->editTitle(QStringLiteral("Sin red"));
    sheet->editContent(QStringLiteral("Apuntado"));
    // Stands in for the user's choice in the picker, by emitting its signal directly.
    Q_EMIT sheet->picker()->changed({3});
    syncWait(sheet->saveNote());

    QTRY_COMPARE(tab->notes()->rowCount(), 2);
    const Note first = tab->notes()->rowAt(0).note;
    QCOMPARE(first.title, QStringLiteral("Sin red"));
    // The chosen id 3 travels in the queued body, checked below, while the row itself lists no
    // assignees.
    QVERIFY(first.localState && first.assignees.empty());
    QCOMPARE(first.pillText(), QStringLiteral("Pendiente de envío"));
    // Still the one request from opening the tab, so the pending row was added locally and not by
    // a reload.
    QCOMPARE(listRequests(), 1);
    const auto queued = syncWait(MutationOutbox(m_app->storage, m_app->clock).list(session(m_base)));
    QCOMPARE(queued.size(), std::size_t(1));
    QVERIFY(queued[0].body["assignee_ids"] == Json::parse("[3]"));
    // Queueing counts as saving, so the draft is gone although the server never got the note.
    QCOMPARE(draftTitle("new"), QString());
}

void NotesTabTest::blanksAreRefused_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::newRow("blank title") << "   "
                                 << "Texto";
    // Spaces, line breaks and tabs alone count as blank, in the content as in the title.
    QTest::newRow("blank content") << "Título"
                                   << " \n\t ";
    QTest::newRow("both empty") << ""
                                << "";
}

void NotesTabTest::blanksAreRefused()
{
    QFETCH(QString, title);
    QFETCH(QString, content);
    serveNotes(Json::array());
    NotesTab *tab = openTab();
    QTRY_VERIFY(tab->empty());
    tab->create();
    NoteEditorSheet *sheet = editor();
    sheet->editTitle(title);
    sheet->editContent(content);
    syncWait(sheet->saveNote());
    QCOMPARE(sheet->errorText(), QStringLiteral("El título y el contenido son obligatorios."));
    QVERIFY(!sheet->saving());
    QCOMPARE(editor(), sheet);
    // The refusal comes before the network: no POST was made, and none is queued behind the error
    // text.
    QCOMPARE(requests("POST", "/staff/notes"), 0);
}

void NotesTabTest::closedEditorKeepsItsDraft()
{
    serveNotes(Json::array());
    NotesTab *tab = openTab();
    QTRY_VERIFY(tab->empty());
    tab->create();
    editor()->editTitle(QStringLiteral(" Compra "));
    editor()->editContent(QStringLiteral("Leche\n"));
    // The draft is written asynchronously. Waiting for it before the sheet closes makes sure the
    // second editor has something to read. The spaces around the title show that drafts are stored
    // as typed, without trimming.
    QTRY_COMPARE(draftTitle("new"), QStringLiteral(" Compra "));
    QVERIFY(m_app->sheets->dismiss());

    tab->create();
    NoteEditorSheet *again = editor();
    QTRY_COMPARE(again->title(), QStringLiteral(" Compra "));
    QCOMPARE(again->content(), QStringLiteral("Leche\n"));
}

void NotesTabTest::draftWithoutContentRestoresOnlyTheTitle()
{
    // The assignee with id 0 is there to be dropped: the editor below keeps only id 2.
    serveNotes(Json::parse(R"([{"id": 5, "title": "Original", "content": "Cuerpo", "category": "Idea",
                              "assignees": [{"id": 2, "name": "Luis"}, {"id": 0, "name": "Nadie"}]}])"));
    NotesTab *tab = openTab();
    QTRY_COMPARE(tab->notes()->rowCount(), 1);
    m_app->preferences->values.insert(NoteDraftStore::titleKey(session(m_base), "edit_5"), "Borrador");
    // An empty stored content counts as no content, so the editor keeps the note's own "Cuerpo"
    // instead of blanking it.
    m_app->preferences->values.insert(NoteDraftStore::contentKey(session(m_base), "edit_5"), "");
    // The result arrives only once the sheet has closed, so it is held here and awaited after
    // dismiss(). It is false because nothing was saved.
    auto editing = tab->edit(tab->notes()->rowAt(0).note);
    NoteEditorSheet *sheet = editor();
    QCOMPARE(sheet->heading(), QStringLiteral("Nota"));
    QCOMPARE(sheet->category(), QStringLiteral("Idea"));
    QCOMPARE(sheet->assigneeIds(), QList<qint64>{2});
    QTRY_COMPARE(sheet->title(), QStringLiteral("Borrador"));
    QCOMPARE(sheet->content(), QStringLiteral("Cuerpo"));
    m_app->sheets->dismiss();
    QVERIFY(!syncWait(std::move(editing)));
}

void NotesTabTest::lateRestoreKeepsWhatWasTyped()
{
    serveNotes(Json::array());
    NotesTab *tab = openTab();
    QTRY_VERIFY(tab->empty());
    m_app->preferences->values.insert(NoteDraftStore::titleKey(session(m_base), "new"), "Del borrador");
    m_app->preferences->values.insert(NoteDraftStore::contentKey(session(m_base), "new"),
                                      "Contenido guardado");
    // Set before the editor opens, so that its draft read is still running when the title is
    // typed.
    m_app->preferences->delay = 60ms;
    tab->create();
    NoteEditorSheet *sheet = editor();
    sheet->editTitle(QStringLiteral("Tecleado ya"));
    // The content was not touched, so the draft fills it. Its arrival also proves that the restore
    // has run, without which the title check below would say nothing.
    QTRY_COMPARE(sheet->content(), QStringLiteral("Contenido guardado"));
    QCOMPARE(sheet->title(), QStringLiteral("Tecleado ya"));
}

void NotesTabTest::lateDraftWriteDoesNotReviveASavedDraft()
{
    serveNotes(Json::array());
    m_fake.on("POST", "/staff/notes",
              FakeResponse::json(Json{{"data", {{"id", 9}, {"title", "Hecha"}}}}, 201));
    NotesTab *tab = openTab();
    QTRY_VERIFY(tab->empty());
    tab->create();
    NoteEditorSheet *sheet = editor();
    // Lets the editor finish reading its draft, so that the delay set next affects the writes and
    // not that read.
    QTRY_VERIFY(!sheet->tasks()->busy());
    // The title's draft write starts under a delay of 150 ms and the content's under none. The
    // save can thus finish, and clear the draft, while the title write is still pending.
    m_app->preferences->delay = 150ms;
    sheet->editTitle(QStringLiteral("Hecha"));
    m_app->preferences->delay = 0ms;
    sheet->editContent(QStringLiteral("Del todo"));
    syncWait(sheet->saveNote());
    QTRY_COMPARE(tab->notes()->rowCount(), 1);
    // Longer than the 150 ms delay, so a write that survived the save would have landed by now and
    // left a key behind.
    QTest::qWait(200);
    QVERIFY(m_app->preferences->values.isEmpty());
    QCOMPARE(tab->notes()->rowAt(0).note.id, qint64(9));
}

// Callers check the sheet for null before using it, and register their POST answer before calling,
// as only the list is served here.
std::pair<NotesTab *, NoteEditorSheet *> NotesTabTest::typedNewNote()
{
    serveNotes(Json::array());
    NotesTab *tab = openTab();
    // QTRY_VERIFY can't be used here: on failure it returns without a value, which a function with
    // a result doesn't allow.
    if (!QTest::qWaitFor([tab] { return tab->empty(); }, 5000))
        return {tab, nullptr};
    tab->create();
    NoteEditorSheet *sheet = editor();
    if (sheet) {
        sheet->editTitle(QStringLiteral("Nota"));
        sheet->editContent(QStringLiteral("Texto"));
    }
    return {tab, sheet};
}

void NotesTabTest::failedSaveKeepsTheDraft()
{
    m_fake.on("POST", "/staff/notes",
              FakeResponse::json({{"message", "Sin permiso para crear notas."}}, 403));
    const auto [tab, sheet] = typedNewNote();
    QVERIFY(sheet);
    syncWait(sheet->saveNote());
    QCOMPARE(sheet->errorText(), QStringLiteral("Sin permiso para crear notas."));
    QVERIFY(!sheet->saving() && sheet->fieldsEnabled());
    QCOMPARE(editor(), sheet);
    QTRY_COMPARE(draftTitle("new"), QStringLiteral("Nota"));
    // A refusal by the server is not queued as a lost connection is: no pending row appears.
    QCOMPARE(tab->notes()->rowCount(), 0);
}

/// A note the server made closes the editor even when its draft cannot be cleared afterwards:
/// an error there would invite a second note.
void NotesTabTest::madeNoteIsMadeWhateverFollows()
{
    m_fake.on("POST", "/staff/notes",
              FakeResponse::json({{"data", {{"id", 8}, {"title", "Nota"}, {"content", "Texto"}}}}));
    const auto [tab, sheet] = typedNewNote();
    QVERIFY(sheet);
    // The draft has to be stored before writes start to fail, or there would be nothing left over
    // to find at the end.
    QTRY_COMPARE(draftTitle("new"), QStringLiteral("Nota"));
    m_app->preferences->failWrites = true;
    // The sheet may be deleted when it closes. The guarded pointer turns null then, so the wait
    // below accepts either a deleted sheet or one that is no longer on top.
    const QPointer<NoteEditorSheet> guard(sheet);
    sheet->save();
    QTRY_VERIFY(!guard || editor() != guard);
    QTRY_COMPARE(tab->notes()->rowCount(), 1);
    QCOMPARE(requests("POST", "/staff/notes"), 1);
    QCOMPARE(draftTitle("new"), QStringLiteral("Nota")); // offered again next time, nothing more
}

void NotesTabTest::editReplacesTheNoteWithoutAFetch()
{
    serveNotes(Json::parse(R"([{"id": 5, "title": "Original", "content": "Cuerpo", "category": "Proyecto",
                              "assignees": [{"id": 2, "name": "Luis"}]}, {"id": 6, "title": "Otra"}])"));
    // The answer carries no note, so the changed row can only be built from what was sent.
    m_fake.on("PUT", "/staff/notes/5", FakeResponse::json(Json{{"ok", true}}));
    NotesTab *tab = openTab();
    QTRY_COMPARE(tab->notes()->rowCount(), 2);
    tab->openAt(0);
    auto *detail = qobject_cast<NoteDetailScreen *>(m_app->navigator->topModel());
    QVERIFY(detail && detail->canEdit());
    QCOMPARE(detail->sharedWith(), QStringLiteral("Luis"));
    detail->edit();
    QVERIFY(detail->opening());
    NoteEditorSheet *sheet = editor();
    QVERIFY(sheet && sheet->editable());
    sheet->editTitle(QStringLiteral("  Cambiada "));
    syncWait(sheet->saveNote());

    // Saving closes the detail page along with the editor and leaves the tab alone on the stack.
    QTRY_COMPARE(m_app->navigator->depth(), 1);
    const auto sent = m_fake.operationsTo("/staff/notes/5");
    QCOMPARE(sent.size(), std::size_t(1));
    // The title was typed with spaces around it and is trimmed for sending. Category and assignees
    // go along although they were not touched, so the edit doesn't lose them.
    QVERIFY((*sent[0].json)["title"] == "Cambiada");
    QVERIFY((*sent[0].json)["category"] == "Proyecto");
    QVERIFY((*sent[0].json)["assignee_ids"] == Json::parse("[2]"));
    QTRY_COMPARE(tab->notes()->rowAt(0).note.title, QStringLiteral("Cambiada"));
    QCOMPARE(listRequests(), 1);
    // The saved note knows its assignees' ids only: no "Compartida con" until a reload.
    tab->openAt(0);
    auto *again = qobject_cast<NoteDetailScreen *>(m_app->navigator->topModel());
    QCOMPARE(again->sharedWith(), QString());
    again->edit();
    // The ids survive in the replaced note, so a second edit still sends the same assignees.
    QCOMPARE(editor()->assigneeIds(), QList<qint64>{2});
}

void NotesTabTest::detailWithoutEditButton_data()
{
    QTest::addColumn<bool>("canUpdate");
    QTest::addColumn<bool>("pending");
    // The fake CRM still answers in this row; what differs is the canUpdate argument.
    QTest::newRow("offline") << false << false;
    QTest::newRow("pending note") << true << true;
}

void NotesTabTest::detailWithoutEditButton()
{
    QFETCH(bool, canUpdate);
    QFETCH(bool, pending);
    serveNotes(Json::parse(R"([{"id": 5, "title": "Original", "content": "Cuerpo"}])"));
    // Queued before the tab opens, so that its first load already lists the pending note next to
    // the served one.
    if (pending)
        syncWait(MutationOutbox(m_app->storage, m_app->clock)
                     .enqueue(session(m_base), Json{{"title", "En cola"}}, "/staff/notes", "mob-1"));
    NotesTab *tab = openTab(true, canUpdate);
    QTRY_COMPARE(tab->notes()->rowCount(), pending ? 2 : 1);
    // Pending notes come first, so row 0 is the queued one in that case and note 5 otherwise.
    tab->openAt(0);
    auto *detail = qobject_cast<NoteDetailScreen *>(m_app->navigator->topModel());
    QVERIFY(!detail->canEdit());
    QCOMPARE(detail->localStateText().isEmpty(), !pending);
    if (pending)
        QVERIFY(detail->localStateText().startsWith(QStringLiteral("Guardado localmente hoy a las")));
    // Called directly, as if a button existed: edit() has to refuse by itself and open no sheet.
    detail->edit();
    QCOMPARE(m_app->sheets->depth(), 0);
    QVERIFY(tab->showsNew());
}

void NotesTabTest::registeredAsSection()
{
    serveNotes(Json::array());
    // The factory is looked up by the same screen name that openTab() puts in its section.
    installNotesRoutes(m_app->context);
    const SectionScreenFactory *factory = m_app->context.routes.sectionScreen(QStringLiteral("NotesTab"));
    QVERIFY(factory);
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{}, std::nullopt, nullptr);
    SectionContext section;
    section.session = session(m_base);
    section.link = m_link.get();
    const NavigatorPage page = (*factory)(section);
    QCOMPARE(page.source, NotesTab::pageSource());
    QVERIFY(qobject_cast<NotesTab *>(page.model));
    // Shown so that cleanup() finds the tab on top and waits for its load to end.
    m_app->navigator->replaceAll(page);
}

// A QCoreApplication is enough, since only models are driven and no window is created.
QTEST_GUILESS_MAIN(NotesTabTest)
#include "notes_tab_test.moc"
