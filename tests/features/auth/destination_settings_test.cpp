#include "build_config.h"
#include "core/services/destination_store.h"
#include "core/services/session_store.h"
#include "features/auth/destination_dialogs.h"
#include "features/auth/destination_edit_dialog.h"
#include "features/auth/destination_settings_screen.h"
#include "image_frame_source.h"
#include "qr_test_images.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/sync_wait.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

CrmDestination destination(const char *id, const char *url, const char *label,
                           CrmAudience audience = CrmAudience::staff)
{
    return {QString::fromLatin1(id), QString::fromLatin1(url), QString::fromUtf8(label), audience};
}

QStringList idsOf(const std::vector<CrmDestination> &list)
{
    QStringList ids;
    for (const CrmDestination &d : list)
        ids << d.id;
    return ids;
}

/// The settings screen over in-memory storage, with the navigator, dialog host and
/// messenger of the app, and a scanner that sees the pictures the test shows it.
struct Fixture
{
    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::shared_ptr<MemorySecureStorage> secure = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
    Navigator navigator;
    DialogHost dialogs;
    AppMessenger messenger;
    QPointer<ImageFrameSource> camera;
    std::unique_ptr<DestinationSettingsScreen> screen;
    std::unique_ptr<QSignalSpy> finished;
    int settled = 0;

    Fixture() { navigator.replaceAll({QUrl(QStringLiteral("qrc:/login.qml")), nullptr}); }

    void seed(std::vector<CrmDestination> list, std::optional<QString> active)
    {
        syncWait(DestinationStore(preferences).saveAll(std::move(list), std::move(active)));
    }
    void seedSession(const QString &id)
    {
        secure->values[SessionStore::secureKey(id)] =
            QStringLiteral("{\"destinationId\":\"%1\",\"crmUrl\":\"https://x\",\"email\":\"a@b.c\","
                           "\"accessToken\":\"t\",\"audience\":\"staff\"}")
                .arg(id);
        secure->values[SessionStore::appLockKey(id)] = QStringLiteral("{\"salt\":\"s\"}");
    }
    [[nodiscard]] bool hasSessionAndPin(const QString &id) const
    {
        return secure->values.contains(SessionStore::secureKey(id)) &&
               secure->values.contains(SessionStore::appLockKey(id));
    }
    [[nodiscard]] std::vector<CrmDestination> stored() const
    {
        return syncWait(DestinationStore(preferences).loadAll());
    }
    [[nodiscard]] std::optional<QString> storedActive() const
    {
        const auto active = syncWait(DestinationStore(preferences).loadActive());
        return active ? std::optional<QString>(active->id) : std::nullopt;
    }

    bool open()
    {
        DestinationSettingsContext context;
        context.navigator = &navigator;
        context.dialogs = &dialogs;
        context.messenger = &messenger;
        context.preferences = preferences;
        context.secureStorage = secure;
        context.urlLauncher = launcher;
        context.clock = std::make_shared<FixedClock>();
        context.makeFrameSource = [this] {
            camera = new ImageFrameSource;
            return camera.data();
        };
        context.scanner.decoder.minimumInterval = 0ms;
        screen = std::make_unique<DestinationSettingsScreen>(std::move(context));
        finished = std::make_unique<QSignalSpy>(screen->tasks(), &ScreenTasks::settled);
        const bool loaded = QTest::qWaitFor([this] { return !screen->loading(); }, 5000);
        settled = int(finished->count()); // the first load may have ended before the spy began
        return loaded;
    }

    /// Waits for the next tap's action to end (with memory storage it may have ended already).
    bool settle()
    {
        const int target = ++settled;
        return QTest::qWaitFor([this, target] { return finished->count() >= target; }, 5000);
    }

    template <typename Dialog> Dialog *dialog()
    {
        const bool shown =
            QTest::qWaitFor([this] { return qobject_cast<Dialog *>(dialogs.topModel()) != nullptr; }, 5000);
        return shown ? qobject_cast<Dialog *>(dialogs.topModel()) : nullptr;
    }

    /// Fills the open edit dialog and saves it.
    bool saveDialog(const QString &name, const QString &address, bool portal)
    {
        auto *edit = dialog<DestinationEditDialog>();
        if (!edit)
            return false;
        edit->setName(name);
        edit->setAddress(address);
        edit->setPortal(portal);
        edit->save();
        return settle();
    }

