/*
 * Shows four outbox status tiles and four member picker fields in one window, each held in a
 * different state, checks their texts and the sheets they open, and saves screenshots. The set-up
 * fills an in-memory outbox through a fake server, builds the view-models on it and then creates
 * the QML window from them. The three tests share that window, those models and the sheet and
 * dialog hosts, and Qt Test runs them in the order they are declared. A test therefore has to
 * leave the outbox entries in place and no sheet or dialog open for the next one.
 */
#include "core/network/crm_api.h"
#include "core/widgets/member_picker_field.h"
#include "core/widgets/mutation_outbox_status.h"
#include "screen_kit_fixtures.h"
#include "tests/support/fake_crm.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/ui_input.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <qcoro/qcorotimer.h>

// Statically linked QML plugins have to be named in the executable, or the linker may drop them
// and the imports in the scene fail.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Each required property must be passed by the same name when the window is created, otherwise
// creation fails. The object names are what item() looks up, so renaming one here breaks the
// lookups below.
const char scene[] = R"(
import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
Window {
    id: window
    width: 420; height: 760; visible: true
    color: AppAppearance.theme.background
    required property MutationOutboxStatusModel loadingTile
    required property MutationOutboxStatusModel failedTile
    required property MutationOutboxStatusModel syncedTile
    required property MutationOutboxStatusModel pendingTile
    required property MemberPickerFieldModel waitingField
    required property MemberPickerFieldModel failedField
    required property MemberPickerFieldModel chosenField
    required property MemberPickerFieldModel disabledField
    required property SheetHost sheets
    required property DialogHost dialogs
    Column {
        x: 16; y: 16; width: parent.width - 32; spacing: 8
        MutationOutboxStatus { objectName: "loadingTile"; width: parent.width; model: window.loadingTile }
        MutationOutboxStatus { objectName: "failedTile"; width: parent.width; model: window.failedTile }
        MutationOutboxStatus { objectName: "syncedTile"; width: parent.width; model: window.syncedTile }
        MutationOutboxStatus { objectName: "pendingTile"; width: parent.width; model: window.pendingTile }
        MemberPickerField { objectName: "waitingField"; width: parent.width; model: window.waitingField }
        MemberPickerField { objectName: "failedField"; width: parent.width; model: window.failedField }
        MemberPickerField { objectName: "chosenField"; width: parent.width; model: window.chosenField }
        MemberPickerField { objectName: "disabledField"; width: parent.width; model: window.disabledField }
    }
    AppSheetHost { host: window.sheets }
    AppDialogHost { host: window.dialogs }
}
)";

// The number is padded with zeros to 32 digits: 1 gives "mob-", 31 zeros and a 1.
QString operationId(int n)
{
    return QStringLiteral("mob-%1").arg(n, 32, 10, QLatin1Char('0'));
}

// The ids are what the selections below refer to. The third member has an empty string where the
// others have an address.
std::vector<StaffMember> team()
{
    return {{1, QStringLiteral("Ana Pérez"), QStringLiteral("ana@norte.es")},
            {2, QStringLiteral("Luis Gil"), QStringLiteral("luis@sur.es")},
            {3, QStringLiteral("Marta"), QString()}};
}

// Takes the list by value so that the coroutine's frame owns it and no caller's list has to stay
// alive.
QCoro::Task<std::vector<StaffMember>> loaded(std::vector<StaffMember> members)
{
    co_return members;
}

QCoro::Task<std::vector<StaffMember>> refused()
{
    throw CrmApiException(QStringLiteral("Sin permiso"), CrmApiErrorKind::forbidden, 403);
    // Never reached, but a co_return makes this function a coroutine: the exception is then kept
    // in the task and thrown where the task is awaited, not at the call to refused().
    co_return {};
}

// Stays suspended on a one-hour timer, far longer than the run, so a field given this task keeps
// loading.
QCoro::Task<std::vector<StaffMember>> never()
{
    QTimer timer;
    timer.start(1h);
    co_await timer;
    co_return {};
}

} // namespace

/// The outbox status tile, the member picker field and their sheets as the toolkit draws them.
class SharedFieldsScreenshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void rows();
    void outboxSheetAndDiscardQuestion();
    void memberPickerSheet();

