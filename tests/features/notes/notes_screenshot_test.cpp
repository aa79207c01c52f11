/*
 * Drives the notes pages as a user would, with real clicks and typing in a window fed by a
 * scripted CRM, and saves pictures at chosen points. A test scripts the answers, gives a page
 * model to the navigator and then calls show() to build a window on that same model. Loading and
 * sheet changes are asynchronous, so tests wait for a visible result before they click, compare or
 * take a picture. The window, the fake CRM and the app context come from the base class and are
 * set up and taken down around each test.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "features/notes/note_detail_screen.h"
#include "features/notes/note_editor_sheet.h"
#include "features/notes/notes_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"
#include "tests/support/message_clearance.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>

// Statically linked QML modules need this reference; without it the linker can drop a plugin and
// the import fails when the page is loaded.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_NotesPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// QML placed inside the test window, which must have the id "window" for the bindings to resolve.
// Both properties are required, so show() has to supply them under these exact names or the window
// cannot be created.
const char hosts[] = R"(
    required property SheetHost sheets
    required property AppMessenger messenger
    AppSnackBarHost { messenger: window.messenger }
    AppSheetHost { host: window.sheets }
)";

// Five rows chosen to strain the cards: a long content, a title too long for its card, an empty
// title, a shared note and a category with two known words. Tests rely on the count of 5 and on
// the third row being the shared one.
const char notesAnswer[] = R"({"items":[
    {"id":1,"title":"Llamar a Talleres Soria antes de las 12","content":"Confirmar la visita del técnico.","category":"Urgente"},
    {"id":2,"title":"Boletín trimestral","content":"Resumir las novedades del portal y los nuevos horarios de soporte para enviarlo a todos los clientes antes de fin de mes.","category":"Idea"},
    {"id":3,"title":"Horario de verano","content":"De 8:00 a 15:00.","category":"General","assignees":[{"id":2,"name":"Luis Romero"}]},
    {"id":4,"title":"Una nota con un título muy largo que no cabe en dos líneas de la tarjeta de la cuadrícula","content":"Corta.","category":"General"},
    {"id":5,"title":"","content":"Sin título","category":"Proyecto urgente"}
]})";

// An edit that ends without saving, for a page that needs an edit action which this test never
// triggers.
QCoro::Task<bool> notSaved()
{
    co_return false;
}

} // namespace

/// Renders the notes grid, the editor sheet and a note's page under a display server, in both themes.
class NotesScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void themes_data();
    // Qt Test pairs data with a test by name, so each test needs its own slot even though the rows
    // are the same two themes.
    void grid_data() { themes_data(); }
    void grid();
    void empty_data() { themes_data(); }
    void empty();
    void editor_data() { themes_data(); }
    void editor();
    void detail_data() { themes_data(); }
    void detail();
    void offlineCreationShowsAtOnce();

private:
    SessionData session() const;
    NotesTab *openTab();
    bool show(const QUrl &page, QObject *model);
    // Searches the window anew at each call and gives null while the item does not exist. QML
    // creates and destroys items as sheets open and close, so waits test for null first and
    // results are best not kept.
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    bool shoot(const QString &name, bool dark);

    // The tab gets this as a bare pointer, so the link has to outlive it.
    std::unique_ptr<SectionLink> m_link;
};

void NotesScreenshotTest::initTestCase()
{
    startCase();
}

void NotesScreenshotTest::init()
{
    startTest();
    // Grants both rights, so the tab may offer creating as well as editing.
    m_link = std::make_unique<SectionLink>(
        SectionLink::Arguments{{QStringLiteral("canCreate"), true}, {QStringLiteral("canUpdate"), true}},
        std::nullopt, nullptr);
    // Set for every test because the editor asks for the members when it opens, to fill its
    // picker.
    m_fake.on("GET", "/staff/members?for=notes",
              FakeResponse::json(Json::parse(
                  R"({"items":[{"id":2,"name":"Luis Romero"},{"id":3,"name":"Carmen Ortega"}]})")));
}

void NotesScreenshotTest::cleanup()
{
    // The app goes first: its pages may still hold the pointer to the link, which is freed
    // afterwards.
    endTest();
    m_link.reset();
}

void NotesScreenshotTest::cleanupTestCase()
{
    endCase();
}

void NotesScreenshotTest::themes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

SessionData NotesScreenshotTest::session() const
{
    // Must give the same session each time: grid() queues a note under one and the tab opens with
    // another, and the note is found only if they match.
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

NotesTab *NotesScreenshotTest::openTab()
{
    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("notes");
    section.screen = QStringLiteral("NotesTab");
    section.link = m_link.get();
    auto *tab = new NotesTab(m_app->context, section);
    // The navigator receives the same model that show() later binds to the window, so clicks in
    // the window act on this page.
    m_app->navigator->replaceAll({NotesTab::pageSource(), tab});
    return tab;
}

bool NotesScreenshotTest::show(const QUrl &page, QObject *model)
{
    // The keys repeat the names of the required properties in hosts.
    m_window = createPageWindow(m_engine, hosts, page, model,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())},
                                 {QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())}});
    return m_window != nullptr;
}

bool NotesScreenshotTest::shoot(const QString &name, bool dark)
{
    // Leaves 400 ms before the grab. The suffix keeps the two theme rows from overwriting each
    // other, as in notes_grid_light and notes_grid_dark.
    return saveScreenshot(grabAfter(m_window.get(), 400ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                          name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
}

void NotesScreenshotTest::grid()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/notes?limit=100", FakeResponse::raw(200, "application/json", notesAnswer));
    // Queued before the tab opens, so the first load already finds it.
    syncWait(MutationOutbox(m_app->storage, m_app->clock)
                 .enqueue(session(),
                          Json{{"title", "Apuntada sin conexión"}, {"content", "Se enviará luego."}},
                          "/staff/notes", "mob-1"));
    NotesTab *tab = openTab();
    QVERIFY(show(NotesTab::pageSource(), tab));
    QTRY_VERIFY(item("notesGrid") && item("notesGrid")->isVisible());
    // Five notes from the CRM and one from the outbox.
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("noteCard")), 6);
    QVERIFY(!item("notesEmpty")->isVisible());
    // The list came from a live answer, so the notice for a cached list must stay hidden even
    // though one note is still queued.
    QVERIFY(!item("notesCachedNotice")->isVisible());
    QVERIFY(item("newNoteButton")->isVisible());
    // A phone-wide grid has two columns of equal cards.
    QQuickItem *card = item("noteCard");
    QVERIFY(card->width() <= 250);
    QCOMPARE(card->height(), 220.0);
    QVERIFY(shoot(QStringLiteral("notes_grid"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    UI_VERIFY(clickListed(m_window.get(), QStringLiteral("noteTapArea")));
    // Checks the navigator's model only; the window still shows the grid, because it was built for
    // that page.
    QTRY_VERIFY(qobject_cast<NoteDetailScreen *>(m_app->navigator->topModel()));
}

void NotesScreenshotTest::empty()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/notes?limit=100", FakeResponse::json({{"items", Json::array()}}));
    NotesTab *tab = openTab();
    QVERIFY(show(NotesTab::pageSource(), tab));
    QTRY_VERIFY(item("notesEmpty") && item("notesEmpty")->isVisible());
    // An empty list must still offer a way to write the first note.
    QVERIFY(item("newNoteButton")->isVisible());
    QCOMPARE(countItems(m_window->contentItem(), QStringLiteral("noteCard")), 0);
    QVERIFY(shoot(QStringLiteral("notes_empty"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

void NotesScreenshotTest::editor()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/notes?limit=100", FakeResponse::raw(200, "application/json", notesAnswer));
    NotesTab *tab = openTab();
    QVERIFY(show(NotesTab::pageSource(), tab));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("noteCard")), 5);

    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("newNoteButton")));
    QTRY_VERIFY(item("writingBox") && item("writingBox")->isVisible());
    // Read only after the box is visible, when the sheet is certain to be on top of the stack.
    auto *sheet = qobject_cast<NoteEditorSheet *>(m_app->sheets->topModel());
    QVERIFY(sheet);
    // Lets the sheet finish the work it starts on opening before the save button is pressed.
    QTRY_VERIFY(!sheet->tasks()->busy());
    QVERIFY(item("saveNoteButton")->isVisible());
    const qreal box = item("writingBox")->height();
    // The writing box has to fill the sheet usefully without pushing the save button out: between
    // 280 and 520 high.
    QVERIFY(box >= 280 && box <= 520);
    // Nothing has been typed, so saving must show the error and keep the sheet open. The click
    // goes to the inner button, as the named item is its container.
    UI_VERIFY(clickItem(m_window.get(), findItem(item("saveNoteButton"), QStringLiteral("submitButton"))));
    QTRY_VERIFY(item("editorError") && item("editorError")->isVisible());
    QVERIFY(shoot(QStringLiteral("notes_editor_new"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    m_app->sheets->dismiss();
    // Waits until the old sheet's items are gone; otherwise the next search for writingBox could
    // find the closing sheet.
    QTRY_VERIFY(!item("writingBox"));

    // Rows count from 0, so row 2 is the third note, the one shared with Luis Romero. The task
    // stays pending for as long as the sheet is open.
    auto editing = tab->edit(tab->notes()->rowAt(2).note);
    QTRY_VERIFY(item("writingBox") && item("writingBox")->isVisible());
    // The picker may fill in after the sheet appears, so its text is waited for, while the title
    // is compared directly.
    QTRY_COMPARE(
        findItem(item("editorPicker"), QStringLiteral("pickerSubtitle"))->property("text").toString(),
        QStringLiteral("Luis Romero"));
    QCOMPARE(item("titleField")->property("text").toString(), QStringLiteral("Horario de verano"));
    QVERIFY(shoot(QStringLiteral("notes_editor_edit"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    m_app->sheets->dismiss();
    // Awaited only after the dismissal, which is what ends the edit. Closing without saving gives
    // false.
    QVERIFY(!syncWait(std::move(editing)));
}

void NotesScreenshotTest::detail()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    // The names test the joined text: the spaces around the first are trimmed and the blank second
    // one is skipped, leaving "Luis Romero, Carmen Ortega" without a stray comma.
    Note shared = Note::fromJson(Json::parse(R"({"id": 3, "title": "Horario de verano", "category": "General",
        "content": "Del 1 de julio al 31 de agosto abrimos de 8:00 a 15:00.\nLos viernes, hasta las 14:00.",
        "assignees": [{"id": 2, "name": " Luis Romero "}, {"id": 3, "name": "  "}, {"id": 4, "name": "Carmen Ortega"}]})"));
    auto *page = new NoteDetailScreen(m_app->context, shared, true, [] { return notSaved(); });
    m_app->navigator->replaceAll({NoteDetailScreen::pageSource(), page});
    QVERIFY(show(NoteDetailScreen::pageSource(), page));
    QTRY_VERIFY(item("sharedCard") && item("sharedCard")->isVisible());
    QCOMPARE(item("sharedNames")->property("text").toString(), QStringLiteral("Luis Romero, Carmen Ortega"));
    QVERIFY(item("editNoteButton")->isVisible());
    QVERIFY(!item("localStateCard")->isVisible());
    QVERIFY(shoot(QStringLiteral("notes_detail"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // An entry queued an hour before the fixed clock, refused with an error and marked for review.
    LocalMutationState held{m_app->clock->now().addSecs(-3600), QStringLiteral("Datos no válidos"), true};
    m_window.reset(); // its page reads the model the next page replaces
    // Created without the right to edit and with an empty edit action, so the edit button must be
    // hidden.
    auto *pending = new NoteDetailScreen(
        m_app->context, Note::pending("Apuntada sin conexión", "Se enviará luego.", "General", held), false,
        {});
    m_app->navigator->replaceAll({NoteDetailScreen::pageSource(), pending});
    QVERIFY(show(NoteDetailScreen::pageSource(), pending));
    QTRY_VERIFY(item("localStateCard") && item("localStateCard")->isVisible());
    // The category is "General", but the review state takes its place in the pill.
    QCOMPARE(item("detailPill")->property("label").toString(), QStringLiteral("Revisión necesaria"));
    QVERIFY(!item("editNoteButton")->isVisible());
    QVERIFY(!item("sharedCard")->isVisible());
    QVERIFY(shoot(QStringLiteral("notes_detail_pending"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

void NotesScreenshotTest::offlineCreationShowsAtOnce()
{
    m_fake.on("GET", "/staff/notes?limit=100", FakeResponse::raw(200, "application/json", notesAnswer));
    // The server hangs up on the creation, which makes the repository queue the note instead of
    // failing.
    m_fake.on("POST", "/staff/notes", FakeResponse::close());
    NotesTab *tab = openTab();
    QVERIFY(show(NotesTab::pageSource(), tab));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("noteCard")), 5);
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("newNoteButton")));
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    UI_VERIFY(waitNamed(m_window.get(), QStringLiteral("titleField")));
    UI_VERIFY(clickAndType(m_window.get(), findInput(m_window->contentItem(), QStringLiteral("titleField")),
                           QStringLiteral("Sin red")));
    UI_VERIFY(clickAndType(m_window.get(), findInput(m_window->contentItem(), QStringLiteral("contentField")),
                           QStringLiteral("Apuntado")));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("saveNoteButton")));
    // The sheet closes although nothing reached the server: a queued note counts as saved.
    QTRY_COMPARE(m_app->sheets->depth(), 0);

    // In the first frames without the sheet, the queued note is the grid's first card.
    UI_VERIFY(waitFrames(m_window.get(), 2));
    // Compared at once and not retried, so a grid that catches up only later fails here. Five
    // cards plus the queued one make 6.
    QCOMPARE(countItems(m_window->contentItem(), QStringLiteral("noteCard")), 6);
    QList<QQuickItem *> cards;
    // A std::function because the lambda calls itself. It walks the visual children and keeps only
    // visible cards.
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *at) {
        if (at->objectName() == QLatin1String("noteCard") && at->isVisible())
            cards.append(at);
        for (QQuickItem *child : at->childItems())
            collect(child);
    };
    collect(m_window->contentItem());
    // The order of child items says nothing about their place on screen, so the first card is
    // found by scene position: smallest y, then smallest x for cards in the same row.
    const auto first = std::min_element(cards.begin(), cards.end(), [](QQuickItem *a, QQuickItem *b) {
        const QPointF p = a->mapToScene(QPointF());
        const QPointF q = b->mapToScene(QPointF());
        return std::pair(p.y(), p.x()) < std::pair(q.y(), q.x());
    });
    QVERIFY(first != cards.end());
    QCOMPARE(findItem(*first, QStringLiteral("noteTitle"))->property("text").toString(), QStringLiteral("Sin red"));
    // No error is recorded yet, so the pill says the note is waiting to be sent and not that it
    // needs review.
    QCOMPARE(findItem(*first, QStringLiteral("notePill"))->property("label").toString(),
             QStringLiteral("Pendiente de envío"));
}

// Creates a full GUI application, which the windows and the input events need.
QTEST_MAIN(NotesScreenshotTest)
#include "notes_screenshot_test.moc"