    /// Starts a scan and shows the camera a code; true once the server confirmation is open.
    bool scanCode(const QString &text)
    {
        screen->scan();
        if (!QTest::qWaitFor([this] { return qobject_cast<TenantQrScannerScreen *>(navigator.topModel()); },
                             5000))
            return false;
        camera->show(qrCodeImage(text));
        return dialog<ServerConfirmationDialog>() != nullptr;
    }
};

const QString acmeCode =
    tenantConfigText(QStringLiteral("https://acme.vantelia.cloud"), QStringLiteral("Acme Taller"));

} // namespace

class DestinationSettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheStoredList();
    void readFailureShowsNoList();
    void firstAddedBecomesActive();
    void editDialogValidates();
    void editClearsSessionOnChangedAddressOrAudience_data();
    void editClearsSessionOnChangedAddressOrAudience();
    void editWhoseSessionClearingFailsSavesNothing();
    void cancelledEditChangesNothing();
    void removeConfirmed_data();
    void removeConfirmed();
    void removeDeclinedKeepsTheList();
    void selectActivatesAndSays();
    void failedSaveKeepsTheScreen();
    void scanAddsTheConfirmedServer();
    void scanOfAConfiguredServer_data();
    void scanOfAConfiguredServer();
    void scanEndsWithoutAnswer_data();
    void scanEndsWithoutAnswer();
    void confirmationShowsTheEncodedHost_data();
    void confirmationShowsTheEncodedHost();
    void ownCrmOpensTheCustomerAccountPage();
    void idsDifferWithinOneMicrosecond();
};

void DestinationSettingsTest::opensOnTheStoredList()
{
    Fixture f;
    f.seed({destination("a", "https://a.vantelia.cloud", "A"),
            destination("b", "https://b.example.com/crm", "B", CrmAudience::portal)},
           QStringLiteral("b"));
    QVERIFY(f.open());
    QVERIFY(!f.screen->loadFailed());
    QCOMPARE(idsOf(f.screen->destinationList()), QStringList({"a", "b"}));
    QCOMPARE(f.screen->activeId(), std::optional<QString>(QStringLiteral("b")));

    DestinationListModel *rows = f.screen->destinations();
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->data(rows->index(1), DestinationListModel::SubtitleRole).toString(),
             QStringLiteral("Portal cliente · https://b.example.com/crm"));
    QCOMPARE(rows->data(rows->index(0), DestinationListModel::SubtitleRole).toString(),
             QStringLiteral("Equipo · https://a.vantelia.cloud"));
    QCOMPARE(rows->data(rows->index(0), DestinationListModel::ActiveRole).toBool(), false);
    QCOMPARE(rows->data(rows->index(1), DestinationListModel::ActiveRole).toBool(), true);
}

void DestinationSettingsTest::readFailureShowsNoList()
{
    Fixture f;
    f.seed({destination("a", "https://a.vantelia.cloud", "A")}, QStringLiteral("a"));
    f.preferences->failReads = true;
    QVERIFY(f.open());
    QVERIFY(f.screen->loadFailed());
    QCOMPARE(f.screen->destinations()->rowCount(), 0);

    f.preferences->failReads = false;
    f.screen->reload();
    QVERIFY(f.settle());
    QVERIFY(!f.screen->loadFailed());
    QCOMPARE(f.screen->destinations()->rowCount(), 1);
}

void DestinationSettingsTest::firstAddedBecomesActive()
{
    Fixture f;
    QVERIFY(f.open());
    QCOMPARE(f.screen->destinations()->rowCount(), 0);

    f.screen->addManually();
    QVERIFY(f.saveDialog(QStringLiteral("  Taller Acme "), QStringLiteral(" ACME/ "), false));
    QCOMPARE(f.screen->destinationList().size(), std::size_t(1));
    const CrmDestination first = f.screen->destinationList().front();
    QCOMPARE(first.label, QStringLiteral("Taller Acme"));
    QCOMPARE(first.crmUrl, QStringLiteral("https://acme.vantelia.cloud"));
    QCOMPARE(first.audience, CrmAudience::staff);
    QVERIFY(QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+-[0-9]+")))
                .match(first.id)
                .hasMatch());
    QCOMPARE(f.screen->activeId(), std::optional<QString>(first.id));

    f.screen->addManually();
    QVERIFY(f.saveDialog(QStringLiteral("Portal"), QStringLiteral("https://crm.example.com/"), true));
    QCOMPARE(f.screen->destinationList().size(), std::size_t(2));
    QCOMPARE(f.screen->destinationList().back().audience, CrmAudience::portal);
    QCOMPARE(f.screen->destinationList().back().crmUrl, QStringLiteral("https://crm.example.com"));
    QCOMPARE(f.screen->activeId(), std::optional<QString>(first.id));
    // What the screen shows is what is stored.
    QCOMPARE(f.stored(), f.screen->destinationList());
    QCOMPARE(f.storedActive(), std::optional<QString>(first.id));
}

