/*
 * Each slot provokes one message, and the outcome is read from outside in this process's output
 * and exit status. The slots that need a QML error have make() build an object that reads a
 * property of null, either as it is created or as it is destroyed. How a slot disposes of that
 * object therefore decides when the TypeError comes.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// QML objects that meet a TypeError as they are made, and as they go.
const char errorWhenMade[] = "import QtQml\n"
                             "QtObject {\n"
                             "    property var row: null\n"
                             "    property int value: row.value\n"
                             "}\n";
// The failing read stays on the fourth line of both sources, because the expected output names
// qrc:/probe.qml:4.
const char errorWhenGone[] = "import QtQml\n"
                             "QtObject {\n"
                             "    property var row: null\n"
                             "    Component.onDestruction: row.value\n"
                             "}\n";

} // namespace

/// What qml_warning_guard_test runs one function at a time, as a child process.
class QmlWarningGuardProbe : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void metError() { delete make(errorWhenMade); }
    void expectedError()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("TypeError: Cannot read property")));
        delete make(errorWhenMade);
    }
    void errorAtDeferredDelete() { make(errorWhenGone)->deleteLater(); }
    void errorAfterTheTests() { m_late.reset(make(errorWhenGone)); }
    void plainWarning() { qWarning("a warning of no QML error"); }

private:
    QObject *make(const char *qml)
    {
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/probe.qml")));
        return component.create();
    }

    // Declared before m_late and so destroyed after it, which leaves the engine alive while the
    // late object's destruction handler runs.
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_late;
};

QTEST_GUILESS_MAIN(QmlWarningGuardProbe)

#include "qml_warning_guard_probe.moc"
