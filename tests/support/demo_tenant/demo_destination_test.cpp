// The destination preset of the demo: the helper run in a fresh home as scripts/run --demo runs
// it, and the destination read back through the app's own preferences.

#include "app/app_context_factory.h"
#include "app/brivanta_mobile_app.h"
#include "core/services/app_update_service.h"
#include "core/services/destination_store.h"
#include "tests/support/sync_wait.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace test_support;

class DemoDestinationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void presetOnceOnAFreshHome();

private:
    /// Runs the helper with `url`; its output, or a failure.
    QString preset(const QString &url);

    QTemporaryDir m_home;
};

void DemoDestinationTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The environment scripts/with_keyring gives the demo app; the helper inherits it.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral(".local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toUtf8());
    initialiseToolkit();
}

QString DemoDestinationTest::preset(const QString &url)
{
    QProcess helper;
    helper.start(QStringLiteral(VANTELIA_DEMO_DESTINATION_PATH), {QStringLiteral("--url"), url});
    if (!helper.waitForFinished(10000) || helper.exitStatus() != QProcess::NormalExit ||
        helper.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(helper.readAllStandardError());
    return QString::fromUtf8(helper.readAllStandardOutput());
}

void DemoDestinationTest::presetOnceOnAFreshHome()
{
    QVERIFY(preset(QStringLiteral("https://127.0.0.1:8443/")).contains(QStringLiteral("\"Vantelia Demo\"")));
    const DestinationStore store(devicePreferences());
    const std::optional<CrmDestination> active = syncWait(store.loadActive());
    QVERIFY(active.has_value());
    QCOMPARE(active->crmUrl, QStringLiteral("https://127.0.0.1:8443"));
    QCOMPARE(active->label, QStringLiteral("Vantelia Demo"));
    QCOMPARE(active->audience, CrmAudience::staff);
    QCOMPARE(syncWait(store.loadAll()).size(), size_t(1));
    // The demo app's update check asks the tenant.
    QCOMPARE(syncWait(devicePreferences()->getString(QString::fromLatin1(AppUpdateService::manifestHostKey))),
             std::optional<QString>(QStringLiteral("127.0.0.1:8443")));

    // Later runs leave the user's list alone, also when the user emptied it.
    QCOMPARE(preset(QStringLiteral("https://127.0.0.1:9443")), QString());
    QVERIFY(syncWait(store.loadActive()) == active);
    syncWait(store.saveAll({}));
    QCOMPARE(preset(QStringLiteral("https://127.0.0.1:8443")), QString());
    QVERIFY(syncWait(store.loadAll()).empty());
}

QTEST_MAIN(DemoDestinationTest)
#include "demo_destination_test.moc"
