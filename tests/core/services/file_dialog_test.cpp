/*
 * Opens the toolkit's file dialog through DialogFilePicker in a real window and checks what the
 * picker's task yields. init() builds a DialogHost and a window that shows its dialogs; a test
 * starts pickFiles() without waiting, finds the dialog in the window's item tree, then rejects or
 * accepts it, and only after that does the task end. The two picker tests also require that the
 * host is empty again and that no QML warning was gathered since init(). The camera dialog is
 * compiled but not opened.
 */
#include "core/presentation/camera_capture.h"
#include "core/presentation/dialog_file_picker.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML modules have to be imported by name, or their types are not registered and
// the QML imports fail at run time.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)

using namespace test_support;

namespace {

// Goes into the text of the root window. The property is required, so creating the window without
// a dialogHost value, which init() supplies, would fail.
const QByteArray hostMembers = R"(
    required property DialogHost dialogHost
    AppDialogHost { host: window.dialogHost }
)";

// Shared by the test and the running coroutine, so it stays alive even if the test returns early
// on a failed check.
template <typename T> struct Pending
{
    std::optional<T> value;
    bool done = false;
};

// Takes both arguments by value, so the coroutine frame owns them after the caller has moved on.
// If the task throws, done stays false and the waiting test fails by time-out.
template <typename T> QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<Pending<T>> into)
{
    into->value.emplace(co_await std::move(task));
    // Set after the value, so whoever sees done can read the value.
    into->done = true;
}

} // namespace

/// The toolkit's file dialog opened by the picker over a window's dialog host, as the root view
/// shows it.
class FileDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cancelGivesNothing();
    void chosenFileGivesItsPath();
    void cameraDialogLoads();

private:
    QObject *openedDialog();

    // Declared first and therefore destroyed last, after the window that was created from it.
    QQmlEngine m_engine;
    std::unique_ptr<DialogHost> m_host;
    std::unique_ptr<QQuickWindow> m_window;
};

void FileDialogTest::initTestCase()
{
    collectQmlWarnings();
    prepareToolkit(m_engine);
}

void FileDialogTest::init()
{
    clearQmlWarnings();
    m_host = std::make_unique<DialogHost>();
    // The window gets only a plain pointer to the host, so the host must exist before it and
    // outlive it.
    m_window = createWindow(m_engine, themedWindowQml(QSize(900, 700), hostMembers),
                            QUrl(QStringLiteral("qrc:/file_dialog_window.qml")),
                            {{QStringLiteral("dialogHost"), QVariant::fromValue(m_host.get())}});
    QVERIFY(m_window);
}

void FileDialogTest::cleanup()
{
    // The window goes first, because its QML still refers to the host.
    m_window.reset();
    m_host.reset();
}

// Waits for the item that holds the dialog's content, takes the object it loaded, finds the file
// dialog inside it and waits until that is visible. Gives null when a step fails, so callers must
// check the result before they use it.
QObject *FileDialogTest::openedDialog()
{
    QQuickItem *loader = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (loader = findItem(m_window->contentItem(), QStringLiteral("dialogContent"))); }))
        return nullptr;
    auto *item = loader->property("item").value<QObject *>();
    if (!item)
        return nullptr;
    QObject *dialog = item->findChild<QObject *>(QStringLiteral("fileDialog"));
    if (!dialog || !QTest::qWaitFor([dialog] { return dialog->property("visible").toBool(); }))
        return nullptr;
    return dialog;
}

void FileDialogTest::cancelGivesNothing()
{
    DialogFilePicker picker(m_host.get());
    auto pending = std::make_shared<Pending<QStringList>>();
    // Started but not awaited: the task ends only when the dialog closes, and the code below is
    // what closes it.
    runInto(picker.pickFiles({{QStringLiteral("pdf")}, false, QStringLiteral("Seleccionar archivo")}),
            pending);
    QObject *dialog = openedDialog();
    QVERIFY(dialog);
    // The one extension "pdf" is offered in lower and upper case, so files such as "ACTA.PDF"
    // match on case-sensitive systems too.
    QCOMPARE(dialog->property("nameFilters").toStringList(),
             QStringList{QStringLiteral("Archivos (*.pdf *.PDF)")});
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Seleccionar archivo"));
    QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
    QTRY_VERIFY(pending->done);
    QCOMPARE(*pending->value, QStringList());
    QTRY_COMPARE(m_host->depth(), 0);
    QCOMPARE(qmlWarnings(), QStringList());
}

void FileDialogTest::chosenFileGivesItsPath()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("acta.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    DialogFilePicker picker(m_host.get());
    auto pending = std::make_shared<Pending<QStringList>>();
    runInto(picker.pickFiles({{QStringLiteral("pdf")}}), pending);
    QObject *dialog = openedDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->setProperty("currentFolder", QUrl::fromLocalFile(dir.path())));
    // The user's click selects the file in the toolkit's own dialog, which the accept then reads.
    QObject *shown = nullptr;
    // The dialog that is drawn is an inner object of the toolkit, so it is looked for by its class
    // name, which needs no private Qt header.
    for (QObject *object : m_window->findChildren<QObject *>()) {
        if (object->inherits("QQuickFileDialogImpl"))
            shown = object;
    }
    QVERIFY(shown);
    QVERIFY(shown->setProperty("selectedFile", QUrl::fromLocalFile(path)));
    QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
    QTRY_VERIFY(pending->done);
    // The picker gives a plain local path, not the file URL that the dialog works with.
    QCOMPARE(*pending->value, QStringList{path});
    QTRY_COMPARE(m_host->depth(), 0);
    QCOMPARE(qmlWarnings(), QStringList());
}

void FileDialogTest::cameraDialogLoads()
{
    // No camera here to open it with: the component must still compile with its imports.
    QQmlComponent component(&m_engine, DialogCameraImagePicker::dialogSource());
    // Loading from a URL may finish later, so the component is judged only once it has stopped
    // loading.
    QTRY_VERIFY(!component.isLoading());
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
}

// These tests create windows, so they need the main that sets up a GUI application.
QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