void DestinationSettingsTest::editDialogValidates()
{
    Fixture f;
    f.seed({destination("a", "https://a.vantelia.cloud", "A", CrmAudience::portal)}, QStringLiteral("a"));
    QVERIFY(f.open());

    f.screen->addManually();
    auto *added = f.dialog<DestinationEditDialog>();
    QVERIFY(added);
    QCOMPARE(added->title(), QStringLiteral("Añadir destino"));
    QVERIFY(!added->portal());
    QCOMPARE(added->addressField()->hint(), QStringLiteral("brivanta o brivanta.vantelia.cloud"));
    QVERIFY(added->addressField()->helpText().isEmpty());
    added->setName(QStringLiteral("   "));
    added->setAddress(QStringLiteral("http://a.vantelia.cloud"));
    added->save();
    QCOMPARE(added->nameError(), QStringLiteral("Indica un nombre."));
    QCOMPARE(added->addressError(), QStringLiteral("Indica un tenant o una URL válida."));
    // A user part would send the sign-in to the host after the "@".
    added->setName(QStringLiteral("A"));
    added->setAddress(QStringLiteral("https://a.vantelia.cloud@evil.example"));
    added->save();
    QCOMPARE(added->nameError(), QString());
    QCOMPARE(added->addressError(), QStringLiteral("Indica un tenant o una URL válida."));
    QTest::qWait(20);
    QCOMPARE(f.dialogs.topModel(), added); // it stays open
    added->cancel();
    QVERIFY(f.settle());
    QCOMPARE(f.dialogs.depth(), 0);

    f.screen->editAt(0);
    auto *edited = f.dialog<DestinationEditDialog>();
    QVERIFY(edited);
    QCOMPARE(edited->title(), QStringLiteral("Editar destino"));
    QCOMPARE(edited->name(), QStringLiteral("A"));
    QCOMPARE(edited->address(), QStringLiteral("https://a.vantelia.cloud"));
    QVERIFY(edited->portal());
    edited->cancel();
    QVERIFY(f.settle());
}

void DestinationSettingsTest::editClearsSessionOnChangedAddressOrAudience_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("portal");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("label only") << "Renombrado"
                                << "https://a.vantelia.cloud" << false << false;
    QTest::newRow("same address typed differently") << "A"
                                                    << "A" << false << false;
    QTest::newRow("address") << "A"
                             << "https://otro.example.com" << false << true;
    QTest::newRow("audience") << "A"
                              << "https://a.vantelia.cloud" << true << true;
}

void DestinationSettingsTest::editClearsSessionOnChangedAddressOrAudience()
{
    QFETCH(QString, label);
    QFETCH(QString, address);
    QFETCH(bool, portal);
    QFETCH(bool, cleared);

    Fixture f;
    f.seed({destination("a", "https://a.vantelia.cloud", "A"),
            destination("b", "https://b.vantelia.cloud", "B")},
           QStringLiteral("b"));
    f.seedSession(QStringLiteral("a"));
    f.seedSession(QStringLiteral("b"));
    QVERIFY(f.open());

    f.screen->editAt(0);
    QVERIFY(f.saveDialog(label, address, portal));
    QCOMPARE(f.hasSessionAndPin(QStringLiteral("a")), !cleared);
    QVERIFY(!f.secure->values.contains(SessionStore::secureKey(QStringLiteral("a"))) == cleared);
    QVERIFY(!f.secure->values.contains(SessionStore::appLockKey(QStringLiteral("a"))) == cleared);
    QVERIFY(f.hasSessionAndPin(QStringLiteral("b")));
    // Either way the edited destination moves to the end; the active one stays.
    QCOMPARE(idsOf(f.stored()), QStringList({"b", "a"}));
    QCOMPARE(f.stored().back().label, label);
    QCOMPARE(f.storedActive(), std::optional<QString>(QStringLiteral("b")));
}