private:
    [[nodiscard]] SessionData staff(qint64 userId = 1) const;
    MutationOutboxStatusModel *tile(std::shared_ptr<MemorySecureStorage> storage, qint64 userId = 1);
    MemberPickerFieldModel *field(const QString &title, QCoro::Task<std::vector<StaffMember>> members);
    // Searches the window's QObject children, which reaches the rows declared in the scene but not
    // what sheets and dialogs show; visibleItems() is for those.
    [[nodiscard]] QQuickItem *item(const char *name) const
    {
        return m_window->findChild<QQuickItem *>(QLatin1String(name));
    }
    // Looks for the label inside the named row because the rows of one kind share their label
    // names: "tileSubtitle" occurs once in each tile. Both names must exist, as neither result is
    // checked for null.
    [[nodiscard]] QString text(const char *row, const char *label) const
    {
        return item(row)->findChild<QQuickItem *>(QLatin1String(label))->property("text").toString();
    }
    [[nodiscard]] QList<QQuickItem *> visibleItems(const char *name) const;
    [[nodiscard]] UiStep click(QQuickItem *target) { return clickItem(m_window.get(), target); }
    [[nodiscard]] bool save(const QString &name);

    FakeCrm m_fake;
    FakeMotionSetting m_motion;
    std::shared_ptr<FixedClock> m_clock =
        std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 5), QTimeZone("Europe/Madrid")));
    // Shared by the pending tile and the outbox objects the tests create, so they all see the same
    // entries.
    std::shared_ptr<MemorySecureStorage> m_pendingStorage = std::make_shared<MemorySecureStorage>();
    SheetHost m_sheets;
    DialogHost m_dialogs;
    AppMessenger m_messenger;
    // Parent of the view-models. Members are destroyed in reverse order, so the models go before
    // the hosts and the messenger they point to, and after the engine and the window that show
    // them.
    QObject m_models;
    MutationOutboxStatusModel *m_pendingTile = nullptr;
    MemberPickerFieldModel *m_chosenField = nullptr;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

// Gives user 1 or a second identity; just the id and the email differ. The URL lies under the fake
// server's, so requests end there.
SessionData SharedFieldsScreenshotTest::staff(qint64 userId) const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_fake.baseUrl() + QStringLiteral("/shot");
    s.email = userId == 1 ? QStringLiteral("ana@norte.es") : QStringLiteral("luis@sur.es");
    s.accessToken = QStringLiteral("token");
    s.userId = userId;
    s.capabilities = Json{{"notes", {{"create", true}}}};
    return s;
}

MutationOutboxStatusModel *SharedFieldsScreenshotTest::tile(std::shared_ptr<MemorySecureStorage> storage,
                                                            qint64 userId)
{
    MutationOutboxStatusContext context;
    context.storage = std::move(storage);
    context.clock = m_clock;
    context.sheets = &m_sheets;
    context.dialogs = &m_dialogs;
    context.messenger = &m_messenger;
    context.zone = QTimeZone("Europe/Madrid");
    return new MutationOutboxStatusModel(context, staff(userId), &m_models);
}

// The task from setMembers() is dropped on purpose. A QCoro task starts at once and goes on when
// its handle is gone, whereas waiting for it here would block on never().
MemberPickerFieldModel *SharedFieldsScreenshotTest::field(const QString &title,
                                                          QCoro::Task<std::vector<StaffMember>> members)
{
    auto *model = new MemberPickerFieldModel(&m_sheets, title, &m_models);
    static_cast<void>(model->setMembers(std::move(members)));
    return model;
}

