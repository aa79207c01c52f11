/*
 * Puts the record pages and their sheets into real windows over the fake CRM, checks what is
 * visible and what clicks and keys do, and saves pictures in the light and the dark theme. A test
 * registers its answers, builds a screen model, opens it in the navigator and passes it to show(),
 * which creates m_window around the model's page. From then on item() finds parts of the page by
 * object name and shoot() saves a picture. The window, the application context, the fake CRM and
 * the theme switch are shared through the base class. Answers and theme are set before the model
 * and window exist, and item() may be called only after show() has succeeded.
 */
#include "core/network/crm_api.h"
#include "core/presentation/actionable_text.h"
#include "core/presentation/app_appearance.h"
#include "features/records/contact_create_sheet.h"
#include "features/records/entity_activity.h"
#include "features/records/form_submissions_screen.h"
#include "features/records/read_only_record_detail_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"
#include "tests/support/message_clearance.h"

#include <QQmlEngine>
#include <QScopeGuard>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked in statically. Without these lines nothing would refer to their
// plugins, and the pages' imports could fail at run time.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_RecordsPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Shown whole: inside every flickable around it and inside the window.
bool wholeInView(QQuickItem *item)
{
    // An item that is hidden or in no window has no place on screen to compare with.
    if (!item->isVisible() || !item->window())
        return false;
    // The walk goes up to the root because flickables can be nested: an item may be inside the
    // inner one's view while the outer one has scrolled it away.
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (!parent->inherits("QQuickFlickable"))
            continue;
        // Mapped to the flickable itself and not to its content, so the scroll offset is already
        // taken off. A field 50 high at 700 in the content, scrolled by 680, spans 20 to 70 and is
        // in view if the flickable is at least 70 high.
        const QRectF area = item->mapRectToItem(parent, QRectF(0, 0, item->width(), item->height()));
        if (area.top() < 0 || area.bottom() > parent->height())
            return false;
    }
    // The window is checked as well, since a flickable may itself reach beyond its edge. Only the
    // vertical extent counts, here as above.
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return scene.top() >= 0 && scene.bottom() <= item->window()->height();
}

// QML placed in the window beside the page. The two required properties have to be supplied by
// show(), or the window is not created. With a rise of 0 a sheet is in place at once, so that
// pictures and clicks need not wait for it, and z keeps it above the page.
const char hosts[] = R"(
    required property AppMessenger messenger
    required property SheetHost sheets
    AppSnackBarHost { messenger: window.messenger }
    AppSheetHost { host: window.sheets; riseDuration: 0; z: 5 }
)";

// A client with most of its details filled in, for the profile page; its tasks, notes, tickets and
// budgets come from the two answers that follow.
const char profileAnswer[] = R"({"data":{
    "id": 1, "name": "Talleres Soria", "client_type": "Sociedad limitada", "lifecycle_stage": "Cliente activo",
    "email": "compras@talleres-soria.es", "phone": "975 221 100", "address": "Polígono Las Casas, calle C 12",
    "postal_code": "42005", "city": "Soria", "province": "Soria", "country": "España", "cif": "B42123456",
    "marketing_consent_status": "granted", "created_at": "2026-01-12T10:00:00Z",
    "updated_at": "2026-11-30T16:45:00Z", "lead_source": "Feria de Soria"}})";

// The tasks differ in what they carry beside the title: two have a status, one a priority and one
// a due date, so the card is drawn with each sort.
const char contextAnswer[] = R"({"data":{
    "tasks": [{"id": 1, "title": "Revisar contrato anual", "status": "en_progreso"},
              {"id": 2, "title": "Llamar para renovar", "status": "por_hacer"},
              {"id": 3, "title": "Enviar catálogo", "priority": "alta"},
              {"id": 4, "title": "Visita técnica", "due_at": "2026-12-20T10:00:00"}],
    "notes": [{"id": 1, "title": "Preferencias de entrega", "category": "General"}],
    "tickets": [{"id": 1, "title": "Factura duplicada", "status": "abierto"}]}})";

// Covers uneven data: one status in capitals and two in small letters, totals with and without
// decimals, and an empty currency.
const char budgetsAnswer[] = R"({"data":[
    {"id": 1, "title": "Mantenimiento anual", "status": "ACCEPTED", "total": 1250.5, "currency": "EUR"},
    {"id": 2, "title": "Cambio de compresor", "status": "sent", "total": 480, "currency": ""},
    {"id": 3, "title": "Revisión de seguridad", "status": "cancelled", "total": 90.25, "currency": "EUR"}]})";

