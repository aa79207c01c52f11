/*
 * Walks one QML window through its pages and photographs each in both themes, checking that a
 * corner has a plausible brightness and that no two pictures are equal. The engine, fixtures and
 * window are built once and shared by the rows, so each row first closes the sheets and dialogs an
 * earlier one left open. The pictures are kept from row to row for the comparison.
 */
#include "screen_kit_fixtures.h"

#include "core/presentation/app_appearance.h"
#include "tests/support/screenshot_harness.h"

#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)

using namespace test_support;
using namespace std::chrono_literals;

/// Renders every shared screen component, light and dark, into PNGs a person looks at.
class ScreenKitGalleryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void rendersEveryPage_data();
    void rendersEveryPage();

private:
    QImage shoot(const QString &name);

    // Declared before the window, so that the window is destroyed first even if the cleanup did
    // not run.
    std::unique_ptr<QQmlEngine> m_engine;
    ScreenKitFixtures *m_fixtures = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    // Pictures of the rows run so far, by file name without extension.
    QMap<QString, QImage> m_shots;
};

void ScreenKitGalleryTest::initTestCase()
{
    // Fixed before any QML loads, so that text formatted with the default locale does not vary
    // with the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_engine = std::make_unique<QQmlEngine>();
    prepareToolkit(*m_engine);
    m_fixtures = new ScreenKitFixtures(this);
    // Registered before the component is loaded, so that its import can resolve. The engine does
    // not own the instance; its parent, this test, keeps it alive longer than the engine.
    qmlRegisterSingletonInstance("Vantelia.Tests", 1, 0, "Fixtures", m_fixtures);
    QQmlComponent component(m_engine.get(), QUrl::fromLocalFile(QStringLiteral(VANTELIA_GALLERY_QML)));
    QObject *created = component.isReady() ? component.create() : nullptr;
    QVERIFY2(created != nullptr, qPrintable(component.errorString()));
    m_window.reset(qobject_cast<QQuickWindow *>(created));
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void ScreenKitGalleryTest::cleanupTestCase()
{
    m_fixtures->closeAll();
    m_window.reset();
    m_engine.reset();
}

QImage ScreenKitGalleryTest::shoot(const QString &name)
{
    // The theme change and the cards' entry have settled by then.
    const QImage image = grabAfter(m_window.get(), themeChangeDuration() + 400ms);
    // A picture that cannot be written only warns; the checks work on the image in memory.
    if (!saveScreenshot(image, QStringLiteral(VANTELIA_SCREENSHOT_DIR), name))
        qWarning("could not write %s", qPrintable(name));
    return image;
}

void ScreenKitGalleryTest::rendersEveryPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    // The number goes to the window's page property and also selects the setup in
    // rendersEveryPage().
    QTest::newRow("state") << 0 << "screen_kit_state";
    QTest::newRow("operation") << 1 << "screen_kit_operation";
    QTest::newRow("choices and date picker") << 2 << "screen_kit_choices_date_picker";
    QTest::newRow("sheet and time picker") << 3 << "screen_kit_sheet_time_picker";
}

void ScreenKitGalleryTest::rendersEveryPage()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    m_fixtures->closeAll();
    m_window->setProperty("page", page);
    if (page == 2) {
        // The reload stays pending until finishReload() at the end of the row, so both themes are
        // photographed while it runs.
        m_fixtures->refresher()->pull();
        SnackBar done;
        done.text = QStringLiteral("Tarea completada: Llamar al cliente");
        done.icon = QStringLiteral("check_circle");
        done.backgroundColor = QColor(0x4C, 0xA8, 0x78);
        done.foregroundColor = Qt::white;
        done.duration = std::nullopt;
        m_fixtures->messenger()->showSnackBar(done);
        m_fixtures->pickDate(2025, 2, 3);
    } else if (page == 3) {
        // The messenger is shared by the rows, so the bar shown for page 2 is cleared first.
        m_fixtures->messenger()->clearSnackBars();
        m_fixtures->messenger()->showSnackBar({QStringLiteral("No se pudo descartar el cambio local."),
                                               QStringLiteral("Reintentar"), [] {}, std::nullopt});
        m_fixtures->openSheet(QUrl::fromLocalFile(QStringLiteral(VANTELIA_GALLERY_SHEET_QML)), true);
        m_fixtures->pickTime(21, 40);
    }

    for (const bool dark : {false, true}) {
        showDark(dark);
        QCOMPARE(AppAppearance::instance().dark(), dark);
        const QString shot = name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
        const QImage image = shoot(shot);
        QVERIFY(!image.isNull());
        // The backdrop shows in the corner, under the scrim while a sheet or dialog is open.
        const int corner = lightness(image, 4, 4);
        // The floor drops with what is open: 200 with nothing, 140 under the date dialog, 90 under
        // a sheet and a dialog. A light corner of 150 thus passes on page 2 but fails on page 0.
        const int lightFloor = page == 3 ? 90 : page == 2 ? 140 : 200;
        QVERIFY2(dark ? corner < 60 : corner > lightFloor,
                 qPrintable(shot + QStringLiteral(": %1").arg(corner)));
        // Compares with the earlier rows and with this page's other theme, which catches a page or
        // theme that did not change. The picture is inserted only afterwards, or it would match
        // itself.
        for (auto it = m_shots.cbegin(); it != m_shots.cend(); ++it)
            QVERIFY2(it.value() != image, qPrintable(shot + QStringLiteral(" looks like ") + it.key()));
        m_shots.insert(shot, image);
    }
    AppAppearance::instance().toggle();
    // Only page 2 started a reload, and closeAll() in the next row would not end it.
    if (page == 2)
        m_fixtures->finishReload();
}

QTEST_MAIN(ScreenKitGalleryTest)
#include "screen_kit_gallery_test.moc"