void SharedFieldsScreenshotTest::initTestCase()
{
    prepareToolkit(m_engine);
    PlatformFeedback::instance().setMotionSetting(&m_motion);
    m_motion.setDisabled(true);
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 5ms});

    // Three entries: a task sent once without luck, a note the server refused, a budget not
    // sent yet.
    const MutationOutbox outbox(m_pendingStorage, m_clock);
    syncWait(outbox.enqueue(staff(), Json::object(), QStringLiteral("/staff/tasks"), operationId(1)));
    syncWait(outbox.enqueue(staff(), Json::object(), QStringLiteral("/staff/notes"), operationId(2)));
    // The two answers give the entries different fates: the 500 leaves the task waiting to be sent
    // again, the 422 marks the note as needing review.
    m_fake.on("POST", QStringLiteral("/staff/tasks"),
              FakeResponse::json(Json{{"message", "Error interno"}}, 500));
    m_fake.on("POST", QStringLiteral("/staff/notes"),
              FakeResponse::json(Json{{"message", "La nota necesita un título antes de guardarse."}}, 422));
    QCOMPARE(syncWait(outbox.sync(staff())), 2);
    // Queued after the sync, so it has never been sent. With the two above it makes the "3
    // pendientes · 1 requieren revisión" that rows() expects.
    syncWait(outbox.enqueue(staff(), Json::object(), QStringLiteral("/staff/commercial-documents"),
                            operationId(3)));

    // The delay keeps this tile in its reading state for the whole run; the storage below fails
    // its reads to give the error state.
    auto slow = std::make_shared<MemorySecureStorage>();
    slow->delay = 1h;
    auto unreadable = std::make_shared<MemorySecureStorage>();
    unreadable->failReads = true;
    m_pendingTile = tile(m_pendingStorage);
    m_chosenField = field(QStringLiteral("Responsables"), loaded(team()));
    // Deliberately not in team order: the field's subtitle lists the names in team order, while
    // the ids keep the order of selection.
    m_chosenField->setSelectedIds({3, 1});
    MemberPickerFieldModel *disabled = field(QStringLiteral("Participantes"), loaded(team()));
    disabled->setSelectedIds({2});
    disabled->setEnabled(false);

    QQmlComponent component(&m_engine);
    component.setData(scene, QUrl());
    const QVariantMap properties{
        // Another identity: its endless read holds only its own outbox.
        {QStringLiteral("loadingTile"), QVariant::fromValue(tile(slow, 2))},
        {QStringLiteral("failedTile"), QVariant::fromValue(tile(unreadable))},
        {QStringLiteral("syncedTile"), QVariant::fromValue(tile(std::make_shared<MemorySecureStorage>()))},
        {QStringLiteral("pendingTile"), QVariant::fromValue(m_pendingTile)},
        {QStringLiteral("waitingField"), QVariant::fromValue(field(QStringLiteral("Responsables"), never()))},
        {QStringLiteral("failedField"),
         QVariant::fromValue(field(QStringLiteral("Compartir con"), refused()))},
        {QStringLiteral("chosenField"), QVariant::fromValue(m_chosenField)},
        {QStringLiteral("disabledField"), QVariant::fromValue(disabled)},
        {QStringLiteral("sheets"), QVariant::fromValue(&m_sheets)},
        {QStringLiteral("dialogs"), QVariant::fromValue(&m_dialogs)},
    };
    // The cast gives null if creation failed or the root is not a window, and the next line then
    // prints the component's errors. The caller owns the created object, hence the unique_ptr.
    m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(properties)));
    QVERIFY2(m_window, qPrintable(component.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // An item has active focus only in an active window, and memberPickerSheet() checks the focus
    // of the search field.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void SharedFieldsScreenshotTest::cleanupTestCase()
{
    // Sheets and dialogs are closed while the window that draws them still exists.
    m_sheets.closeAll();
    m_dialogs.closeAll();
    m_window.reset();
    // The singleton holds a pointer to a member of this object, so it must let go before the
    // object is destroyed.
    PlatformFeedback::instance().setMotionSetting(nullptr);
}

QList<QQuickItem *> SharedFieldsScreenshotTest::visibleItems(const char *name) const
{
    // The visual tree: the items of sheets, dialogs and lists are not QObject children of the
    // window.
    QList<QQuickItem *> shown;
    // Works as a queue, so the tree is walked level by level and siblings keep their order. That
    // is why checks[0] is the first member's box.
    QList<QQuickItem *> pending{m_window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *next = pending.takeFirst();
        // Skipping a hidden item skips everything below it too.
        if (!next->isVisible())
            continue;
        if (next->objectName() == QLatin1String(name))
            shown << next;
        pending << next->childItems();
    }
    return shown;
}

bool SharedFieldsScreenshotTest::save(const QString &name)
{
    return saveScreenshot(grabAfter(m_window.get(), 100ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR), name);
}

void SharedFieldsScreenshotTest::rows()
{
    // Every tile read when it appeared; the slow one is still reading.
    QTRY_COMPARE(text("pendingTile", "tileSubtitle"), QStringLiteral("3 pendientes · 1 requieren revisión"));
    QTRY_COMPARE(text("failedTile", "tileSubtitle"), QStringLiteral("No se pudo consultar el estado"));
    QTRY_COMPARE(text("syncedTile", "tileSubtitle"), QStringLiteral("Sin cambios pendientes"));
    // A plain comparison is enough: the other tiles have finished by now, and this one must not
    // have changed.
    QCOMPARE(text("loadingTile", "tileSubtitle"), QStringLiteral("Consultando estado"));
    QVERIFY(item("loadingTile")->findChild<QQuickItem *>(QStringLiteral("tileSpinner"))->isVisible());
    QVERIFY(!item("pendingTile")->findChild<QQuickItem *>(QStringLiteral("tileSpinner"))->isVisible());

    QTRY_COMPARE(text("failedField", "pickerSubtitle"), QStringLiteral("No se pudo cargar el equipo"));
    QCOMPARE(text("waitingField", "pickerSubtitle"), QStringLiteral("Cargando miembros…"));
    QCOMPARE(text("chosenField", "pickerSubtitle"), QStringLiteral("Ana Pérez, Marta"));
    QCOMPARE(text("disabledField", "pickerSubtitle"), QStringLiteral("Luis Gil"));
    QVERIFY(!item("failedField")->isEnabled());
    QVERIFY(!item("disabledField")->isEnabled());
    QVERIFY(item("waitingField")->isEnabled());

    // Rows that cannot open stay closed when tapped.
    UI_VERIFY(clickDisabled(m_window.get(), item("failedField")));
    UI_VERIFY(click(item("waitingField")));
    // A sheet might open a little after the tap, so a few frames pass before the depth is checked.
    UI_VERIFY(waitFrames(m_window.get(), 3));
    QCOMPARE(m_sheets.depth(), 0);
    QVERIFY(save(QStringLiteral("shared_fields")));
}

void SharedFieldsScreenshotTest::outboxSheetAndDiscardQuestion()
{
    UI_VERIFY(click(item("pendingTile")));
    QTRY_COMPARE(m_sheets.depth(), 1);
    QTRY_COMPARE(visibleItems("retryButton").size(), 1);
    QQuickItem *retry = visibleItems("retryButton").front();
    QCOMPARE(retry->property("text").toString(), QStringLiteral("Reintentar envío"));
    QVERIFY(retry->isEnabled());
    QCOMPARE(visibleItems("entryDetails").size(), 3);
    const QList<QQuickItem *> discards = visibleItems("discardButton");
    // Three entries are listed but one offers to be discarded, in line with the single one counted
    // as needing review.
    QCOMPARE(discards.size(), 1);
    QVERIFY(save(QStringLiteral("mutation_outbox_sheet")));

    UI_VERIFY(click(discards.front()));
    QTRY_COMPARE(m_dialogs.depth(), 1);
    // The sheet has to be gone by the time the question is up; the two are not stacked.
    QCOMPARE(m_sheets.depth(), 0);
    QTRY_COMPARE(visibleItems("cancelButton").size(), 1);
    QVERIFY(save(QStringLiteral("mutation_outbox_discard_dialog")));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("cancelButton")));
    QTRY_COMPARE(m_dialogs.depth(), 0);
    // Reads the storage through a fresh outbox, so the count comes from what is stored and not
    // from the tile: cancelling removed nothing.
    QCOMPARE(syncWait(MutationOutbox(m_pendingStorage, m_clock).list(staff())).size(), std::size_t(3));
}