void DestinationSettingsTest::editWhoseSessionClearingFailsSavesNothing()
{
    Fixture f;
    f.seed({destination("a", "https://a.vantelia.cloud", "A"),
            destination("b", "https://b.vantelia.cloud", "B")},
           QStringLiteral("a"));
    f.seedSession(QStringLiteral("a"));
    QVERIFY(f.open());
    f.secure->failRemoves = true;
    const int writes = f.preferences->writeCount;

    f.screen->editAt(0);
    QVERIFY(f.saveDialog(QStringLiteral("A"), QStringLiteral("https://nuevo.example.com"), false));
    QCOMPARE(f.preferences->writeCount, writes);
    QCOMPARE(idsOf(f.screen->destinationList()), QStringList({"a", "b"}));
    QCOMPARE(f.screen->destinationList().front().crmUrl, QStringLiteral("https://a.vantelia.cloud"));
    QCOMPARE(f.stored().front().crmUrl, QStringLiteral("https://a.vantelia.cloud"));
}

void DestinationSettingsTest::cancelledEditChangesNothing()
{
    Fixture f;
    f.seed({destination("a", "https://a.vantelia.cloud", "A")}, QStringLiteral("a"));
    QVERIFY(f.open());
    const int writes = f.preferences->writeCount;
    f.screen->editAt(0);
    QVERIFY(f.dialog<DestinationEditDialog>());
    QVERIFY(f.dialogs.dismiss());
    QVERIFY(f.settle());
    QCOMPARE(f.preferences->writeCount, writes);
    QCOMPARE(idsOf(f.screen->destinationList()), QStringList({"a"}));
}

void DestinationSettingsTest::removeConfirmed_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("active");
    QTest::addColumn<int>("removedRow");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("activeAfter"); ///< empty: none
    QTest::newRow("the active one") << QStringList{"a", "b", "c"} << "b" << 1 << QStringList{"a", "c"} << "a";
    QTest::newRow("another one") << QStringList{"a", "b", "c"} << "c" << 0 << QStringList{"b", "c"} << "c";
    QTest::newRow("the only one") << QStringList{"a"} << "a" << 0 << QStringList{} << "";
}

void DestinationSettingsTest::removeConfirmed()
{
    QFETCH(QStringList, ids);
    QFETCH(QString, active);
    QFETCH(int, removedRow);
    QFETCH(QStringList, remaining);
    QFETCH(QString, activeAfter);

    Fixture f;
    std::vector<CrmDestination> list;
    for (const QString &id : ids)
        list.push_back(
            {id, QStringLiteral("https://%1.vantelia.cloud").arg(id), id.toUpper(), CrmAudience::staff});
    f.seed(list, active);
    f.seedSession(ids[removedRow]);
    QVERIFY(f.open());

    f.screen->removeAt(removedRow);
    auto *confirm = f.dialog<DestinationRemovalDialog>();
    QVERIFY(confirm);
    QCOMPARE(confirm->message(),
             QStringLiteral("Se eliminará %1 de este dispositivo.").arg(ids[removedRow].toUpper()));
    confirm->answer(true);
    QVERIFY(f.settle());

    QCOMPARE(idsOf(f.screen->destinationList()), remaining);
    QCOMPARE(idsOf(f.stored()), remaining);
    const std::optional<QString> expected =
        activeAfter.isEmpty() ? std::nullopt : std::optional<QString>(activeAfter);
    QCOMPARE(f.screen->activeId(), expected);
    QCOMPARE(f.storedActive(), expected);
    QCOMPARE(f.screen->destinations()->rowCount(), int(remaining.size()));
    // Removing a destination does not touch its stored session and PIN.
    QVERIFY(f.hasSessionAndPin(ids[removedRow]));
}

void DestinationSettingsTest::removeDeclinedKeepsTheList()
{
    Fixture f;
    f.seed({destination("a", "https://a.vantelia.cloud", "A")}, QStringLiteral("a"));
    QVERIFY(f.open());
    f.screen->removeAt(0);
    auto *confirm = f.dialog<DestinationRemovalDialog>();
    QVERIFY(confirm);
    confirm->answer(false);
    QVERIFY(f.settle());
    f.screen->removeAt(0);
    QVERIFY(f.dialog<DestinationRemovalDialog>());
    QVERIFY(f.dialogs.dismiss());
    QVERIFY(f.settle());
    QCOMPARE(idsOf(f.stored()), QStringList({"a"}));
    QCOMPARE(f.screen->activeId(), std::optional<QString>(QStringLiteral("a")));
}

