/*
 * Drives the portal's ticket and chat pages as real QML windows fed by canned JSON from a fake
 * server. Each data row of scenes() names a scene and a theme: the row picks the server's answer,
 * the screen model to build and the items that must show, and its name becomes the picture's file
 * name. The answer is registered before the model is created, show() then puts the model in the
 * navigator and in a window, and the checks wait for loading to end before they look at items. The
 * window, engine, fake server and app context come from the base class, whose start and end steps
 * are called from the Qt Test slots. staffLinkOpens() takes no picture and follows a link in a
 * ticket message to the URL launcher instead.
 */
#include "core/network/crm_api.h"
#include "core/presentation/actionable_text.h"
#include "core/presentation/app_appearance.h"
#include "features/portal/portal_chat_screen.h"
#include "features/portal/portal_ticket_compose_screen.h"
#include "features/portal/portal_ticket_detail_screen.h"
#include "features/portal/portal_tickets_screen.h"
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

// Plugins linked statically have to be imported by name, otherwise the QML engine cannot find the
// modules the pages import.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_PortalPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// QML placed in the test window beside the page. The messenger property is required, so the window
// cannot be created unless show() passes a value for it.
const char hosts[] = R"(
    required property AppMessenger messenger
    AppSnackBarHost { messenger: window.messenger }
)";

// Three shapes of a list entry: a title long enough to strain the layout, a short one, and one
// with neither title nor priority. The list scene expects a card for each of them.
const char ticketsAnswer[] = R"({"data":{"items":[
    {"id":3,"title":"No puedo descargar la factura de marzo desde el área de clientes del portal","status":"answered_staff","priority":"high"},
    {"id":2,"title":"Cambio de la dirección de envío","status":"open","priority":"low"},
    {"id":1,"status":"closed"}]}})";

// %1 is the status and %2 the web address, both filled in by ticketDetailWith(). The messages
// differ on purpose: is_staff_reply comes as a boolean or as 0, and the text under message_text or
// message, yet all three must become cards.
const char ticketDetail[] =
    R"({"data":{"title":"No puedo descargar la factura de marzo","status":"%1","priority":"urgent",
    "messages":[
      {"is_staff_reply":false,"message_text":"Al pulsar en descargar sale un error."},
      {"is_staff_reply":true,"message_text":"Prueba desde %2 o escríbenos a facturas@demo.vantelia.test."},
      {"is_staff_reply":0,"message":"Gracias, ya funciona."}]}})";

// From a full topic down to one with nothing but an id, which still has to produce a card.
const char topicsAnswer[] = R"({"data":{"items":[
    {"id":1,"title":"Instalación de la nueva tienda","last_message_preview":"El lunes a las 9:00 pasa el técnico para dejar montados los equipos de la caja y el almacén.","channel_name":"obras"},
    {"id":2,"title":"Facturación","channel_name":"facturacion"},
    {"id":3}]}})";

// The last message has no actor, and the topic scene counts it as a card like the other two.
const char topicDetail[] = R"({"data":{"messages":[
    {"actor":{"type":"client","name":"Marta Gil"},"body_text":"¿Cuándo podéis venir a instalar los equipos?"},
    {"actor":{"type":"staff","name":"Luis Romero"},"body_text":"El lunes a las 9:00 pasa el técnico."},
    {"body_text":"Aviso automático: la visita ha quedado programada."}]}})";

/// The detail of ticket 3 with `status`. The address is put in here: moc misreads "//" in a raw string.
QByteArray ticketDetailWith(const char *status)
{
    // The two-argument arg() replaces both markers in a single pass, so nothing inside an inserted
    // value is taken for a marker. With "closed" the status reads "closed" and %2 becomes the
    // address joined from its two halves.
    return QString::fromUtf8(ticketDetail)
        .arg(QString::fromLatin1(status), QStringLiteral("https:") + QStringLiteral("//demo.vantelia.test/facturas"))
        .toUtf8();
}

} // namespace

/// Renders the portal's tickets and chat under a display server, in both themes, and keeps the
/// pictures for a person to look at.
class PortalConversationsScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void scenes_data();
    void scenes();
    void staffLinkOpens();