// The three messages name their writer in different ways: by staff_name, by author_name, and by
// nothing but the is_staff_reply mark.
const char ticketAnswer[] = R"({"data":{
    "id": 12, "title": "La impresora de recepción no imprime", "status": "in_progress", "priority": "high",
    "client_name": "Talleres Soria", "client_email": "soporte@talleres-soria.es", "client_phone": "+34 975 11 22 33",
    "assigned_to": "Luis Martín",
    "description": "Desde ayer la impresora muestra un error de papel aunque la bandeja está llena.",
    "messages": [
        {"message": "¿Podéis enviarnos una foto del mensaje de error?", "staff_name": "Luis Martín",
         "created_at": "2026-03-02T10:05:00"},
        {"message": "Adjunto la foto. El error es E-203.", "author_name": "Marta, de Talleres Soria",
         "created_at": "2026-03-02T11:40:00"},
        {"message": "Gracias, pasamos mañana a las 9:00.", "is_staff_reply": 1, "created_at": "2026-03-02T12:10:00"}
    ]}})";

// Holds the address that the map button needs, and a nested object under extras for the section of
// additional information.
const char bookingAnswer[] = R"({"data":{
    "id": 3, "guest_name": "Elena Gil", "status": "confirmed", "starts_at": "2026-03-10T09:30:00",
    "ends_at": "2026-03-10T10:15:00", "guest_email": "elena.gil@correo.es", "guest_phone": "600 123 456",
    "service_name": "Revisión anual", "resource_name": "Sala 2", "address": "Calle Mayor 14, 42002 Soria",
    "notes": "Prefiere que la llamen antes.", "client_id": 44, "deposit_paid": false,
    "extras": {"parking": true, "visitas": 2}}})";

// The schema and the answers as JSON text, as the CRM stores them.
QByteArray submissionAnswer()
{
    const Json schema = {{"fields",
                          {{{"id", "servicio"}, {"label", "Servicio"}},
                           {{"type", "heading"}, {"label", "Datos"}},
                           {{"id", "address"}, {"label", "Dirección de la obra"}},
                           {{"id", "dias"}, {"label", "Días preferidos"}}}}};
    // Three shapes of answer: an object with label and value, plain text, and a list.
    // "comentarios" has no field in the schema, so an answer without a label of its own is covered
    // too.
    const Json answers = {{"servicio", {{"label", "Mantenimiento"}, {"value", "mnt"}}},
                          {"address", "Av. Valladolid 8, Soria"},
                          {"dias", {"lunes", "jueves"}},
                          {"comentarios", "Llamar por la tarde"}};
    // Both dumps turn objects into text before they go into the record, so whoever reads
    // schema_snapshot or response_data has to parse a second time. longTextsShowWhole_data() does
    // that to change one answer.
    const Json record = {{"id", 31},
                         {"submitter_name", "Ana Ruiz"},
                         {"submitter_email", "ana.ruiz@acme.es"},
                         {"submitter_phone", "+34 600 111 222"},
                         {"submitted_at", "2026-03-01T09:15:00"},
                         {"source_label", "Formulario web"},
                         {"relation_status", "linked_client"},
                         {"schema_snapshot", schema.dump()},
                         {"response_data", answers.dump()}};
    return QByteArray::fromStdString(Json{{"data", record}}.dump());
}

} // namespace

/// Renders the record detail layouts and the form responses list under a display server, in both
/// themes, and keeps the pictures for a person to look at.
class RecordsScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void details_data();
    void details();
    void failedDetailShowsRetryAlone();
    void longTextsShowWhole_data();
    void longTextsShowWhole();
    void submissionsList_data();
    void submissionsList();
    void emptySubmissions();
    void profile_data();
    void profile();
    void contactSheet_data();
    void contactSheet();
    void contactNotesReturnSaves();
    void failedCreateShowsTheRefusal();
    void failedCreateShowsTheUpperRefusal();
    void noteSheet_data();
    void noteSheet();

private:
    SessionData session() const;
    SessionData session(Json capabilities) const;
    // Creates m_window around the page and its model; false when no window came of it. It has to
    // succeed before item() or shoot() is used, as both go through m_window.
    bool show(const QUrl &page, QObject *model);
    // Null while no item has that name. Pages create parts of themselves late, so tests check the
    // pointer before its visibility.
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    bool shoot(const QString &name);
    /// A client's creation sheet over a record detail; null when the page did not show.
    ContactCreateSheet *showContactSheet();

};

void RecordsScreenshotTest::initTestCase()
{
    startCase();
}

void RecordsScreenshotTest::init()
{
    startTest();
}

void RecordsScreenshotTest::cleanup()
{
    endTest();
}

void RecordsScreenshotTest::cleanupTestCase()
{
    endCase();
}

