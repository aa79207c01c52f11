/*
 * Tests the ways a user hands a file or photo to the program: the file dialog, the camera, and the
 * helpers that turn either answer into a named block of bytes. The dialog tests start a coroutine,
 * find the request it put on a DialogHost, answer it as a user would and then wait for the
 * coroutine to end. The attachment tests use scripted pickers instead, so they concern the options
 * passed on, the size limit and the errors. Photo encoding is tested by itself, on images made in
 * memory.
 */
#include "core/presentation/camera_capture.h"
#include "core/presentation/dialog_file_picker.h"
#include "core/presentation/picked_attachment.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/sync_wait.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTest>

using namespace test_support;

namespace {

/// A task started now and looked at later, while the test plays the user.
template <typename T> struct Pending
{
    // Still empty when the task threw, so a test looks at error before dereferencing it.
    std::optional<T> value;
    std::exception_ptr error;
    // Set last on success and failure alike, so a test can poll this one flag.
    bool done = false;
};

// Both parameters are taken by value: the coroutine's frame then owns the task and a share of the
// result, and stays valid if the test returns early on a failed check.
template <typename T> QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<Pending<T>> into)
{
    try {
        into->value.emplace(co_await std::move(task));
    } catch (...) {
        // Kept for the test to look at, since start() drops the outer task and nobody awaits it.
        into->error = std::current_exception();
    }
    into->done = true;
}

// A QCoro task runs at once up to its first suspension, so a dialog request is already on the host
// when this returns. Dropping the task from runInto does not stop the coroutine.
template <typename T> std::shared_ptr<Pending<T>> start(QCoro::Task<T> task)
{
    auto pending = std::make_shared<Pending<T>>();
    runInto(std::move(task), pending);
    return pending;
}

// Gets the exact size by resizing, without writing any content. A failure gives an empty path,
// which the size test below would take for a cancelled pick and report as a wrong outcome.
QString makeFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return path;
}

// Filled by position: extensions, multiple, title.
FilePickerOptions documentOptions()
{
    return {{QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx")},
            false,
            QStringLiteral("Seleccionar archivo")};
}

} // namespace

// Has no fields: each test builds what it needs, so any of them can run alone.
class PickersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileDialogOffersTheExtensions();
    void fileDialogAnswers_data();
    void fileDialogAnswers();
    void fileDialogWithoutHostFails();
    void attachmentIsReadWithinTheLimit_data();
    void attachmentIsReadWithinTheLimit();
    void cameraWithoutCamera_data();
    void cameraWithoutCamera();
    void photoAttachment();
    void photoIsScaledAndCompressed();
};

void PickersTest::fileDialogOffersTheExtensions()
{
    DialogHost host;
    DialogFilePicker picker(&host);
    const auto pending = start(picker.pickFiles(documentOptions()));
    auto *request = qobject_cast<FilePickerRequest *>(host.topModel());
    QVERIFY(request);
    QCOMPARE(host.depth(), 1);
    // Each extension is listed in lower and upper case, so three extensions make six patterns
    // within a single filter.
    QCOMPARE(request->nameFilters(),
             QStringList{QStringLiteral("Archivos (*.pdf *.PDF *.doc *.DOC *.docx *.DOCX)")});
    QCOMPARE(request->title(), QStringLiteral("Seleccionar archivo"));
    QVERIFY(!request->multiple());
    QVERIFY(!pending->done);
    // Ends the coroutine while the host and the picker, both on this stack, still exist.
    request->cancel();
    QTRY_VERIFY(pending->done);
    // Every file when no extension is given; a dot given with the extension is dropped.
    QCOMPARE(FilePickerRequest::nameFiltersFor({}), QStringList());
    QCOMPARE(FilePickerRequest::nameFiltersFor({QStringLiteral(".Jpg")}),
             QStringList{QStringLiteral("Archivos (*.jpg *.JPG)")});
}

