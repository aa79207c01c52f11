#include "core/presentation/app_appearance.h"
#include "features/auth/camera_frame_source.h"
#include "features/auth/destination_dialogs.h"
#include "features/auth/destination_edit_dialog.h"
#include "features/auth/destination_settings_screen.h"
#include "image_frame_source.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/ui_input.h"
#include "tests/support/sync_wait.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_AuthPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The dialog host over the page, the snack bars over both.
const char hosts[] = R"(
    required property DialogHost dialogs
    required property AppMessenger messenger
    AppDialogHost { host: window.dialogs }
    AppSnackBarHost { messenger: window.messenger }
)";

CrmDestination destination(const char *id, const char *url, const char *label, CrmAudience audience)
{
    return {QString::fromLatin1(id), QString::fromLatin1(url), QString::fromUtf8(label), audience};
}

} // namespace

/// Renders the destination settings, their dialogs and the QR scanner under a display server
/// and keeps the pictures for a person to look at.
class AuthPagesScreenshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void settingsEmptyState();
    void settingsListAndDialogs();
    void scannerWithoutCamera();

private:
    QQuickWindow *show(const QUrl &page, QObject *model);
    QQuickItem *item(const char *name) const
    {
        return findItem(m_window->contentItem(), QLatin1String(name));
    }
    bool shoot(const QString &name);
    DestinationSettingsScreen *settingsScreen();

    QQmlEngine m_engine;
    Navigator m_navigator;
    DialogHost m_dialogs;
    AppMessenger m_messenger;
    std::shared_ptr<MemoryPreferences> m_preferences;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_model;
};

void AuthPagesScreenshotTest::initTestCase()
{
    prepareToolkit(m_engine);
    m_navigator.replaceAll({QUrl(QStringLiteral("qrc:/login.qml")), nullptr});
    collectQmlWarnings();
}

void AuthPagesScreenshotTest::init()
{
    clearQmlWarnings();
    m_preferences = std::make_shared<MemoryPreferences>();
}

void AuthPagesScreenshotTest::cleanup()
{
    m_dialogs.closeAll();
    m_window.reset();
    m_model.reset();
    QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
}

QQuickWindow *AuthPagesScreenshotTest::show(const QUrl &page, QObject *model)
{
    m_window = createPageWindow(m_engine, hosts, page, model,
                                {{QStringLiteral("dialogs"), QVariant::fromValue(&m_dialogs)},
                                 {QStringLiteral("messenger"), QVariant::fromValue(&m_messenger)}});
    return m_window.get();
}

bool AuthPagesScreenshotTest::shoot(const QString &name)
{
    // Dialogs and lists settle.
    return saveScreenshot(grabAfter(m_window.get(), 250ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR), name);
}

DestinationSettingsScreen *AuthPagesScreenshotTest::settingsScreen()
{
    DestinationSettingsContext context;
    context.navigator = &m_navigator;
    context.dialogs = &m_dialogs;
    context.messenger = &m_messenger;
    context.preferences = m_preferences;
    context.secureStorage = std::make_shared<MemorySecureStorage>();
    context.urlLauncher = std::make_shared<RecordingUrlLauncher>();
    context.clock = std::make_shared<FixedClock>();
    context.makeFrameSource = [] { return new ImageFrameSource; };
    auto *screen = new DestinationSettingsScreen(std::move(context));
    m_model.reset(screen);
    return screen;
}

void AuthPagesScreenshotTest::settingsEmptyState()
{
    DestinationSettingsScreen *screen = settingsScreen();
    QTRY_VERIFY(!screen->loading());
    QVERIFY(show(DestinationSettingsScreen::pageSource(), screen));
    QVERIFY(item("emptyState") && item("emptyState")->isVisible());
    QVERIFY(!item("destinationList")->isVisible());
    QVERIFY(item("createOwnCrmButton")->isVisible());
    QVERIFY(shoot(QStringLiteral("destination_settings_empty")));
}