void DestinationSettingsTest::selectActivatesAndSays()
{
    Fixture f;
    f.seed({destination("a", "https://a.vantelia.cloud", "A"),
            destination("b", "https://b.vantelia.cloud", "Taller B")},
           QStringLiteral("a"));
    QVERIFY(f.open());
    f.screen->selectAt(1);
    QVERIFY(f.settle());
    QCOMPARE(f.screen->activeId(), std::optional<QString>(QStringLiteral("b")));
    QCOMPARE(f.storedActive(), std::optional<QString>(QStringLiteral("b")));
    QCOMPARE(idsOf(f.stored()), QStringList({"a", "b"}));
    QCOMPARE(f.messenger.text(), QStringLiteral("Taller B seleccionado para este dispositivo."));
    QCOMPARE(f.navigator.depth(), 1); // nothing closes
}

void DestinationSettingsTest::failedSaveKeepsTheScreen()
{
    Fixture f;
    f.seed({destination("a", "https://a.vantelia.cloud", "A"),
            destination("b", "https://b.vantelia.cloud", "B")},
           QStringLiteral("a"));
    QVERIFY(f.open());
    f.preferences->failWrites = true;
    f.screen->selectAt(1);
    QVERIFY(f.settle());
    QCOMPARE(f.screen->activeId(), std::optional<QString>(QStringLiteral("a")));
    QVERIFY(!f.messenger.visible());

    f.screen->addManually();
    QVERIFY(f.saveDialog(QStringLiteral("C"), QStringLiteral("c"), false));
    QCOMPARE(idsOf(f.screen->destinationList()), QStringList({"a", "b"}));
}

void DestinationSettingsTest::scanAddsTheConfirmedServer()
{
    Fixture f;
    f.seed({destination("a", "https://a.vantelia.cloud", "A")}, QStringLiteral("a"));
    QVERIFY(f.open());

    QVERIFY(f.scanCode(acmeCode));
    QCOMPARE(f.navigator.depth(), 1); // the scanner has closed
    QVERIFY(!f.camera);               // and its camera is released with it
    auto *confirm = f.dialog<ServerConfirmationDialog>();
    QCOMPARE(confirm->tenantName(), QStringLiteral("Acme Taller"));
    QCOMPARE(confirm->host(), QStringLiteral("acme.vantelia.cloud"));
    QCOMPARE(confirm->address(), QStringLiteral("https://acme.vantelia.cloud"));
    QCOMPARE(confirm->labels().notice,
             QStringLiteral("Las credenciales de acceso se enviarán únicamente a este servidor HTTPS."));
    confirm->answer(true);

    auto *audience = f.dialog<AudienceChoiceDialog>();
    QVERIFY(audience);
    audience->choose(true);
    QVERIFY(f.settle());

    const std::vector<CrmDestination> list = f.stored();
    QCOMPARE(list.size(), std::size_t(2));
    QCOMPARE(list.back().crmUrl, QStringLiteral("https://acme.vantelia.cloud"));
    QCOMPARE(list.back().label, QStringLiteral("Acme Taller"));
    QCOMPARE(list.back().audience, CrmAudience::portal);
    QCOMPARE(f.storedActive(), std::optional<QString>(list.back().id));
    QCOMPARE(f.messenger.text(), QStringLiteral("Portal cliente configurado. Ya puedes iniciar sesión."));
}

void DestinationSettingsTest::scanOfAConfiguredServer_data()
{
    QTest::addColumn<bool>("portal");
    QTest::addColumn<bool>("reused");
    QTest::newRow("same address and audience") << false << true;
    QTest::newRow("same address, other audience") << true << false;
}

void DestinationSettingsTest::scanOfAConfiguredServer()
{
    QFETCH(bool, portal);
    QFETCH(bool, reused);

    Fixture f;
    f.seed({destination("acme", "https://acme.vantelia.cloud", "Viejo"),
            destination("b", "https://b.vantelia.cloud", "B")},
           QStringLiteral("b"));
    f.seedSession(QStringLiteral("acme"));
    QVERIFY(f.open());

    QVERIFY(f.scanCode(acmeCode));
    f.dialog<ServerConfirmationDialog>()->answer(true);
    QVERIFY(f.dialog<AudienceChoiceDialog>());
    f.dialog<AudienceChoiceDialog>()->choose(portal);
    QVERIFY(f.settle());

    const std::vector<CrmDestination> list = f.stored();
    if (reused) {
        QCOMPARE(idsOf(list), QStringList({"b", "acme"}));
        QCOMPARE(list.back().label, QStringLiteral("Acme Taller"));
    } else {
        QCOMPARE(list.size(), std::size_t(3));
        QCOMPARE(idsOf(list).mid(0, 2), QStringList({"acme", "b"}));
        QCOMPARE(list.back().audience, CrmAudience::portal);
    }
    QCOMPARE(f.storedActive(), std::optional<QString>(list.back().id));
    QVERIFY(f.hasSessionAndPin(QStringLiteral("acme")));
    QCOMPARE(f.messenger.text(),
             QStringLiteral("%1 configurado. Ya puedes iniciar sesión.")
                 .arg(portal ? QStringLiteral("Portal cliente") : QStringLiteral("Equipo")));
}