SessionData RecordsScreenshotTest::session() const
{
    // No capabilities at all; profile() is the test that passes some.
    return session(Json::object());
}

SessionData RecordsScreenshotTest::session(Json capabilities) const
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

bool RecordsScreenshotTest::show(const QUrl &page, QObject *model)
{
    // The names have to match the required properties declared in hosts.
    m_window = createPageWindow(m_engine, hosts, page, model,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())},
                                 {QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())}});
    return m_window != nullptr;
}

bool RecordsScreenshotTest::shoot(const QString &name)
{
    // The result is passed on so that the caller's QVERIFY fails when the picture could not be
    // saved.
    return saveScreenshot(grabAfter(m_window.get(), 400ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR), name);
}

ContactCreateSheet *RecordsScreenshotTest::showContactSheet()
{
    // The page under the sheet is an ordinary booking; it is there so that the sheet has something
    // to rise over.
    m_fake.on("GET", "/staff/bookings/3", FakeResponse::raw(200, "application/json", bookingAnswer));
    auto *screen = new ReadOnlyRecordDetailScreen(m_app->context, session(), QStringLiteral("/staff/bookings/3"),
                                                  QStringLiteral("Clientes"), QStringLiteral("groups"), Json::object());
    m_app->navigator->open({ReadOnlyRecordDetailScreen::pageSource(), screen});
    if (!show(ReadOnlyRecordDetailScreen::pageSource(), screen))
        return nullptr;
    // The request carries the sheet's model, which is how the tests get at its fields.
    const ModalRequest request = ContactCreateSheet::request(m_app->context, session(), ContactKind::client);
    auto shown = m_app->sheets->showForResult(request);
    // The outcome of the sheet is not awaited here: it would come only when the sheet closes, and
    // the tests work with it open.
    static_cast<void>(shown);
    return qobject_cast<ContactCreateSheet *>(request.model);
}

void RecordsScreenshotTest::details_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("opens"); // the link a tap opens: a contact button's or the map's
    // The section titles are expected in exactly this order, top to bottom.
    const QStringList ticket{"Solicitud", "Conversación", "Seguimiento"};
    const QStringList booking{"Estado y seguimiento", "Contacto", "Planificación", "Contenido", "Relaciones",
                              "Información adicional"};
    const QStringList submission{"Datos enviados", "Información de la respuesta"};
    // Three records in two themes make six rows. The theme is part of the row name and of the
    // picture's name, so that the light and dark pictures do not overwrite each other.
    for (const bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        QTest::addRow("ticket%s", qPrintable(theme))
            << "/staff/tickets/12" << QByteArray(ticketAnswer) << "record_ticket_detail" + theme << ticket << dark
            << "tel";
        QTest::addRow("generic%s", qPrintable(theme))
            << "/staff/bookings/3" << QByteArray(bookingAnswer) << "record_generic_detail" + theme << booking << dark
            << "map";
        QTest::addRow("submission%s", qPrintable(theme))
            << "/staff/form-submissions/31" << submissionAnswer() << "record_submission_detail" + theme
            << submission << dark << "tel";
    }
}

void RecordsScreenshotTest::details()
{
    QFETCH(QString, endpoint);
    QFETCH(QByteArray, answer);
    QFETCH(QString, name);
    QFETCH(QStringList, sections);
    QFETCH(bool, dark);
    QFETCH(QString, opens);
    // Set before the page exists, so that it is built in the theme under test.
    m_system.setDark(dark);
    m_fake.on("GET", endpoint, FakeResponse::raw(200, "application/json", answer));
    auto *screen = new ReadOnlyRecordDetailScreen(m_app->context, session(), endpoint, QStringLiteral("Detalle"),
                                                  QStringLiteral("event"), Json::object());
    m_app->navigator->open({ReadOnlyRecordDetailScreen::pageSource(), screen});
    QVERIFY(show(ReadOnlyRecordDetailScreen::pageSource(), screen));
    // The list is created once the record has arrived, so the lookup is repeated on each try and
    // guarded against null.
    QTRY_VERIFY(item("recordDetailList") && item("recordDetailList")->isVisible());
    QVERIFY(!item("loadingSpinner")->isVisible());
    // Looked up inside the header and not from the window's root, so that a heading elsewhere on
    // the page cannot be taken for it.
    QCOMPARE(findItem(item("detailHeader"), QStringLiteral("headerHeading"))->property("text").toString(),
             screen->layout().heading);
    QCOMPARE(screen->layout().sectionTitles(), sections);
    // Only the first section is looked for as an item: a list view builds the entries near its
    // visible part, and the later ones may not exist yet. The full list of titles is checked on
    // the model above.
    QTRY_VERIFY2(item("detailSection_" + sections.front()), qPrintable(sections.front()));
    // Taken before the scrolling below, so the picture shows the top of the record.
    QVERIFY(shoot(name));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // The ticket and the submission both have a telephone number and are tested through the call
    // button; the booking goes through its address.
    QString button = QStringLiteral("contactAction_Llamar");
    if (opens == QLatin1String("map")) {
        // The address is in the last section.
        QMetaObject::invokeMethod(item("recordDetailList"), "positionViewAtEnd");
        button = QStringLiteral("mapButton");
    }
    UI_VERIFY(clickNamed(m_window.get(), button));
    QTRY_COMPARE(m_app->urlLauncher->opened.size(), 1);
    // The map is opened as a web address, so the row's "map" stands for https; "tel" is compared
    // as it is.
    QCOMPARE(m_app->urlLauncher->opened.front().scheme(), opens == QLatin1String("map") ? "https" : opens);
}

