/*
 * Renders the chat's pages in a real window, saves pictures of them and checks on the way that the
 * items the models call for are there. The models are opened through the test navigator, but the
 * window does not follow it: show() builds a new one for a given page and model. A step therefore
 * goes model first, then window, then a wait for the loaded items, then the picture. The engine,
 * the fake CRM, the app context and the window belong to the base class, whose start and end calls
 * frame the run and each test.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "features/chat/chat_reference_screen.h"
#include "features/chat/chat_tab.h"
#include "features/chat/topic_screen.h"
#include "features/chat/topics_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"
#include "tests/support/message_clearance.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML modules must be imported by name, or the engine would not find their types
// when a page is loaded.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_ChatPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// QML placed inside the window that createPageWindow() builds, whose id it expects to be "window".
// Both properties are required, so show() has to pass them when the window is created.
const char hosts[] = R"(
    required property SheetHost sheets
    required property AppMessenger messenger
    Material.foreground: AppAppearance.theme.onSurface
    Material.background: AppAppearance.theme.surface
    AppSnackBarHost { messenger: window.messenger }
    AppSheetHost { host: window.sheets }
)";

// Two of the four channels have unread messages, so two counts are expected to be visible. None
// carries permissions, which is why the topics opened from here offer no new topic.
const char channelsAnswer[] = R"({"channels":[
    {"id":1,"name":"Equipo de oficina","slug":"equipo","channel_kind":"team","unread_count":0},
    {"id":2,"name":"Clientes VIP","slug":"","channel_kind":"client","unread_count":3},
    {"id":3,"name":"Asistente Talvora","slug":"asistente","channel_kind":"ai","unread_count":0},
    {"id":4,"name":"Operaciones de campo","slug":"operaciones","channel_kind":"ops","unread_count":12}]})";

const char topicsAnswer[] = R"({"topics":[
    {"id":8,"title":"#obra Reforma del local de Soria","status":"open","unread_count":2},
    {"id":9,"title":"Entrega de material en Getafe","status":"resolved","unread_count":0},
    {"id":10,"title":"Revisión de la propuesta de mantenimiento anual","status":"open","unread_count":0}]})";

// The %1 is filled in with true or false before use, so the text is not valid JSON until then. Two
// messages are by user 1, the session's own, and two by user 2. Of the four mentions the user gets
// no chip, which leaves three.
const char conversationAnswer[] = R"({"topic":{"id":8,"title":"Reforma","permissions":{"can_post":%1}},
  "messages":[
    {"body_text":"Buenos días, ¿tenemos ya el presupuesto de la reforma?","actor":{"id":2,"name":"Luis Romero"}},
    {"body_text":"Sí, lo he dejado en la ficha. Te paso también la tarea de la visita.","actor":{"id":1,"name":"Ana Martín"},
     "mentions":[{"entity_type":"budget","entity_id":7},{"entity_type":"task","entity_id":3,"label":"Visita a Soria"},
                 {"entity_type":"user","entity_id":2,"label":"Luis"}]},
    {"body_text":"Perfecto. Lo apunto en la agenda del jueves.","actor":{"id":2,"name":"Luis Romero"},
     "mentions":[{"entity_type":"calendar_event","entity_id":4}]},
    {"body_text":"<b>Gracias</b>","actor":{"id":1,"name":"Ana Martín"}}]})";

// Searches the item itself and then its visual children, depth first, and gives the first match or
// null. The chips share one object name, so only the label tells them apart. The item passed in
// must not be null.
QQuickItem *chipLabelled(QQuickItem *item, const QString &label)
{
    if (item->objectName() == QLatin1String("referenceChip") && item->property("text").toString() == label)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = chipLabelled(child, label))
            return found;
    }
    return nullptr;
}

} // namespace

/// Renders the chat's pages under a display server, in both themes.
class ChatScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void pages_data();
    void pages();
    void emptyAndFailed();

private:
    SessionData session() const;
    bool show(const QUrl &page, QObject *model);
    // Searches the present window anew on each call, so a polled check finds items that appear
    // only after loading. Those checks test the result for null before they ask for visibility.
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    bool shoot(const QString &name, bool dark, std::chrono::milliseconds settle = 400ms);

    std::unique_ptr<SectionLink> m_link;
};

void ChatScreenshotTest::initTestCase()
{
    startCase();
}

void ChatScreenshotTest::init()
{
    startTest();
    // The shell allows posting in each test; where the composer has to be missing, the CRM's
    // answer takes the right away.
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canPost"), true}}, std::nullopt,
                                           nullptr);
}

void ChatScreenshotTest::cleanup()
{
    // The base class ends the test before the link goes, because the tab was given a raw pointer
    // to it.
    endTest();
    m_link.reset();
}

void ChatScreenshotTest::cleanupTestCase()
{
    endCase();
}

SessionData ChatScreenshotTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    // Matches Ana's id in the conversation, which makes her two messages the own bubbles.
    s.userId = 1;
    return s;
}

bool ChatScreenshotTest::show(const QUrl &page, QObject *model)
{
    // The old window goes before the new one is built, so two pages never share the screen's
    // hosts. The model is not touched by this and has to outlive the window that shows it.
    m_window.reset();
    m_window = createPageWindow(m_engine, hosts, page, model,
                                {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    // Reports failure as false, since QVERIFY can only leave a function that returns nothing; the
    // caller does the check.
    return m_window != nullptr;
}

// Waits for the settle time before the grab and names the picture after page and theme: "channels"
// in the dark run becomes chat_channels_dark.
bool ChatScreenshotTest::shoot(const QString &name, bool dark, std::chrono::milliseconds settle)
{
    return saveScreenshot(grabAfter(m_window.get(), settle), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                          QStringLiteral("chat_") + name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
}

// Each row runs pages() from the start with its own init() and cleanup(), so nothing opened in the
// light run is left for the dark one.
void ChatScreenshotTest::pages_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void ChatScreenshotTest::pages()
{
    QFETCH(bool, dark);
    // Set before the first window is built, so that each page is created in the theme under test.
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/talvora/bootstrap", FakeResponse::raw(200, "application/json", channelsAnswer));
    m_fake.on("GET", "/staff/talvora/channels/4/topics", FakeResponse::raw(200, "application/json", topicsAnswer));
    m_fake.on("GET", "/staff/talvora/topics/8",
              FakeResponse::raw(200, "application/json", QByteArray(conversationAnswer).replace("%1", "true")));
    m_fake.on("GET", "/staff/talvora/references/budget/7",
              FakeResponse::json(Json::parse(R"({"data":{"title":"Presupuesto 2026-014 · Reforma del local",
                  "description":"Demolición de tabiques, nueva instalación eléctrica y pintura.\nPlazo: seis semanas."}})")));

    // The channels.
    SectionContext section;
    section.session = session();
    section.link = m_link.get();
    auto *tab = new ChatTab(m_app->context, section);
    m_app->navigator->replaceAll({ChatTab::pageSource(), tab});
    QVERIFY(show(ChatTab::pageSource(), tab));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("channelCard")), 4);
    // Channels 2 and 4, with 3 and 12 unread; the other two have zero and show no count.
    QCOMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("entryCount")), 2);
    QVERIFY(shoot(QStringLiteral("channels"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // The topics of "operaciones", with "Nuevo tema".
    tab->openAt(3);
    // Row 3, counted from zero, is the channel with id 4, the one whose topics are answered above.
    // The window still shows the channels until show() is called for this page.
    auto *topics = qobject_cast<TopicsScreen *>(m_app->navigator->topModel());
    QVERIFY(topics);
    QVERIFY(show(TopicsScreen::pageSource(), topics));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("topicCard")), 3);
    QVERIFY(!item("createTopicButton")->isVisible()); // the channel gives no permission
    QVERIFY(shoot(QStringLiteral("topics"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // A conversation with own and others' bubbles and reference chips.
    topics->openAt(0);
    auto *topic = qobject_cast<TopicScreen *>(m_app->navigator->topModel());
    QVERIFY(topic);
    // The draft is set before the page exists, so the check below proves that the composer takes
    // its text from the model when it is created.
    topic->setDraft(QStringLiteral("Nos vemos allí a las 9"));
    QVERIFY(show(TopicScreen::pageSource(), topic));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("messageBubble")), 4);
    QTRY_VERIFY(item("composer") && item("composer")->isVisible());
    QVERIFY(!item("noPermission")->isVisible());
    QCOMPARE(countItems(m_window->contentItem(), QStringLiteral("referenceChip")), 3);
    // Only the bubbles of others show an author: two of the four.
    QCOMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("bubbleAuthor")), 2);
    QCOMPARE(findItem(item("composer"), QStringLiteral("composerInput"))->property("text").toString(),
             QStringLiteral("Nos vemos allí a las 9"));
    QVERIFY(shoot(QStringLiteral("conversation"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // A pressed chip opens the reference.
    QQuickItem *chip = chipLabelled(m_window->contentItem(), QStringLiteral("Presupuesto"));
    UI_VERIFY(clickItem(m_window.get(), chip));
    QTRY_VERIFY(qobject_cast<ChatReferenceScreen *>(m_app->navigator->topModel()));
    auto *reference = qobject_cast<ChatReferenceScreen *>(m_app->navigator->topModel());
    QCOMPARE(reference->title(), QStringLiteral("Presupuesto"));
    QVERIFY(show(ChatReferenceScreen::pageSource(), reference));
    // The divider shows because this record has a description; without a body there would be none.
    QTRY_VERIFY(item("referenceCard") && item("referenceDivider")->isVisible());
    QVERIFY(shoot(QStringLiteral("reference"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // The same conversation without post permission.
    m_fake.on("GET", "/staff/talvora/topics/8",
              FakeResponse::raw(200, "application/json", QByteArray(conversationAnswer).replace("%1", "false")));
    ChatTopic listed;
    listed.id = 8;
    listed.title = QStringLiteral("#obra Reforma del local de Soria");
    // The shell's right stays true, so the missing composer is due to the loaded conversation
    // alone.
    auto *closed = new TopicScreen(m_app->context, session(), listed, true);
    m_window.reset(); // the page goes before its model
    m_app->navigator->replaceAll({TopicScreen::pageSource(), closed});
    QVERIFY(show(TopicScreen::pageSource(), closed));
    QTRY_VERIFY(item("noPermission") && item("noPermission")->isVisible());
    QVERIFY(!item("composer")->isVisible());
    QVERIFY(shoot(QStringLiteral("no_permission"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // The topic sheet over a channel that allows new topics.
    m_fake.on("GET", "/staff/talvora/channels/5/topics", FakeResponse::json(Json::parse(R"({"topics":[]})")));
    ChatChannel channel;
    channel.id = 5;
    channel.name = QStringLiteral("Obras");
    channel.slug = QStringLiteral("obras");
    // The channel's right and the true passed to the screen are both needed for the button to
    // show.
    channel.canCreateTopic = true;
    auto *open = new TopicsScreen(m_app->context, session(), channel, true);
    m_window.reset();
    m_app->navigator->replaceAll({TopicsScreen::pageSource(), open});
    QVERIFY(show(TopicsScreen::pageSource(), open));
    QTRY_VERIFY(item("topicsEmpty") && item("topicsEmpty")->isVisible());
    QVERIFY(item("createTopicButton")->isVisible());
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("createTopicButton")));
    // The sheet opens in answer to the click, so its button has to be waited for before the
    // picture is taken.
    UI_VERIFY(waitNamed(m_window.get(), QStringLiteral("createTopicSave")));
    QVERIFY(shoot(QStringLiteral("topic_sheet"), dark, 600ms));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Saving with the subject still empty must bring up the field's error. No answer is registered
    // for creating a topic, since no request should go out.
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("createTopicSave")));
    QTRY_VERIFY(item("subjectField") && findItem(item("subjectField"), QStringLiteral("supportText"))->isVisible());
    QCOMPARE(findItem(item("subjectField"), QStringLiteral("supportText"))->property("text").toString(),
             QStringLiteral("Indica un asunto para abrir el chat."));
    // Closes the sheet that the refused save left open, so that it does not stay up into
    // cleanup().
    m_app->sheets->closeAll();
}

void ChatScreenshotTest::emptyAndFailed()
{
    m_fake.on("GET", "/staff/talvora/bootstrap", FakeResponse::json({{"message", "Error interno"}}, 500));
    SectionContext section;
    section.session = session();
    section.link = m_link.get();
    auto *tab = new ChatTab(m_app->context, section);
    m_app->navigator->replaceAll({ChatTab::pageSource(), tab});
    QVERIFY(show(ChatTab::pageSource(), tab));
    QTRY_VERIFY(item("errorView") && item("errorView")->isVisible());
    // The message item exists but stays hidden, because a failed load of the channels gives no
    // text even when the answer carries one.
    QVERIFY(!item("errorMessage")->isVisible());

    // The new answer has to be in place before the click, which starts the next load.
    m_fake.on("GET", "/staff/talvora/bootstrap", FakeResponse::json(Json::parse(R"({"channels":[]})")));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("retryButton")));
    QTRY_VERIFY(item("channelsEmpty") && item("channelsEmpty")->isVisible());
    // The header belongs to the page and not to the list, so it stays when there are no channels.
    QVERIFY(item("chatHeader")->isVisible());
    // Saved without shoot(), because this test runs in one theme only and its picture needs no
    // theme in the name.
    QVERIFY(saveScreenshot(grabAfter(m_window.get(), 200ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           QStringLiteral("chat_channels_empty")));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

// Windows need a GUI application, so unlike the model tests this one cannot run with the guiless
// main.
QTEST_MAIN(ChatScreenshotTest)
#include "chat_screenshot_test.moc"