void DestinationSettingsTest::scanEndsWithoutAnswer_data()
{
    QTest::addColumn<int>("step"); ///< 0 back from the scanner, 1 "Cancelar", 2 dismissed, 3 no audience
    QTest::newRow("back from the scanner") << 0;
    QTest::newRow("server not trusted") << 1;
    QTest::newRow("confirmation dismissed") << 2;
    QTest::newRow("audience dismissed") << 3;
}

void DestinationSettingsTest::scanEndsWithoutAnswer()
{
    QFETCH(int, step);
    Fixture f;
    QVERIFY(f.open());
    const int writes = f.preferences->writeCount;
    if (step == 0) {
        f.screen->scan();
        QVERIFY(QTest::qWaitFor([&f] { return f.navigator.depth() == 2; }, 5000));
        QVERIFY(f.navigator.back());
    } else {
        QVERIFY(f.scanCode(acmeCode));
        if (step == 1)
            f.dialog<ServerConfirmationDialog>()->answer(false);
        else if (step == 2)
            QVERIFY(f.dialogs.dismiss());
        else {
            f.dialog<ServerConfirmationDialog>()->answer(true);
            QVERIFY(f.dialog<AudienceChoiceDialog>());
            QVERIFY(f.dialogs.dismiss());
        }
    }
    QVERIFY(f.settle());
    QCOMPARE(f.preferences->writeCount, writes);
    QVERIFY(f.stored().empty());
    QVERIFY(!f.messenger.visible());
}

void DestinationSettingsTest::confirmationShowsTheEncodedHost_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::newRow("plain") << "https://acme.vantelia.cloud/crm"
                           << "acme.vantelia.cloud";
    QTest::newRow("accented") << QStringLiteral("https://bücher.example") << "xn--bcher-kva.example";
    QTest::newRow("cyrillic look-alike")
        << QStringLiteral("https://аcme.vantelia.cloud") << "xn--cme-5cd.vantelia.cloud";
    QTest::newRow("user part before the host") << "https://acme.vantelia.cloud@evil.example"
                                               << "evil.example";
    QTest::newRow("with port") << "https://acme.example:8443"
                               << "acme.example";
    QTest::newRow("no host") << "acme"
                             << "acme";
}

void DestinationSettingsTest::confirmationShowsTheEncodedHost()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QCOMPARE(ServerConfirmationDialog::displayHost(address), host);
}

void DestinationSettingsTest::ownCrmOpensTheCustomerAccountPage()
{
    Fixture f;
    QVERIFY(f.open());
    f.screen->createOwnCrm();
    QCOMPARE(f.launcher->opened, QList<QUrl>({QUrl(QString::fromUtf8(BuildConfig::customerAccountUrl))}));
    QCOMPARE(f.launcher->opened.front().scheme(), QStringLiteral("https"));
    QVERIFY(!f.messenger.visible());

    f.launcher->succeed = false;
    f.screen->createOwnCrm();
    QCOMPARE(f.messenger.text(),
             QStringLiteral("No se ha podido abrir el panel de Vantelia. Inténtalo de nuevo."));
    QVERIFY(f.messenger.current()->duration == std::optional<std::chrono::milliseconds>(4s));
}

void DestinationSettingsTest::idsDifferWithinOneMicrosecond()
{
    const QString first = DestinationSettingsScreen::makeDestinationId(1700000000123456);
    const QString second = DestinationSettingsScreen::makeDestinationId(1700000000123456);
    QVERIFY(first.startsWith(QStringLiteral("1700000000123456-")));
    QVERIFY(first != second);
    bool ok = false;
    const qulonglong random = first.section(QLatin1Char('-'), 1).toULongLong(&ok);
    QVERIFY(ok);
    QVERIFY(random < (qulonglong(1) << 32));
}

QTEST_MAIN(DestinationSettingsTest)
#include "destination_settings_test.moc"