void RecordsScreenshotTest::failedDetailShowsRetryAlone()
{
    m_fake.on("GET", "/staff/bookings/9", FakeResponse::json({{"message", "Error interno"}}, 500));
    auto *screen = new ReadOnlyRecordDetailScreen(m_app->context, session(), QStringLiteral("/staff/bookings/9"),
                                                  QStringLiteral("Reservas"), QStringLiteral("event"),
                                                  Json{{"name", "Sala 2"}});
    m_app->navigator->open({ReadOnlyRecordDetailScreen::pageSource(), screen});
    QVERIFY(show(ReadOnlyRecordDetailScreen::pageSource(), screen));
    QTRY_VERIFY(item("errorView") && item("errorView")->isVisible());
    // The message item exists but stays hidden, since the failure has no text; the server's "Error
    // interno" is not passed on.
    QVERIFY(!item("errorMessage")->isVisible());
    QVERIFY(item("retryButton")->isVisible());
    // The list is not merely hidden here: it has not been created, so nothing of the opener's
    // "Sala 2" can show.
    QVERIFY(!item("recordDetailList"));
    QVERIFY(shoot(QStringLiteral("record_detail_failed")));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // Replaces the failing answer for the same path, so that the click on the retry button is met
    // by a record.
    m_fake.on("GET", "/staff/bookings/9", FakeResponse::json({{"data", {{"name", "Sala 2"}}}}));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("retryButton")));
    QTRY_VERIFY(item("recordDetailList") && item("recordDetailList")->isVisible());
}

void RecordsScreenshotTest::longTextsShowWhole_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QByteArray>("answer");
    // 200 KB of paragraphs, then a number to call and the last words.
    QString text;
    for (int line = 0; text.size() < 200 * 1024; ++line)
        text += QStringLiteral("Entrada %1 del registro de la avería, con la bandeja llena y el papel bien puesto. ")
                    .arg(line)
                    .repeated(line % 7 + 1) +
                QLatin1Char('\n');
    // Appended last, so that finding this mark on the page proves that nothing was cut from the
    // end.
    text += QStringLiteral("Llamad al 600 999 888 al terminar. FIN-DEL-TEXTO");
    const std::string tail = text.toStdString();
    // Starts from the ordinary ticket and changes its description alone, so the rest of the page
    // is the one that details() tests.
    Json ticket = Json::parse(ticketAnswer);
    ticket["data"]["description"] = tail;
    QTest::newRow("a ticket's description") << "/staff/tickets/12" << QByteArray::fromStdString(ticket.dump());
    Json submission = Json::parse(submissionAnswer().toStdString());
    // response_data is JSON kept as text: it is parsed, changed and dumped back to text. Assigning
    // the object itself would give the record a shape that submissionAnswer() does not have.
    Json answers = Json::parse(submission["data"]["response_data"].get<std::string>());
    answers["address"] = tail;
    submission["data"]["response_data"] = answers.dump();
    QTest::newRow("a form's answer") << "/staff/form-submissions/31" << QByteArray::fromStdString(submission.dump());
}