void PickersTest::fileDialogAnswers_data()
{
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<QUrl>>("chosen");
    QTest::addColumn<QStringList>("expected");
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/home/ana/informe.pdf"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/home/ana/acta.docx"));
    QTest::newRow("one file") << false << "accept" << QList<QUrl>{a} << QStringList{a.toLocalFile()};
    // When a single file was asked for, the first of several is kept and the rest are dropped.
    QTest::newRow("one asked, two given")
        << false << "accept" << QList<QUrl>{a, b} << QStringList{a.toLocalFile()};
    QTest::newRow("several") << true << "accept" << QList<QUrl>{a, b}
                             << QStringList{a.toLocalFile(), b.toLocalFile()};
    // A URL without a local path is left out, so the answer looks the same as a cancelled dialog.
    QTest::newRow("not a local file")
        << false << "accept" << QList<QUrl>{QUrl(QStringLiteral("https://example.com/x.pdf"))}
        << QStringList();
    QTest::newRow("cancelled") << false << "cancel" << QList<QUrl>{} << QStringList();
    QTest::newRow("dismissed (back, Escape)") << false << "dismiss" << QList<QUrl>{} << QStringList();
}

// Refusing is an ordinary answer here: cancel and dismiss both end the task with an empty list and
// no error.
void PickersTest::fileDialogAnswers()
{
    QFETCH(bool, multiple);
    QFETCH(QString, action);
    QFETCH(QList<QUrl>, chosen);
    QFETCH(QStringList, expected);
    DialogHost host;
    DialogFilePicker picker(&host);
    FilePickerOptions options = documentOptions();
    options.multiple = multiple;
    const auto pending = start(picker.pickFiles(options));
    auto *request = qobject_cast<FilePickerRequest *>(host.topModel());
    QVERIFY(request);
    if (action == QLatin1String("accept"))
        request->accept(chosen);
    else if (action == QLatin1String("cancel"))
        request->cancel();
    else
        QVERIFY(host.dismiss());
    // The coroutine may resume only from the event loop, so this polls instead of checking once.
    QTRY_VERIFY(pending->done);
    QVERIFY(!pending->error);
    QCOMPARE(*pending->value, expected);
    // However it was answered, the request must have left the host.
    QCOMPARE(host.depth(), 0);
}

// A missing host is an error raised through the task, unlike a refusal, which gives an empty list.
void PickersTest::fileDialogWithoutHostFails()
{
    DialogFilePicker picker(nullptr);
    QVERIFY(failureOf<std::logic_error>(picker.pickFiles({})));
}

// Negative sizes are markers: -1 leaves the picker without an answer, -2 names a file that was
// never created. The limit itself is allowed: 8 * 1024 * 1024 = 8388608 bytes are read, 8388609
// are refused.
void PickersTest::attachmentIsReadWithinTheLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("cancelled") << qint64(-1) << "nothing";
    QTest::newRow("exactly 8 MiB") << qint64(8388608) << "read";
    QTest::newRow("one byte over") << qint64(8388609) << "tooLarge";
    QTest::newRow("gone before it was read") << qint64(-2) << "fileError";
}

void PickersTest::attachmentIsReadWithinTheLimit()
{
    QFETCH(qint64, size);
    QFETCH(QString, outcome);
    QTemporaryDir dir;
    auto picker = std::make_shared<ScriptedFilePicker>();
    QString path;
    if (size >= 0)
        path = makeFile(dir, QStringLiteral("Informe final.PDF"), size);
    else if (size == -2)
        path = dir.filePath(QStringLiteral("borrado.pdf"));
    if (!path.isEmpty())
        picker->answers.append(QStringList{path});
    FilePickerOptions options = documentOptions();
    options.multiple = true; // the helper always asks for one

    try {
        const std::optional<PickedAttachment> picked = syncWait(pickAttachment(picker, options));
        // Also catches a missing exception: a file over the limit that came back would compare
        // "read" with "tooLarge".
        QCOMPARE(QString(picked ? "read" : "nothing"), outcome);
        if (picked) {
            QCOMPARE(picked->name, QStringLiteral("Informe final.PDF"));
            QCOMPARE(picked->path, path);
            QCOMPARE(picked->bytes.size(), size);
        }
    } catch (const MobileAttachmentTooLargeException &failure) {
        QCOMPARE(QStringLiteral("tooLarge"), outcome);
        QCOMPARE(failure.message(), QStringLiteral("El archivo supera el límite de 8 MB."));
    } catch (const LocalFileException &) {
        QCOMPARE(QStringLiteral("fileError"), outcome);
    }
    // Reached after the catch branches too, so the request is checked for every outcome.
    QCOMPARE(picker->requests.size(), 1);
    QCOMPARE(picker->requests.front().extensions, documentOptions().extensions);
    QVERIFY(!picker->requests.front().multiple);
}

