/*
 * Drives the member picker row and the sheet it opens against the fake CRM, checking the row's
 * text, whether it can be opened and which ids come back from it. A test scripts the answer for
 * the members path, lets the field load it through the repository, then opens the sheet as a
 * coroutine that stays suspended while ticks and searches are made. The sheet has to be ended with
 * done() or a dismissal before that coroutine is awaited, or the wait could not finish. The
 * fixture's members are reset or rebuilt by init(), so no test relies on what another one loaded.
 */
#include "core/network/crm_api.h"
#include "core/services/staff_modules_repository.h"
#include "core/widgets/member_picker_field.h"
#include "tests/support/fake_crm.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/sync_wait.h"

#include <QSignalSpy>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// The answer column of rowFollowsTheDirectory carries this type through QVariant. The macro must
// stand at global scope, hence its place before the anonymous namespace.
Q_DECLARE_METATYPE(FakeResponse)

namespace {

const HttpLimits testLimits{1500ms, 1500ms};
// The query is part of the scripted path and goes with the "tasks" argument in loadDirectory();
// change the two together.
const QString membersPath = QStringLiteral("/staff/members?for=tasks");

// Rows 0, 1 and 2 hold ids 1, 2 and 3. Tests tick by row but compare by id, so reordering or
// inserting a member shifts the expected results.
Json directory()
{
    return Json{{"items",
                 {{{"id", 1}, {"name", "Ana Pérez"}, {"email", "ana@norte.es"}},
                  {{"id", 2}, {"name", "Luis Gil"}, {"email", "luis@sur.es"}},
                  {{"id", 3}, {"name", "Marta"}, {"email", ""}}}}};
}

// Reads through the list model, so it gives the names left by the current search, in their listed
// order.
QStringList shownNames(const MemberPickerSheetModel &sheet)
{
    QStringList names;
    StaffMemberListModel *list = sheet.members();
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->data(list->index(row), StaffMemberListModel::NameRole).toString();
    return names;
}

// Looks at listed rows only: a member who is ticked but filtered out by the search does not appear
// here, though the tick still exists.
QList<qint64> tickedIds(const MemberPickerSheetModel &sheet)
{
    QList<qint64> ids;
    StaffMemberListModel *list = sheet.members();
    for (int row = 0; row < list->rowCount(); ++row) {
        const QModelIndex index = list->index(row);
        if (list->data(index, StaffMemberListModel::CheckedRole).toBool())
            ids << list->data(index, StaffMemberListModel::MemberIdRole).toLongLong();
    }
    return ids;
}

} // namespace

/// The member picker row and its sheet over the staff directory of the fake CRM.
class MemberPickerFieldTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    // QTest calls the slot ending in _data first and then runs the slot of the same name once for
    // each row of its table.
    void rowFollowsTheDirectory_data();
    void rowFollowsTheDirectory();
    void rowWhileTheDirectoryLoads();
    void disabledRowDoesNotOpen();
    void choiceIsReportedOnlyThroughDone();
    void search_data();
    void search();
    void hiddenAndUnknownChoicesStay();
    void emptyDirectoryOpensWithNoMatches();

private:
    [[nodiscard]] SessionData session() const;
    [[nodiscard]] QCoro::Task<std::vector<StaffMember>> loadDirectory() const
    {
        return m_repository->list(session(), QStringLiteral("tasks"));
    }
    /// A field over the directory the fake answers with `answer`, once it has settled.
    std::unique_ptr<MemberPickerFieldModel> loadedField(const FakeResponse &answer);
    /// Taps the field and gives the sheet it opened, while `opened` waits for it to close.
    MemberPickerSheetModel *openSheet(MemberPickerFieldModel &field, std::optional<QCoro::Task<>> &opened);

    FakeCrm m_fake;
    QString m_base;
    int m_counter = 0;
    std::shared_ptr<CachedCollectionStore> m_cache;
    // Kept for the whole test: a load uses its repository until it ends.
    std::unique_ptr<StaffMembersRepository> m_repository;
    // Fields keep the raw pointer they are given, so the host has to outlive them; they are locals
    // of a test, and the host is replaced only by the next init().
    std::unique_ptr<SheetHost> m_sheets;
};

void MemberPickerFieldTest::initTestCase()
{
    CrmApi::configure({FakeCrm::transport(), testLimits, 5ms});
}

// Runs before every test function and also before every data row, so the counter gives each its
// own base path: /t1, /t2 and so on. The storage and memory cache are new as well; the
// "unreachable without a device copy" row depends on that, since a directory cached by an earlier
// row would otherwise be found.
void MemberPickerFieldTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_cache = std::make_shared<CachedCollectionStore>(std::make_shared<MemorySecureStorage>(),
                                                      std::make_shared<FixedClock>(),
                                                      std::make_shared<CollectionMemoryCache>());
    m_repository = std::make_unique<StaffMembersRepository>(m_cache);
    m_sheets = std::make_unique<SheetHost>();
}

SessionData MemberPickerFieldTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@norte.es");
    s.accessToken = QStringLiteral("token");
    s.userId = 1;
    return s;
}