/// A record's text of 200 KB is on its detail to its last characters: its end can be scrolled
/// to, and the number written there opens with a tap.
void RecordsScreenshotTest::longTextsShowWhole()
{
    QFETCH(QString, endpoint);
    QFETCH(QByteArray, answer);
    m_fake.on("GET", endpoint, FakeResponse::raw(200, "application/json", answer));
    auto *screen = new ReadOnlyRecordDetailScreen(m_app->context, session(), endpoint, QStringLiteral("Detalle"),
                                                  QStringLiteral("event"), Json::object());
    m_app->navigator->open({ReadOnlyRecordDetailScreen::pageSource(), screen});
    QVERIFY(show(ReadOnlyRecordDetailScreen::pageSource(), screen));
    QTRY_VERIFY(item("recordDetailList") && item("recordDetailList")->isVisible());
    QQuickItem *list = item("recordDetailList");

    // Searches the item tree depth first for the piece of text that ends with the mark. The
    // function calls itself through its own name, which it captures by reference, so it must not
    // outlive this variable.
    const std::function<QQuickItem *(QQuickItem *)> tailOf = [&tailOf](QQuickItem *at) -> QQuickItem * {
        if (at->objectName() == QLatin1String("textPiece") &&
            at->property("text").toString().endsWith(QLatin1String("FIN-DEL-TEXTO")))
            return at;
        for (QQuickItem *child : at->childItems()) {
            if (QQuickItem *found = tailOf(child))
                return found;
        }
        return nullptr;
    };
    QQuickItem *tail = nullptr;
    // The usual five seconds of QTRY_VERIFY may be short for laying out 200 KB of text, so up to
    // 20 are allowed. The search is made anew on each try because the pieces appear over time.
    QTRY_VERIFY_WITH_TIMEOUT((tail = tailOf(m_window->contentItem())) != nullptr, 20000);
    UI_VERIFY(scrollIntoView(m_window.get(), tail));

    // Where the number is drawn, near the end of the last piece.
    QPointF number(-1, -1);
    // The text item can only tell which link lies under a given point, so points are tried from
    // the bottom up, 3 pixels apart in height and 4 in width, until one hits. The number is in the
    // last line or lines, so this ends soon. The x of -1 means not found and keeps both loops
    // going.
    for (qreal y = tail->height() - 2; y > 0 && number.x() < 0; y -= 3) {
        for (qreal x = 2; x < tail->width() && number.x() < 0; x += 4) {
            QString link;
            QMetaObject::invokeMethod(tail, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y));
            if (!link.isEmpty())
                number = QPointF(x + 2, y);
        }
    }
    QVERIFY(number.x() >= 0);
    // The piece may be taller than the list, so having it in view does not mean that the number
    // is. The list moves by the number's distance from its middle: at 500 in a list 400 high the
    // distance is 300, and scrolling 300 further puts it at 200.
    const qreal off = tail->mapToItem(list, number).y() - list->height() / 2;
    list->setProperty("contentY", list->property("contentY").toReal() + off);
    // The click position is worked out from where the item is, so the list has to be at rest
    // first.
    UI_VERIFY(waitStill(list));
    QVERIFY(shoot(QStringLiteral("record_long_text_end")));
    ActionableTextModel::setUrlLauncher(m_app->urlLauncher);
    // The launcher is set for the whole class and not for one object, and it belongs to this
    // test's context. The guard takes it back even when a failed check returns early.
    const auto restore = qScopeGuard([] { ActionableTextModel::setUrlLauncher(nullptr); });
    UI_VERIFY(clickItemAt(m_window.get(), tail, number));
    QTRY_COMPARE(m_app->urlLauncher->opened.size(), 1);
    // The spaces of "600 999 888" are gone from the link.
    QCOMPARE(m_app->urlLauncher->opened.front(), QUrl(QStringLiteral("tel:600999888")));
}

void RecordsScreenshotTest::submissionsList_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void RecordsScreenshotTest::submissionsList()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    // A complete response, one with the name under another key, one with no name, and an entry
    // that is no object.
    m_fake.on("GET", "/staff/forms/4/submissions",
              FakeResponse::raw(200, "application/json", R"({"data":[
                  {"id":31,"submitter_name":"Ana Ruiz","submitter_email":"ana.ruiz@acme.es","submitted_at":"2026-03-01T09:15:00"},
                  {"id":30,"name":"Jorge Pardo","submitted_at":"2026-02-27T17:02:00"},
                  {"id":29,"submitter_email":"sin.nombre@correo.es"},
                  "no es objeto"
              ]})"));
    auto *screen = new FormSubmissionsScreen(m_app->context, session(), 4, QStringLiteral("Solicitud de presupuesto"));
    m_app->navigator->open({FormSubmissionsScreen::pageSource(), screen});
    QVERIFY(show(FormSubmissionsScreen::pageSource(), screen));
    QTRY_VERIFY(item("submissionsList") && item("submissionsList")->isVisible());
    // The malformed entry gets a card as well, hence four and not three.
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("submissionCard")), 4);
    QVERIFY(!item("submissionsEmpty")->isVisible());
    QVERIFY(shoot(dark ? QStringLiteral("record_submissions_list_dark")
                       : QStringLiteral("record_submissions_list_light")));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // A card opens the response.
    UI_VERIFY(clickListed(m_window.get(), QStringLiteral("submissionTapArea")));
    // The detail now lies over the list. No answer is registered for it, so the test stops at the
    // depth and does not look at its content.
    QTRY_COMPARE(m_app->navigator->depth(), 2);
}