private:
    SessionData session() const;
    // Shows `page` with `model` in a new window and returns false if none could be created. The
    // model passes to the navigator, so the scenes create it with new and do not delete it.
    bool show(const QUrl &page, QObject *model);
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    // False for an item that does not exist as well as for one that is hidden, including one
    // hidden through its parent. A check for "not visible" therefore also passes when the page
    // never created the item.
    bool visible(const char *name) const
    {
        QQuickItem *found = item(QLatin1String(name));
        return found && found->isVisible();
    }
    // Saves the window under `name` plus the theme, for example "portal_chat_empty_dark", so the
    // two rows of a scene do not overwrite each other.
    bool shoot(const QString &name, bool dark)
    {
        return saveScreenshot(grabAfter(m_window.get(), 300ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                              name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
    }

};

void PortalConversationsScreenshotTest::initTestCase()
{
    startCase();
}

// Qt Test calls init() and cleanup() around every data row, so each scene and theme starts from a
// fresh startTest().
void PortalConversationsScreenshotTest::init()
{
    startTest();
}

void PortalConversationsScreenshotTest::cleanup()
{
    endTest();
}

void PortalConversationsScreenshotTest::cleanupTestCase()
{
    endCase();
}

SessionData PortalConversationsScreenshotTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("cliente@demo.vantelia.test");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("portal");
    return s;
}

bool PortalConversationsScreenshotTest::show(const QUrl &page, QObject *model)
{
    m_app->navigator->replaceAll({page, model});
    // The messenger handed in is the app context's own, so a snack bar raised through m_app
    // appears in this window.
    m_window = createPageWindow(m_engine, hosts, page, model,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    return m_window != nullptr;
}

void PortalConversationsScreenshotTest::scenes_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("dark");
    // Ten scenes in two themes give twenty rows. The scene text also selects the branch in
    // scenes() and the file name, so a new name needs a matching branch there.
    for (const char *scene :
         {"tickets_list", "tickets_empty", "tickets_failed", "ticket_compose", "ticket_open", "ticket_closed",
          "chat_topics", "chat_empty", "chat_topic", "chat_topic_empty"}) {
        QTest::addRow("%s light", scene) << QString::fromLatin1(scene) << false;
        QTest::addRow("%s dark", scene) << QString::fromLatin1(scene) << true;
    }
}