// The answer is scripted before the load starts, and setMembers() is awaited to its end. A refused
// or broken answer does not throw here; it shows in the field's state.
std::unique_ptr<MemberPickerFieldModel> MemberPickerFieldTest::loadedField(const FakeResponse &answer)
{
    m_fake.on("GET", membersPath, answer);
    auto field = std::make_unique<MemberPickerFieldModel>(m_sheets.get(), QStringLiteral("Responsables"));
    syncWait(field->setMembers(loadDirectory()));
    return field;
}

// The task runs up to its first suspension inside emplace(), so the sheet is already on top when
// topModel() is read. Null means the field opened nothing. The caller owns the task and must still
// await it, after closing the sheet if there is one.
MemberPickerSheetModel *MemberPickerFieldTest::openSheet(MemberPickerFieldModel &field,
                                                         std::optional<QCoro::Task<>> &opened)
{
    opened.emplace(field.open());
    return qobject_cast<MemberPickerSheetModel *>(m_sheets->topModel());
}

void MemberPickerFieldTest::rowFollowsTheDirectory_data()
{
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QList<qint64>>("selected");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("opens");

    const FakeResponse members = FakeResponse::json(directory());
    // Ids 3, 99, 1 give "Ana Pérez, Marta": names follow the directory, not the order of choice,
    // and 99 has no member to name.
    QTest::newRow("names in directory order, unknown ids unnamed")
        << members << QList<qint64>{3, 99, 1} << "Ana Pérez, Marta" << true;
    QTest::newRow("nobody chosen") << members << QList<qint64>{} << "Sin miembros seleccionados" << true;
    QTest::newRow("only unknown ids") << members << QList<qint64>{99} << "Sin miembros seleccionados" << true;
    QTest::newRow("empty directory") << FakeResponse::json(Json{{"items", Json::array()}}) << QList<qint64>{1}
                                     << "Sin miembros seleccionados" << true;
    // A 403 counts as a failure, so the row shows the error and stays shut, while an empty
    // directory above still opens.
    QTest::newRow("refused") << FakeResponse::json(Json{{"message", "Sin permiso"}}, 403) << QList<qint64>{1}
                             << "No se pudo cargar el equipo" << false;
    // No connection: the repository answers with its (missing) device copy, not a failure.
    QTest::newRow("unreachable without a device copy")
        << FakeResponse::close() << QList<qint64>{1} << "Sin miembros seleccionados" << true;
}

void MemberPickerFieldTest::rowFollowsTheDirectory()
{
    QFETCH(FakeResponse, answer);
    QFETCH(QList<qint64>, selected);
    QFETCH(QString, subtitle);
    QFETCH(bool, opens);

    auto field = loadedField(answer);
    field->setSelectedIds(selected);
    QCOMPARE(field->subtitle(), subtitle);
    QCOMPARE(field->looksEnabled(), opens);
    QCOMPARE(field->canOpen(), opens);

    std::optional<QCoro::Task<>> opened;
    MemberPickerSheetModel *sheet = openSheet(*field, opened);
    QCOMPARE(sheet != nullptr, opens);
    if (sheet) {
        QCOMPARE(sheet->title(), QStringLiteral("Responsables"));
        // Without the dismissal the open() task would stay suspended and the wait below would not
        // end. When no sheet opened, the task has to finish by itself.
        m_sheets->dismiss();
    }
    syncWait(std::move(*opened));
}

void MemberPickerFieldTest::rowWhileTheDirectoryLoads()
{
    // The 300 ms delay keeps the load unfinished while the checks up to the wait for `loading`
    // run.
    m_fake.on("GET", membersPath, FakeResponse::json(directory()).afterHeaders(300ms));
    MemberPickerFieldModel field(m_sheets.get(), QStringLiteral("Participantes"));
    QCOMPARE(field.subtitle(), QStringLiteral("Cargando miembros…"));
    QSignalSpy changes(&field, &MemberPickerFieldModel::stateChanged);
    QCoro::Task<> loading = field.setMembers(loadDirectory());
    QCOMPARE(field.subtitle(), QStringLiteral("Cargando miembros…"));
    // A loading row is not drawn as disabled, yet it cannot be opened: the two properties differ
    // here, and open() returns without adding a sheet.
    QVERIFY(field.looksEnabled());
    QVERIFY(!field.canOpen());
    syncWait(field.open());
    QCOMPARE(m_sheets->depth(), 0);

    syncWait(std::move(loading));
    QVERIFY(field.canOpen());
    QCOMPARE(field.subtitle(), QStringLiteral("Sin miembros seleccionados"));
    QVERIFY(changes.count() >= 1);
}

void MemberPickerFieldTest::disabledRowDoesNotOpen()
{
    auto field = loadedField(FakeResponse::json(directory()));
    field->setSelectedIds({2});
    field->setEnabled(false);
    QVERIFY(!field->looksEnabled());
    QVERIFY(!field->canOpen());
    // Disabling blocks opening but keeps the chosen names visible.
    QCOMPARE(field->subtitle(), QStringLiteral("Luis Gil"));
    syncWait(field->open());
    QCOMPARE(m_sheets->depth(), 0);
}