void RecordsScreenshotTest::emptySubmissions()
{
    m_fake.on("GET", "/staff/forms/5/submissions", FakeResponse::json({{"data", Json::array()}}));
    auto *screen = new FormSubmissionsScreen(m_app->context, session(), 5, QStringLiteral("Contacto"));
    m_app->navigator->open({FormSubmissionsScreen::pageSource(), screen});
    QVERIFY(show(FormSubmissionsScreen::pageSource(), screen));
    QTRY_VERIFY(item("submissionsEmpty") && item("submissionsEmpty")->isVisible());
    // Here the list does exist, hidden behind the empty state, unlike the detail's list after a
    // failure.
    QVERIFY(!item("submissionsList")->isVisible());
    QCOMPARE(findItem(item("submissionsEmpty"), QStringLiteral("emptyTitle"))->property("text").toString(),
             QStringLiteral("Todavía no hay respuestas"));
}

void RecordsScreenshotTest::profile_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void RecordsScreenshotTest::profile()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    // The profile draws on three requests: the record, its context and the commercial documents.
    // All three are registered before the screen is built.
    m_fake.on("GET", "/staff/clients/1", FakeResponse::raw(200, "application/json", profileAnswer));
    m_fake.on("GET", "/staff/clients/1/context", FakeResponse::raw(200, "application/json", contextAnswer));
    m_fake.on("GET", "/staff/commercial-documents", FakeResponse::raw(200, "application/json", budgetsAnswer));
    // Rights to create tasks and notes and to read and write proposals; the other tests run with
    // none.
    const Json rights = Json::parse(R"({"tasks":{"create":true},"notes":{"create":true},
                                        "proposals":{"read":true,"write":true}})");
    auto *screen = new ReadOnlyRecordDetailScreen(m_app->context, session(rights), QStringLiteral("/staff/clients/1"),
                                                  QStringLiteral("Clientes"), QStringLiteral("groups"),
                                                  Json::object());
    m_app->navigator->open({ReadOnlyRecordDetailScreen::pageSource(), screen});
    QVERIFY(show(ReadOnlyRecordDetailScreen::pageSource(), screen));
    QTRY_VERIFY(item("recordDetailList") && item("recordDetailList")->isVisible());
    // The two cards load on their own after the record. Each part may be null at first and loading
    // after that, and both have to be done before the picture is taken.
    QTRY_VERIFY(screen->activity() && !screen->activity()->loading());
    QTRY_VERIFY(screen->budgets() && !screen->budgets()->loading());
    // A client gets its own header in place of the one that other records have, so exactly one of
    // the two is visible.
    QVERIFY(item("clientHero")->isVisible());
    QVERIFY(!item("detailHeader")->isVisible());
    QTRY_VERIFY(item("activityCard") && item("activityCard")->isVisible());
    QTRY_VERIFY(item("budgetsCard") && item("budgetsCard")->isVisible());
    // An item can be visible and still have no height, in which case the picture would lack the
    // card.
    QVERIFY(item("activityCard")->height() > 0 && item("budgetsCard")->height() > 0);
    QVERIFY(shoot(dark ? QStringLiteral("record_client_profile_dark") : QStringLiteral("record_client_profile_light")));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // The profile is longer than the window, so its foot gets a second picture, taken once the
    // scrolling has come to rest.
    QMetaObject::invokeMethod(item("recordDetailList"), "positionViewAtEnd");
    UI_VERIFY(waitStill(item("recordDetailList")));
    QVERIFY(shoot(dark ? QStringLiteral("record_client_profile_end_dark")
                       : QStringLiteral("record_client_profile_end_light")));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

// Each row sets a contact type and a document type; the empty text means that none is chosen. The
// dark theme is covered by one row.
void RecordsScreenshotTest::contactSheet_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("documentType");
    QTest::addColumn<bool>("dark");
    QTest::newRow("persona") << "persona" << "" << false;
    QTest::newRow("empresa") << "empresa" << "cif" << true;
    QTest::newRow("NIE") << "autonomo" << "nie" << false;
}