// The order of the branches matters. "ticket_compose" also starts with "ticket_", so it is tested
// before that prefix, while "tickets_list" does not match it because of the "s". The two
// single-topic scenes are compared in full, since "chat_topics" begins with "chat_topic". Whatever
// is left reaches the topic list.
void PortalConversationsScreenshotTest::scenes()
{
    QFETCH(QString, scene);
    QFETCH(bool, dark);
    // Set before the page exists, so the page is built in the theme it is photographed in.
    m_system.setDark(dark);
    const auto raw = [](const QByteArray &body) { return FakeResponse::raw(200, "application/json", body); };

    if (scene.startsWith(QLatin1String("tickets_"))) {
        if (scene == QLatin1String("tickets_list"))
            m_fake.on("GET", "/portal/tickets", raw(ticketsAnswer));
        else if (scene == QLatin1String("tickets_empty"))
            m_fake.on("GET", "/portal/tickets", raw(R"({"data":{"items":[]}})"));
        else
            m_fake.on(
                "GET", "/portal/tickets",
                FakeResponse::json({{"message", "El portal no está disponible en este momento."}}, 422));
        auto *list = new PortalTicketsScreen(m_app->context, session());
        QVERIFY(show(PortalTicketsScreen::pageSource(), list));
        QTRY_VERIFY(!list->loading());
        // A new ticket can be started in all three states, even when the list could not be loaded.
        QVERIFY(visible("newTicketButton"));
        if (scene == QLatin1String("tickets_list")) {
            // Waits again after loading has ended, because the view may create its cards a little
            // later than the model is filled.
            QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("ticketCard")), 3);
            QVERIFY(visible("ticketsHeader"));
        } else {
            QVERIFY(!visible("ticketsList"));
            QVERIFY(visible(scene == QLatin1String("tickets_empty") ? "ticketsEmpty" : "ticketsFailure"));
        }
    } else if (scene == QLatin1String("ticket_compose")) {
        auto *compose = new PortalTicketComposeScreen(m_app->context, session());
        QVERIFY(show(PortalTicketComposeScreen::pageSource(), compose));
        compose->subject()->setText(QStringLiteral("Factura de marzo"));
        compose->message()->setText(QStringLiteral("Al pulsar en descargar sale un error."));
        QTRY_VERIFY(visible("createButton"));
        // "Factura de marzo" has 16 characters, hence 16/180. The counter is searched for inside
        // subjectField so that one elsewhere in the window cannot match.
        QCOMPARE(findItem(item("subjectField"), QStringLiteral("counter"))->property("text").toString(),
                 QStringLiteral("16/180"));
        // "Indica asunto y mensaje." and the like keep clear of "Crear ticket".
        m_app->raiseSnackBar(QStringLiteral("Indica asunto y mensaje."));
        UI_VERIFY(snackBarClearOfButtons(m_window.get()));
        // The picture and the closing check come later and are meant for the form without this
        // message.
        m_app->messenger->clearSnackBars();
    } else if (scene.startsWith(QLatin1String("ticket_"))) {
        // One flag sets both the status served and the expectation: "closed" must hide the reply
        // bar, "answered_staff" must show it.
        const bool closed = scene == QLatin1String("ticket_closed");
        m_fake.on("GET", "/portal/tickets/3",
                  raw(ticketDetailWith(closed ? "closed" : "answered_staff")));
        // Only the id is filled in. It leads to /portal/tickets/3, and the messages come from that
        // answer.
        PortalTicket listed;
        listed.id = 3;
        auto *detail = new PortalTicketDetailScreen(m_app->context, session(), listed);
        QVERIFY(show(PortalTicketDetailScreen::pageSource(), detail));
        QTRY_VERIFY(!detail->loading());
        QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("messageCard")), 3);
        QCOMPARE(visible("replyBar"), !closed);
        QVERIFY(visible("ticketHeader"));
    } else if (scene == QLatin1String("chat_topic") || scene == QLatin1String("chat_topic_empty")) {
        const bool empty = scene == QLatin1String("chat_topic_empty");
        m_fake.on("GET", "/portal/chat/topics/1", raw(empty ? R"({"data":{"messages":[]}})" : topicDetail));
        auto *topic = new PortalChatTopicScreen(m_app->context, session(),
                                                Json{{"id", 1}, {"title", "Instalación de la nueva tienda"}});
        QVERIFY(show(PortalChatTopicScreen::pageSource(), topic));
        QTRY_VERIFY(!topic->loading());
        QVERIFY(visible("writingBar"));
        QVERIFY(visible("topicHeader"));
        // The empty notice must match the scene both ways: shown without messages and absent with
        // them. The writing bar is expected in either case.
        QCOMPARE(visible("topicEmpty"), empty);
        if (!empty)
            QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("messageCard")), 3);
    } else {
        const bool empty = scene == QLatin1String("chat_empty");
        m_fake.on("GET", "/portal/chat/topics", raw(empty ? R"({"data":{"items":[]}})" : topicsAnswer));
        auto *topics = new PortalChatScreen(m_app->context, session());
        QVERIFY(show(PortalChatScreen::pageSource(), topics));
        QTRY_VERIFY(!topics->loading());
        QCOMPARE(visible("chatState"), empty);
        if (!empty)
            QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("topicCard")), 3);
    }
    QVERIFY(shoot(QStringLiteral("portal_") + scene, dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

// Checks that activating a link in a message hands the right URL to the launcher. A recording
// launcher takes the place of the real one, so no browser or mail program starts.
void PortalConversationsScreenshotTest::staffLinkOpens()
{
    auto launcher = std::make_shared<RecordingUrlLauncher>();
    ActionableTextModel::setUrlLauncher(launcher);
    m_fake.on(
        "GET", "/portal/tickets/3",
        FakeResponse::raw(200, "application/json", ticketDetailWith("open")));
    PortalTicket listed;
    listed.id = 3;
    auto *detail = new PortalTicketDetailScreen(m_app->context, session(), listed);
    QVERIFY(show(PortalTicketDetailScreen::pageSource(), detail));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("messageText")), 3);

    // The staff's bubble, the second one: its first link is the web address.
    QList<QQuickItem *> texts;
    // Walks the item tree depth first. It is a std::function because the lambda has to call itself
    // by name.
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *at) {
        if (at->objectName() == QLatin1String("messageText"))
            texts << at;
        for (QQuickItem *child : at->childItems())
            collect(child);
    };
    collect(m_window->contentItem());
    QCOMPARE(texts.size(), 3);
    QQuickItem *staff = nullptr;
    for (QQuickItem *text : texts) {
        // The bubble is chosen by its content, so the result does not depend on the order in which
        // the tree lists the messages.
        if (text->property("text").toString().contains(QLatin1String("https://")))
            staff = text;
    }
    QVERIFY(staff);
    QQuickItem *label = findItem(staff, QStringLiteral("textPiece"));
    QVERIFY(label);
    // The signal's argument is the link's position in the text, as a string. invokeMethod()
    // returns false if the label has no such signal, which fails the test.
    QVERIFY(QMetaObject::invokeMethod(label, "linkActivated", Q_ARG(QString, QStringLiteral("1"))));
    QVERIFY(QMetaObject::invokeMethod(label, "linkActivated", Q_ARG(QString, QStringLiteral("0"))));
    ActionableTextModel::setUrlLauncher(nullptr);
    // Link 1, the mail address, was activated before link 0, so the mailto URL comes first. The
    // plain address in the message has gained its mailto: scheme.
    QCOMPARE(launcher->opened, (QList<QUrl>{QUrl(QStringLiteral("mailto:facturas@demo.vantelia.test")),
                                            QUrl(QStringLiteral("https://demo.vantelia.test/facturas"))}));
}

// Real windows are shown, so this needs the main function that creates a GUI application.
QTEST_MAIN(PortalConversationsScreenshotTest)
#include "portal_conversations_screenshot_test.moc"
