#include "qml_warning_guard.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QQmlEngine>
#include <QQmlError>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace test_support {

namespace {

// QTest's own handler while the test functions run; null outside them.
QtMessageHandler testlibHandler = nullptr;
// The one found at start-up (Qt's default output when null).
QtMessageHandler startupHandler = nullptr;
bool collecting = false;
QStringList collected;
int errorsOutsideTests = 0;

void keep(QtMsgType type, const QString &message)
{
    if (collecting && type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/")))
        collected << message;
}

bool isError(QtMsgType type, const QString &message)
{
    return type == QtWarningMsg && isQmlErrorWarning(message);
}

// QTest fails the current function on a warning it was told to fail on, and only after it has
// looked for it among the messages the test expects (QTest::ignoreMessage): the guard tells it
// just before it hands the message on.
void failCurrentTestOn(const QString &message)
{
    QTest::failOnWarning(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(message) +
                                            QLatin1Char('$')));
}

void outsideTests(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    keep(type, message);
    const bool error = isError(type, message);
    if (error) {
        ++errorsOutsideTests;
        std::fprintf(stderr, "FAIL!  : %s, outside its test functions: a QML error:\n",
                     qPrintable(QCoreApplication::applicationName()));
    }
    if (collecting && !error)
        return;
    if (startupHandler != nullptr)
        startupHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void duringTests(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (testlibHandler == nullptr) {
        outsideTests(type, context, message);
        return;
    }
    keep(type, message);
    const bool error = isError(type, message);
    if (error)
        failCurrentTestOn(message);
    if (!collecting || error)
        testlibHandler(type, context, message);
}

// Before the test object is made and after it has gone, a QML error fails the whole run: the
// exit status is set once the rest has closed.
struct OutsideTests
{
    OutsideTests() { startupHandler = qInstallMessageHandler(outsideTests); }
    ~OutsideTests()
    {
        if (errorsOutsideTests > 0) {
            std::fflush(nullptr);
            std::_Exit(1);
        }
    }
    OutsideTests(const OutsideTests &) = delete;
    OutsideTests &operator=(const OutsideTests &) = delete;
};
const OutsideTests outside;

int runGuarded(QObject *testObject, int argc, char **argv)
{
    // What QTest::qExec does, with the guard over the handler QTest installs for the run.
    QTest::qInit(testObject, argc, argv);
    testlibHandler = qInstallMessageHandler(duringTests);
    const int failures = QTest::qRun();
    QTest::qCleanup();
    testlibHandler = nullptr;
    return failures;
}

} // namespace

bool isQmlErrorWarning(const QString &message)
{
    static const QRegularExpression kinds(
        QStringLiteral("\\b(TypeError|ReferenceError)\\b|Cannot read property|Binding loop|Unable to assign"));
    return message.contains(kinds);
}

void guardQmlEngine(QQmlEngine *engine)
{
    // The engine tells of an error before it prints it.
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings) {
            if (const QString text = warning.toString(); isError(warning.messageType(), text))
                failCurrentTestOn(text);
        }
    });
}

void collectQmlWarnings()
{
    collecting = true;
}

const QStringList &qmlWarnings()
{
    return collected;
}

void clearQmlWarnings()
{
    collected.clear();
}

} // namespace test_support

// Every test's QTest::qExec comes here (the linker's --wrap, see vantelia_guard_qml_warnings).
extern "C" int __wrap__ZN5QTest5qExecEP7QObjectiPPc(QObject *testObject, int argc, char **argv)
{
    return test_support::runGuarded(testObject, argc, argv);
}

extern "C" int __wrap__ZN5QTest5qExecEP7QObjectRK5QListI7QStringE(QObject *testObject,
                                                                   const QStringList &arguments)
{
    QList<QByteArray> kept;
    QList<char *> argv;
    for (const QString &argument : arguments)
        kept << argument.toLocal8Bit();
    for (QByteArray &argument : kept)
        argv << argument.data();
    argv << nullptr;
    return test_support::runGuarded(testObject, int(kept.size()), argv.data());
}
