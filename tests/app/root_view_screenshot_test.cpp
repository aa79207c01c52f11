/*
 * Builds the app's real root view once over fake platform pieces, checks its title, its item
 * nesting and that the QML stack follows the navigator, then grabs it in light and in dark. The
 * test functions share that one view and the process-wide AppAppearance, and Qt Test runs them in
 * the order they are declared, so each leaves the stack at depth 1 and the theme light for what
 * follows. The pixel checks only look at lightness at a few points; the saved pictures are not
 * compared with stored ones.
 */
#include "app/brivanta_mobile_app.h"
#include "core/presentation/app_appearance.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QQuickItem>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

/// Renders the real root view in both themes and keeps the pictures for a person to look at.
class RootViewScreenshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void showsTheHomeInsideTheWrappers();
    void stackMirrorsTheNavigator();
    void rendersLightAndDark();

private:
    QImage shoot(const QString &name);
    QQuickItem *stack() const
    {
        return m_view->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
    }

    // Both fakes are handed out by address, so they are declared before the view: members are
    // destroyed in reverse order, which keeps them alive longer than it.
    FakeSystemTheme m_system{false};
    FakeAppLifecycle m_lifecycle;
    std::unique_ptr<BrivantaMobileApp> m_view;
};

void RootViewScreenshotTest::initTestCase()
{
    initialiseToolkit();
    AppAppearance::instance().setSystemTheme(&m_system);
    refuseUpdateChecks();

    m_view = std::make_unique<BrivantaMobileApp>(&m_lifecycle);
    QVERIFY2(m_view->window() != nullptr, qPrintable(m_view->errorText()));
    // Leaves a single entry without a model on the navigator, whatever the app opened first: the
    // depth of 1 that the tests start from.
    m_view->root().navigator()->replaceAll({BrivantaMobileApp::placeholderPageSource(), nullptr});
    m_view->window()->resize(1280, 720);
    m_view->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view->window()));
}

void RootViewScreenshotTest::cleanupTestCase()
{
    m_view.reset();
    // The appearance is a singleton that outlives this object, so its pointer to m_system is
    // cleared before the member goes.
    AppAppearance::instance().setSystemTheme(nullptr);
}

void RootViewScreenshotTest::showsTheHomeInsideTheWrappers()
{
    QCOMPARE(m_view->window()->title(), QStringLiteral("Vantelia"));
    QVERIFY(stack() != nullptr);
    QCOMPARE(stack()->property("depth").toInt(), 1);
    QCOMPARE(appMessengerKey().currentMessenger(), m_view->root().messenger());
    // Navigator inside the update host inside the backdrop.
    QQuickItem *host = stack()->parentItem();
    QCOMPARE(QByteArray(host->metaObject()->className()), QByteArray("AppUpdateHost"));
    // A prefix is enough here because the class name of a type written in QML carries a generated
    // suffix, such as _QMLTYPE_12.
    QVERIFY(
        QByteArray(host->parentItem()->parentItem()->metaObject()->className()).startsWith("AppBackdrop"));
}

void RootViewScreenshotTest::stackMirrorsTheNavigator()
{
    Navigator &navigator = *m_view->root().navigator();
    navigator.open({BrivantaMobileApp::placeholderPageSource(), nullptr});
    QTRY_COMPARE(stack()->property("depth").toInt(), 2);
    QVERIFY(navigator.back());
    QTRY_COMPARE(stack()->property("depth").toInt(), 1);
    navigator.replace({BrivantaMobileApp::placeholderPageSource(), nullptr});
    // The depth is 1 both before and after a replace and cannot show when the stack is done, so
    // the wait is on busy.
    QTRY_COMPARE(stack()->property("busy").toBool(), false);
    QCOMPARE(stack()->property("depth").toInt(), 1);
}

// A picture that cannot be written only gives a warning, since the checks run on the returned
// image and not on the file.
QImage RootViewScreenshotTest::shoot(const QString &name)
{
    const QImage image = grabAfter(m_view->window(), themeChangeDuration() + 300ms); // the change animation
    if (!saveScreenshot(image, QStringLiteral(VANTELIA_SCREENSHOT_DIR), name))
        qWarning("could not write %s", qPrintable(name));
    return image;
}

void RootViewScreenshotTest::rendersLightAndDark()
{
    QVERIFY(!AppAppearance::instance().dark());
    const QImage light = shoot(QStringLiteral("root_view_light"));
    QVERIFY(!light.isNull());
    QVERIFY2(lightness(light, 4, 4) > 200, "the light backdrop is light");
    QVERIFY2(lightness(light, light.width() - 4, light.height() - 4) > 200, "in every corner");

    AppAppearance::instance().toggle();
    QVERIFY(AppAppearance::instance().dark());
    const QImage dark = shoot(QStringLiteral("root_view_dark"));
    QVERIFY2(lightness(dark, 4, 4) < 60, "the dark backdrop is dark");
    QVERIFY2(lightness(dark, dark.width() - 4, dark.height() - 4) < 60, "in every corner");
    // The glow lightens the backdrop around its centre.
    QVERIFY(lightness(dark, int(dark.width() * 0.4), int(dark.height() * 0.275)) > lightness(dark, 4, 4));

    // The update notice as it shows over a screen.
    m_view->root().messenger()->showSnackBar({QStringLiteral("Hay una nueva versión de Vantelia (2.0.0)."),
                                              QStringLiteral("Actualizar"),
                                              [] {},
                                              {}});
    UI_VERIFY(waitNamed(m_view->window(), QStringLiteral("snackBar")));
    // The theme has not changed since the last picture, so the bar is what should make the two
    // differ.
    const QImage notice = shoot(QStringLiteral("root_view_dark_update_notice"));
    QVERIFY(notice != dark);
    m_view->root().messenger()->hideCurrentSnackBar();
    AppAppearance::instance().toggle();
}

QTEST_MAIN(RootViewScreenshotTest)
#include "root_view_screenshot_test.moc"