void MemberPickerFieldTest::choiceIsReportedOnlyThroughDone()
{
    auto field = loadedField(FakeResponse::json(directory()));
    QList<QList<qint64>> reported;
    // The calling sheet owns the choice: it takes every new set back into the field.
    connect(field.get(), &MemberPickerFieldModel::changed, field.get(), [&](const QList<qint64> &ids) {
        reported << ids;
        field->setSelectedIds(ids);
    });

    std::optional<QCoro::Task<>> opened;
    MemberPickerSheetModel *sheet = openSheet(*field, opened);
    QVERIFY(sheet);
    // Row 1 is Luis (id 2) and row 0 is Ana (id 1). Ticking them in this order separates two
    // orders: the list shows {1, 2}, while done() reports {2, 1}, the order of ticking.
    sheet->setChecked(1, true);
    sheet->setChecked(0, true);
    QCOMPARE(tickedIds(*sheet), (QList<qint64>{1, 2}));
    sheet->done();
    syncWait(std::move(*opened));
    QCOMPARE(reported, (QList<QList<qint64>>{{2, 1}}));
    QCOMPARE(field->subtitle(), QStringLiteral("Ana Pérez, Luis Gil"));

    // Reopened, both are ticked; changing the ticks and dismissing changes nothing.
    sheet = openSheet(*field, opened);
    QCOMPARE(tickedIds(*sheet), (QList<qint64>{1, 2}));
    sheet->setChecked(0, false);
    sheet->setChecked(2, true);
    QVERIFY(m_sheets->dismiss());
    syncWait(std::move(*opened));
    QCOMPARE(reported.size(), 1);
    QCOMPARE(field->selectedIds(), (QList<qint64>{2, 1}));
}

void MemberPickerFieldTest::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("empty") << "" << QStringList{"Ana Pérez", "Luis Gil", "Marta"};
    QTest::newRow("blanks only") << "   " << QStringList{"Ana Pérez", "Luis Gil", "Marta"};
    // Trimmed to "péREZ", the query matches "Pérez" whatever the case, the accented letter
    // included.
    QTest::newRow("name, any case, trimmed") << "  péREZ " << QStringList{"Ana Pérez"};
    QTest::newRow("part of an e-mail") << "@sur" << QStringList{"Luis Gil"};
    // Only "Marta" contains "ar"; no other name or address does, and her own e-mail is empty.
    QTest::newRow("name or e-mail") << "ar" << QStringList{"Marta"};
    QTest::newRow("nothing matches") << "zz" << QStringList{};
}

void MemberPickerFieldTest::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, listed);

    auto field = loadedField(FakeResponse::json(directory()));
    std::optional<QCoro::Task<>> opened;
    MemberPickerSheetModel *sheet = openSheet(*field, opened);
    QVERIFY(!sheet->noMatches());
    sheet->setSearchText(query);
    QCOMPARE(shownNames(*sheet), listed);
    QCOMPARE(sheet->noMatches(), listed.isEmpty());
    m_sheets->dismiss();
    syncWait(std::move(*opened));
}

void MemberPickerFieldTest::hiddenAndUnknownChoicesStay()
{
    auto field = loadedField(FakeResponse::json(directory()));
    field->setSelectedIds({99});
    QSignalSpy changed(field.get(), &MemberPickerFieldModel::changed);

    std::optional<QCoro::Task<>> opened;
    MemberPickerSheetModel *sheet = openSheet(*field, opened);
    // The row number counts listed rows, so the same index 0 means Ana now and Luis once the
    // search has narrowed the list.
    sheet->setChecked(0, true); // Ana
    sheet->setSearchText(QStringLiteral("luis"));
    QCOMPARE(tickedIds(*sheet), QList<qint64>{});
    sheet->setChecked(0, true); // Luis, the only one listed
    sheet->setSearchText(QString());
    QCOMPARE(tickedIds(*sheet), (QList<qint64>{1, 2}));
    sheet->done();
    syncWait(std::move(*opened));

    QCOMPARE(changed.count(), 1);
    // The unknown id 99 was chosen before the sheet opened and keeps its place in front; 1 and 2
    // follow as they were ticked.
    QCOMPARE(changed.at(0).at(0).value<QList<qint64>>(), (QList<qint64>{99, 1, 2}));
}

void MemberPickerFieldTest::emptyDirectoryOpensWithNoMatches()
{
    // The empty list comes under "data" here, where the other answers use "items"; the sheet must
    // open all the same and say that nothing matches.
    auto field = loadedField(FakeResponse::json(Json{{"data", Json::array()}}));
    std::optional<QCoro::Task<>> opened;
    MemberPickerSheetModel *sheet = openSheet(*field, opened);
    QVERIFY(sheet);
    QVERIFY(sheet->noMatches());
    sheet->done();
    syncWait(std::move(*opened));
}

// Runs on a QCoreApplication without a GUI. The .moc include has to follow because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(MemberPickerFieldTest)
#include "member_picker_field_test.moc"
