#pragma once

#include <QStringList>

class QQmlEngine;

/// A QML error fails the test that meets it. Every test built by vantelia_add_test or
/// vantelia_add_ui_test (or given vantelia_guard_qml_warnings) runs its QTest::qExec through the
/// guard: a warning of a QML error (a TypeError or ReferenceError, "Cannot read property",
/// "Binding loop", "Unable to assign") fails the test function that printed it, deferred deletes
/// after it included, unless the test expects it with QTest::ignoreMessage. One printed outside
/// the test functions (while the test object or the application goes) fails the run.
namespace test_support {

/// Whether `message` is a warning of one of the QML errors the guard fails on.
[[nodiscard]] bool isQmlErrorWarning(const QString &message);

/// For a Qt Quick Test, which runs no QTest::qExec: the setup's qmlEngineAvailable hands each
/// engine here, and the engine's errors fail the QML test function that met them.
void guardQmlEngine(QQmlEngine *engine);

/// From now on a warning that names one of the app's QML files (qrc:/) is kept for qmlWarnings()
/// and no other message reaches the output; a QML error still fails the test.
void collectQmlWarnings();
[[nodiscard]] const QStringList &qmlWarnings();
void clearQmlWarnings();

} // namespace test_support