void SharedFieldsScreenshotTest::memberPickerSheet()
{
    // Listens from before the sheet opens, so the count of 1 at the end also proves that ticking
    // and searching announced nothing.
    QSignalSpy changed(m_chosenField, &MemberPickerFieldModel::changed);
    UI_VERIFY(click(item("chosenField")));
    QTRY_COMPARE(m_sheets.depth(), 1);
    QTRY_COMPARE(visibleItems("memberCheck").size(), 3);
    auto *sheet = qobject_cast<MemberPickerSheetModel *>(m_sheets.topModel());
    QVERIFY(sheet);
    // The named item wraps the real text input, and that inner one takes the focus and the keys.
    QQuickItem *search = visibleItems("memberSearch").front()->property("input").value<QQuickItem *>();
    QTRY_VERIFY(search->hasActiveFocus());
    // The first member's box is ticked; a tap on Luis's ticks him too.
    const QList<QQuickItem *> checks = visibleItems("memberCheck");
    QVERIFY(checks[0]->property("checked").toBool());
    QVERIFY(!checks[1]->property("checked").toBool());
    UI_VERIFY(click(checks[1]));
    QTRY_VERIFY(checks[1]->property("checked").toBool());
    // A newly ticked id goes to the end: {3, 1} and a tap on 2 give {3, 1, 2}.
    QCOMPARE(sheet->selectedIds(), (QList<qint64>{3, 1, 2}));
    QVERIFY(save(QStringLiteral("member_picker_sheet")));
    // The shot waits for the theme's change to end.
    showDark(true);
    QVERIFY(save(QStringLiteral("member_picker_sheet_dark")));
    showDark(false);

    UI_VERIFY(click(search));
    // No member has "zz" in the name or address, so the list becomes empty.
    QTest::keyClick(m_window.get(), Qt::Key_Z);
    QTest::keyClick(m_window.get(), Qt::Key_Z);
    QTRY_VERIFY(sheet->noMatches());
    QTRY_COMPARE(visibleItems("noMatches").size(), 1);
    QVERIFY(save(QStringLiteral("member_picker_sheet_no_matches")));

    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("doneButton")));
    QTRY_COMPARE(changed.count(), 1);
    // The ticks survive a search that hides their rows: all three ids arrive although the list
    // showed no match.
    QCOMPARE(changed.at(0).at(0).value<QList<qint64>>(), (QList<qint64>{3, 1, 2}));
}

QTEST_MAIN(SharedFieldsScreenshotTest)
#include "shared_fields_screenshot_test.moc"