void AuthPagesScreenshotTest::settingsListAndDialogs()
{
    syncWait(DestinationStore(m_preferences)
                 .saveAll({destination("a", "https://acme.vantelia.cloud", "Acme Taller", CrmAudience::staff),
                           destination("b", "https://crm.example.com/portal", "Portal de clientes",
                                       CrmAudience::portal)},
                          QStringLiteral("a")));
    DestinationSettingsScreen *screen = settingsScreen();
    QTRY_VERIFY(!screen->loading());
    QVERIFY(show(DestinationSettingsScreen::pageSource(), screen));
    QVERIFY(item("destinationList")->isVisible());
    QVERIFY(!item("emptyState")->isVisible());
    QVERIFY(item("footerScanButton")->isVisible());
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("destinationMarker")), 2);
    QVERIFY(shoot(QStringLiteral("destination_settings_list")));

    screen->addManually();
    QTRY_VERIFY(qobject_cast<DestinationEditDialog *>(m_dialogs.topModel()));
    QTRY_VERIFY(item("nameField") && item("addressField"));
    // The example tenant is the empty address's hint, inside the box, with no line under it.
    QQuickItem *addressHint = findItem(item("addressField"), QStringLiteral("hint"));
    QVERIFY(addressHint);
    QTRY_VERIFY(addressHint->isVisible());
    QCOMPARE(addressHint->property("text").toString(), QStringLiteral("brivanta o brivanta.vantelia.cloud"));
    QVERIFY(!findItem(item("addressField"), QStringLiteral("supportText"))->isVisible());
    QVERIFY(shoot(QStringLiteral("destination_edit_dialog")));
    showDark(true);
    const bool freshDark = shoot(QStringLiteral("destination_edit_dialog_dark"));
    showDark(false);
    QVERIFY(freshDark);
    QString typing;
    QVERIFY2(clickAndType(m_window.get(), item("addressField")->property("input").value<QQuickItem *>(),
                          QStringLiteral("acme"), &typing),
             qPrintable(typing));
    QTRY_VERIFY(!addressHint->isVisible());
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QTRY_VERIFY(addressHint->isVisible());
    qobject_cast<DestinationEditDialog *>(m_dialogs.topModel())->save();
    QTRY_COMPARE(findItem(item("nameField"), QStringLiteral("supportText"))->property("text").toString(),
                 QStringLiteral("Indica un nombre."));
    QCOMPARE(findItem(item("addressField"), QStringLiteral("supportText"))->property("text").toString(),
             QStringLiteral("Indica un tenant o una URL válida."));
    QVERIFY(shoot(QStringLiteral("destination_edit_dialog_invalid")));
    showDark(true);
    const bool dark = shoot(QStringLiteral("destination_edit_dialog_invalid_dark"));
    showDark(false);
    QVERIFY(dark);
    // Typing a name takes its refusal away; the address keeps its own.
    QString failure;
    QVERIFY2(clickAndType(m_window.get(), item("nameField")->property("input").value<QQuickItem *>(),
                          QStringLiteral("Taller"), &failure),
             qPrintable(failure));
    QTRY_VERIFY(!findItem(item("nameField"), QStringLiteral("supportText"))->isVisible());
    QVERIFY(findItem(item("addressField"), QStringLiteral("supportText"))->isVisible());
    m_dialogs.closeAll();

    screen->removeAt(1);
    QTRY_VERIFY(qobject_cast<DestinationRemovalDialog *>(m_dialogs.topModel()));
    QVERIFY(shoot(QStringLiteral("destination_removal_dialog")));
    m_dialogs.closeAll();

    // A look-alike name shows its encoded host.
    auto confirming = screen->confirmScannedServer(
        {QStringLiteral("https://аcme.vantelia.cloud"), QStringLiteral("Acme Taller")});
    QTRY_VERIFY(qobject_cast<ServerConfirmationDialog *>(m_dialogs.topModel()));
    QTRY_VERIFY(item("serverHost"));
    QCOMPARE(item("serverHost")->property("text").toString(), QStringLiteral("xn--cme-5cd.vantelia.cloud"));
    QVERIFY(shoot(QStringLiteral("server_confirmation_dialog")));
    m_dialogs.closeAll();
    QCOMPARE(syncWait(std::move(confirming)), std::optional<bool>());

    auto choosing = screen->chooseAudience();
    QTRY_VERIFY(qobject_cast<AudienceChoiceDialog *>(m_dialogs.topModel()));
    QTRY_VERIFY(item("staffButton"));
    QVERIFY(shoot(QStringLiteral("audience_choice_dialog")));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("staffButton")));
    QCOMPARE(syncWait(std::move(choosing)), std::optional<CrmAudience>(CrmAudience::staff));
}

void AuthPagesScreenshotTest::scannerWithoutCamera()
{
    // This machine has no camera: the page says so in Spanish instead of a preview.
    auto *screen =
        new TenantQrScannerScreen(&m_navigator, new CameraFrameSource, std::make_shared<FixedClock>());
    m_model.reset(screen);
    QVERIFY(show(TenantQrScannerScreen::pageSource(), screen));
    QVERIFY(item("cameraFailure")->isVisible());
    QCOMPARE(item("cameraFailureText")->property("text").toString(), CameraFrameSource::noCameraText());
    QVERIFY(!item("viewfinder")->isVisible());
    QVERIFY(!item("scanError")->isVisible());
    syncWait(screen->onDetect(BarcodeCapture{{ScannedBarcode{QStringLiteral("https://www.example.com")}}}));
    QTRY_VERIFY(item("scanError")->isVisible());
    QVERIFY(shoot(QStringLiteral("tenant_qr_scanner_no_camera")));
}

QTEST_MAIN(AuthPagesScreenshotTest)
#include "auth_pages_screenshot_test.moc"