void RecordsScreenshotTest::contactSheet()
{
    QFETCH(QString, type);
    QFETCH(QString, documentType);
    QFETCH(bool, dark);
    m_system.setDark(dark);
    ContactCreateSheet *sheet = showContactSheet();
    QVERIFY(sheet);
    sheet->changeType(type);
    sheet->changeDocumentType(documentType);
    // Gives this row a malformed mail address on top, so that its refusal can be seen in the
    // picture.
    if (documentType == QLatin1String("nie"))
        sheet->emailField()->setText(QStringLiteral("correo-mal"));
    // Called on the model and not through the button, so the form is not first scrolled to its
    // foot by the test.
    sheet->save();
    QTRY_VERIFY(item("saveButton"));
    // Compares two truths, so it checks both directions: the nationality is asked for with an NIE
    // and is absent with the other document types.
    QCOMPARE(findShown(m_window->contentItem(), QStringLiteral("nationalityField")) != nullptr,
             documentType == QLatin1String("nie"));
    QVERIFY(shoot(QStringLiteral("record_contact_sheet_") + type + (dark ? "_dark" : "_light")));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

/// Return in the notes (the keyboard's done action) saves; Shift+Return still breaks the line.
void RecordsScreenshotTest::contactNotesReturnSaves()
{
    m_fake.on("POST", "/staff/clients", FakeResponse::json(Json{{"data", {{"id", 9}, {"name", "Ana"}}}}));
    ContactCreateSheet *sheet = showContactSheet();
    QVERIFY(sheet);
    QTRY_VERIFY(findShown(m_window->contentItem(), QStringLiteral("notesField")));
    sheet->nameField()->setText(QStringLiteral("Ana"));
    QQuickItem *notes = findShown(m_window->contentItem(), QStringLiteral("notesField"));
    // The named item is the whole field with its decoration; keys and clicks have to go to the
    // input inside it.
    auto *input = notes->property("input").value<QQuickItem *>();
    QVERIFY(input);
    UI_VERIFY(scrollIntoView(m_window.get(), input));
    // With an empty text this is a click that gives the notes the focus; the typing follows below.
    UI_VERIFY(clickAndType(m_window.get(), input, QString()));
    // QTest types texts into widgets only; a window takes them a key at a time.
    const auto type = [this](const char *text) {
        for (; *text; ++text)
            QTest::keyClick(m_window.get(), *text);
    };
    type("Cliente");
    QTest::keyClick(m_window.get(), Qt::Key_Return, Qt::ShiftModifier);
    type("de feria");
    // Neither the letters nor the Shift+Return may have saved anything yet.
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/staff/clients")).size(), std::size_t(0));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // The sheet closes once the client has been created, so an empty stack of sheets shows that
    // the saving is over and the request can be read.
    QTRY_COMPARE(m_app->sheets->depth(), 0);
    const std::vector<RecordedRequest> posts = m_fake.operationsTo(QStringLiteral("/staff/clients"));
    QCOMPARE(posts.size(), std::size_t(1));
    QVERIFY(posts[0].json);
    // The line break from Shift+Return is in the note, and the Return that saved has not added one
    // at the end.
    QCOMPARE(json::textOf(*posts[0].json, "lead_notes"), QStringLiteral("Cliente\nde feria"));
}

/// "Nuevo Cliente" with a document number and no document type: "Crear Cliente", pressed at the
/// foot of the sheet, brings "Selecciona el tipo de documento." into view.
void RecordsScreenshotTest::failedCreateShowsTheRefusal()
{
    ContactCreateSheet *sheet = showContactSheet();
    QVERIFY(sheet);
    // A desktop window of the height that a laptop gives it: the sheet scrolls a good way.
    m_window->resize(412, 640);
    QTRY_VERIFY(findShown(m_window->contentItem(), QStringLiteral("documentNumberField")));
    QQuickItem *number = findShown(m_window->contentItem(), QStringLiteral("documentNumberField"));
    QString failure;
    QVERIFY2(clickAndType(m_window.get(), number->property("input").value<QQuickItem *>(), QStringLiteral("12345678Z"),
                          &failure),
             qPrintable(failure));
    // Down to the button with the wheel, as a user gets there.
    QQuickItem *save = item("saveButton");
    QQuickItem *form = save->parentItem();
    // The scrolling area has no name to look for, so it is found as the nearest flickable above
    // the button.
    while (form && !form->inherits("QQuickFlickable"))
        form = form->parentItem();
    QVERIFY(form);
    // Sixty notches are a bound, so that a form that never reaches its end fails the check below
    // instead of looping for ever.
    for (int notch = 0; notch < 60 && !form->property("atYEnd").toBool(); ++notch) {
        wheelDown(m_window.get(), form->mapToScene(QPointF(form->width() / 2, form->height() / 2)));
        QTest::qWait(30);
    }
    QTRY_VERIFY(wholeInView(save));
    // The condition that gives the test its sense: were the number still in view at the foot, the
    // last check would pass without any scrolling back. The message tells how much of the form is
    // shown.
    QVERIFY2(!wholeInView(number), qPrintable(QStringLiteral("the sheet shows %1 of %2 pixels")
                                                  .arg(form->height())
                                                  .arg(form->property("contentHeight").toReal())));
    QVERIFY(clickItem(m_window.get(), save));
    QQuickItem *refusal = findItem(number, QStringLiteral("supportText"));
    QTRY_VERIFY(refusal->isVisible());
    QCOMPARE(refusal->property("text").toString(), QStringLiteral("Selecciona el tipo de documento."));
    QTRY_VERIFY(wholeInView(number));
    // A refused creation leaves the same sheet open, with what was typed.
    QCOMPARE(m_app->sheets->topModel(), sheet);
}

/// Two refusals, both out of view at the foot of the sheet: the upper one is brought into view.
void RecordsScreenshotTest::failedCreateShowsTheUpperRefusal()
{
    ContactCreateSheet *sheet = showContactSheet();
    QVERIFY(sheet);
    m_window->resize(412, 640);
    QTRY_VERIFY(findShown(m_window->contentItem(), QStringLiteral("emailField")));
    QQuickItem *name = findShown(m_window->contentItem(), QStringLiteral("nameField"));
    QQuickItem *email = findShown(m_window->contentItem(), QStringLiteral("emailField"));
    QVERIFY(name && email);
    // No name, and an address that is none.
    UI_VERIFY(clickAndType(m_window.get(), email->property("input").value<QQuickItem *>(), QStringLiteral("ana")));
    QQuickItem *save = item("saveButton");
    QQuickItem *form = save->parentItem();
    while (form && !form->inherits("QQuickFlickable"))
        form = form->parentItem();
    QVERIFY(form);
    for (int notch = 0; notch < 60 && !form->property("atYEnd").toBool(); ++notch) {
        wheelDown(m_window.get(), form->mapToScene(QPointF(form->width() / 2, form->height() / 2)));
        // Waits for the scrolling to end after each notch, so that atYEnd is read at rest.
        UI_VERIFY(waitStill(form));
    }
    QTRY_VERIFY(wholeInView(save));
    // Both fields have to be out of view, or bringing back the upper one would prove nothing.
    QVERIFY(!wholeInView(name) && !wholeInView(email));
    UI_VERIFY(clickItem(m_window.get(), save));
    QTRY_VERIFY(findItem(email, QStringLiteral("supportText"))->isVisible());
    QCOMPARE(findItem(email, QStringLiteral("supportText"))->property("text").toString(),
             QStringLiteral("Indica un correo válido."));
    QCOMPARE(findItem(name, QStringLiteral("supportText"))->property("text").toString(),
             QStringLiteral("El nombre es obligatorio."));
    // The name is above the address, so it is the one that has to come into view; whether the
    // address is visible too is left open.
    QTRY_VERIFY(wholeInView(name));
}

void RecordsScreenshotTest::noteSheet_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void RecordsScreenshotTest::noteSheet()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/bookings/3", FakeResponse::raw(200, "application/json", bookingAnswer));
    auto *screen = new ReadOnlyRecordDetailScreen(m_app->context, session(), QStringLiteral("/staff/bookings/3"),
                                                  QStringLiteral("Reservas"), QStringLiteral("event"), Json::object());
    m_app->navigator->open({ReadOnlyRecordDetailScreen::pageSource(), screen});
    QVERIFY(show(ReadOnlyRecordDetailScreen::pageSource(), screen));
    const ModalRequest request = EntityNoteSheet::request(m_app->context, session(), std::optional<qint64>(1),
                                                          std::nullopt);
    auto *sheet = qobject_cast<EntityNoteSheet *>(request.model);
    auto shown = m_app->sheets->showForResult(request);
    static_cast<void>(shown);
    // One space instead of a title: the field is not empty, yet submitting has to end with
    // saveError showing.
    sheet->titleField()->setText(QStringLiteral(" "));
    // Runs the submission to its end before the page is looked at.
    syncWait(sheet->submit());
    QTRY_VERIFY(item("saveError") && item("saveError")->isVisible());
    QVERIFY(shoot(dark ? QStringLiteral("record_note_sheet_dark") : QStringLiteral("record_note_sheet_light")));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Typing into the title takes the refusal away.
    QString failure;
    QVERIFY2(clickAndType(m_window.get(), item("titleField")->property("input").value<QQuickItem *>(),
                          QStringLiteral("Visita"), &failure),
             qPrintable(failure));
    // The item is still there, hidden, so it can be asked for its visibility without a null check.
    QTRY_VERIFY(!item("saveError")->isVisible());
}

// Needs a full application, unlike the other test, because the pages are drawn in windows.
QTEST_MAIN(RecordsScreenshotTest)
#include "records_screenshot_test.moc"
