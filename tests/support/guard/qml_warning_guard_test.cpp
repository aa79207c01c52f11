/*
 * Starts the probe executable once per data row, with one function name as its argument, and
 * judges the finished process. A row holds that name, whether the exit code must be non-zero, and
 * a text the output must contain. The probe is a process of its own because some rows are meant to
 * fail, which here would fail this test instead.
 */
#include <QProcess>
#include <QTest>

/// The guard of every test, seen from outside: a probe run one function at a time.
class QmlWarningGuardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void judgesTheFunctionThatMetTheError_data();
    void judgesTheFunctionThatMetTheError();
};

void QmlWarningGuardTest::judgesTheFunctionThatMetTheError_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("said");
    const QString failed = QStringLiteral("FAIL!  : QmlWarningGuardProbe::%1() Received a warning that resulted in a "
                                          "failure:\nqrc:/probe.qml:%2: TypeError: Cannot read property 'value' of null");
    QTest::newRow("met in the function") << "metError" << true << failed.arg(QLatin1String("metError"), "4");
    QTest::newRow("expected with ignoreMessage")
        << "expectedError" << false << QStringLiteral("PASS   : QmlWarningGuardProbe::expectedError()");
    QTest::newRow("at a deferred delete after the function")
        << "errorAtDeferredDelete" << true << failed.arg(QLatin1String("errorAtDeferredDelete"), "4");
    // The object goes with the probe itself, when no function is running, so the expected text
    // names none.
    QTest::newRow("after the test functions")
        << "errorAfterTheTests" << true << QStringLiteral("outside its test functions: a QML error:\nqrc:/probe.qml:4: "
                                                          "TypeError: Cannot read property 'value' of null");
    QTest::newRow("a warning of no QML error")
        << "plainWarning" << false << QStringLiteral("QWARN  : QmlWarningGuardProbe::plainWarning() a warning of no QML error");
}

void QmlWarningGuardTest::judgesTheFunctionThatMetTheError()
{
    QFETCH(QString, function);
    QFETCH(bool, fails);
    QFETCH(QString, said);
    QProcess probe;
    // The guard writes its report of errors outside the functions to stderr, so both streams must
    // end up in the one output searched below.
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(VANTELIA_GUARD_PROBE), {function});
    QVERIFY(probe.waitForFinished(60000));
    const QString output = QString::fromUtf8(probe.readAll());
    // A crash must not pass for an expected failure, and the exit code means something only after
    // a normal exit.
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit, qPrintable(output));
    QVERIFY2((probe.exitCode() != 0) == fails, qPrintable(output));
    QVERIFY2(output.contains(said), qPrintable(output));
}

QTEST_GUILESS_MAIN(QmlWarningGuardTest)

#include "qml_warning_guard_test.moc"