void PickersTest::cameraWithoutCamera_data()
{
    QTest::addColumn<bool>("systemCameras");
    QTest::newRow("no camera") << false;
    QTest::newRow("this machine's cameras") << true;
}

void PickersTest::cameraWithoutCamera()
{
    QFETCH(bool, systemCameras);
    // The row expects a failure for want of a camera, which a machine that has one would not give.
    if (systemCameras && !QMediaDevices::videoInputs().isEmpty())
        QSKIP("this machine has a camera");
    DialogHost host;
    QTemporaryDir dir;
    DialogCameraImagePicker::CameraList none;
    if (!systemCameras)
        none = [] { return QList<QCameraDevice>(); };
    auto camera = std::make_shared<DialogCameraImagePicker>(
        &host, std::make_shared<PrivateTempFolder>(dir.path(), QStringLiteral("v")), none);

    const auto failure = failureOf<CameraUnavailableException>(camera->takePhoto({}));
    QVERIFY(failure);
    QCOMPARE(QString::fromUtf8(failure->what()), QStringLiteral("No se pudo leer el archivo seleccionado."));
    // The failure must not leave a camera dialog open on the host.
    QCOMPARE(host.depth(), 0);
    // Through the attachment helper the same failure reaches the screen.
    QVERIFY(failureOf<CameraUnavailableException>(takeAttachmentPhoto(camera, {})));
}

// Makes four calls on one scripted camera: no photo, a good photo, one a byte over the limit, and
// no camera at all. The order matters, because the requests are checked by position at the end.
void PickersTest::photoAttachment()
{
    QTemporaryDir dir;
    auto camera = std::make_shared<ScriptedCameraImagePicker>();
    QVERIFY(!syncWait(takeAttachmentPhoto(camera, {})));

    camera->photo = makeFile(dir, QStringLiteral("foto-1.jpg"), 1200);
    const auto picked = syncWait(takeAttachmentPhoto(camera, {true, 1920, 82}));
    QVERIFY(picked);
    QCOMPARE(picked->name, QStringLiteral("foto-1.jpg"));
    QCOMPARE(picked->bytes.size(), 1200);

    camera->photo = makeFile(dir, QStringLiteral("foto-2.jpg"), 8388609);
    QVERIFY(failureOf<MobileAttachmentTooLargeException>(takeAttachmentPhoto(camera, {})));

    camera->unavailable = true;
    QVERIFY(failureOf<CameraUnavailableException>(takeAttachmentPhoto(camera, {})));
    // The refused and the failed call count as well. Index 1 is the second call, the one made with
    // explicit options.
    QCOMPARE(camera->requests.size(), 4);
    QVERIFY(camera->requests.at(1).preferRearCamera);
    QCOMPARE(camera->requests.at(1).maxWidth, 1920);
    QCOMPARE(camera->requests.at(1).jpegQuality, 82);
}

void PickersTest::photoIsScaledAndCompressed()
{
    QImage wide(4000, 3000, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    const QByteArray jpeg = CameraCaptureModel::encodePhoto(wide, {true, 1920, 82});
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    // The width is cut to 1920 and the height follows in proportion: 3000 * 1920 / 4000 = 1440.
    QCOMPARE(reader.read().size(), QSize(1920, 1440));

    QImage narrow(800, 600, QImage::Format_RGB32);
    narrow.fill(Qt::white);
    QImage small = QImage::fromData(CameraCaptureModel::encodePhoto(narrow, {}));
    // An image narrower than the limit keeps its size and is not enlarged.
    QCOMPARE(small.size(), QSize(800, 600));
    QVERIFY(CameraCaptureModel::encodePhoto(QImage(), {}).isEmpty());
}

// The class is defined in a .cpp file, so the code moc generates for it has to be included here,
// after the class.
QTEST_MAIN(PickersTest)
#include "pickers_test.moc"
