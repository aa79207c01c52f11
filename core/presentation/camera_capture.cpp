/*
 * Takes a photo through a dialog: takePhoto picks a camera, shows a CameraCaptureModel and waits
 * for its result. capture triggers QImageCapture, whose frame goes to store; a worker thread
 * encodes and writes it, and finish closes the dialog with the path or a failure. The first of
 * photo, failure and cancel sets m_finished, and the later ones are then ignored.
 */
#include "camera_capture.h"

#include <QBuffer>
#include <QCamera>
#include <QDateTime>
#include <QImageCapture>
#include <QImageWriter>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

CameraCaptureModel::CameraCaptureModel(const QCameraDevice &device, CameraCaptureOptions options,
                                       std::shared_ptr<PrivateTempFolder> folder, QObject *parent)
    : QObject(parent), m_options(options), m_folder(std::move(folder)),
      m_session(std::make_unique<QMediaCaptureSession>()), m_camera(std::make_unique<QCamera>(device)),
      m_capture(std::make_unique<QImageCapture>())
{
    m_session->setCamera(m_camera.get());
    m_session->setImageCapture(m_capture.get());
    connect(m_capture.get(), &QImageCapture::readyForCaptureChanged, this, &CameraCaptureModel::readyChanged);
    connect(m_capture.get(), &QImageCapture::imageAvailable, this,
            [this](int, const QVideoFrame &frame) { store(frame.toImage()); });
    // An error of the capture or of the camera ends the dialog with an empty path and failed set.
    connect(m_capture.get(), &QImageCapture::errorOccurred, this, [this] { finish({{}, true}); });
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this] { finish({{}, true}); });
}

CameraCaptureModel::~CameraCaptureModel()
{
    m_camera->stop();
}

bool CameraCaptureModel::ready() const
{
    return !m_storing && !m_finished && m_capture->isReadyForCapture();
}

void CameraCaptureModel::setPreview(QObject *videoOutput)
{
    // The camera starts here and not in the constructor, so it runs once there is an output to
    // draw into.
    m_session->setVideoOutput(videoOutput);
    m_camera->start();
}

void CameraCaptureModel::capture()
{
    if (!ready())
        return;
    // Set before the signal, so that ready() already returns false when QML reads it again and a
    // second press is dropped.
    m_storing = true;
    Q_EMIT readyChanged();
    m_capture->capture();
}

void CameraCaptureModel::cancel()
{
    if (m_finished)
        return;
    // Set before closing, so that a photo or error arriving later makes finish return early.
    // Closing with no value is what takePhoto reports as a cancel.
    m_finished = true;
    m_camera->stop();
    if (m_host)
        m_host->close(this, std::nullopt);
}

void CameraCaptureModel::finish(CameraCaptureResult result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_camera->stop();
    if (m_host)
        m_host->close(this, std::any(std::move(result)));
}

QByteArray CameraCaptureModel::encodePhoto(const QImage &image, CameraCaptureOptions options)
{
    if (image.isNull())
        return {};
    // With maxWidth 1600 a 4000x3000 image becomes 1600x1200, while a 1200 wide one is not
    // enlarged. A maxWidth of 0 or less sets no limit.
    const QImage scaled = options.maxWidth > 0 && image.width() > options.maxWidth
                              ? image.scaledToWidth(options.maxWidth, Qt::SmoothTransformation)
                              : image;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(std::clamp(options.jpegQuality, 0, 100));
    // JPEG has no alpha channel, so the image is turned into plain RGB first.
    if (!writer.write(scaled.convertToFormat(QImage::Format_RGB888)))
        return {};
    return jpeg;
}

QCoro::Task<> CameraCaptureModel::store(QImage image)
{
    // The model may be destroyed while the worker runs. What the worker needs is copied to locals
    // beforehand, and the guard is tested after the wait before a member is touched.
    const QPointer<CameraCaptureModel> self(this);
    const QString folder = m_folder->path();
    const CameraCaptureOptions options = m_options;
    // Milliseconds in the name: two photos taken in one second must not replace each other.
    const QString name =
        QStringLiteral("foto-%1.jpg")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
    QFuture<QString> storing = QtConcurrent::run([image, options, folder, name] {
        const QByteArray jpeg = encodePhoto(image, options);
        // An empty path stands for a failed encoding, which becomes a failed result below.
        return jpeg.isEmpty() ? QString() : PrivateTempFolder::writeAtomically(folder, name, jpeg);
    });
    const QString path = co_await storing;
    if (!self)
        co_return;
    m_storing = false;
    finish(path.isEmpty() ? CameraCaptureResult{{}, true} : CameraCaptureResult{path, false});
}

DialogCameraImagePicker::DialogCameraImagePicker(DialogHost *host, std::shared_ptr<PrivateTempFolder> folder,
                                                 CameraList cameras)
    : m_host(host), m_folder(std::move(folder)), m_cameras(std::move(cameras))
{
    if (!m_cameras)
        m_cameras = [] { return QMediaDevices::videoInputs(); };
}

QUrl DialogCameraImagePicker::dialogSource()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantelia/Core/Widgets/CameraCaptureDialog.qml"));
}

QCameraDevice DialogCameraImagePicker::chooseCamera(const QList<QCameraDevice> &cameras, bool preferRear)
{
    if (cameras.isEmpty())
        return {};
    if (preferRear) {
        for (const QCameraDevice &camera : cameras) {
            if (camera.position() == QCameraDevice::BackFace)
                return camera;
        }
    }
    for (const QCameraDevice &camera : cameras) {
        if (camera.isDefault())
            return camera;
    }
    // Reached when no camera is marked as default; the check at the top ensures that the list has
    // a first entry.
    return cameras.front();
}

QCoro::Task<std::optional<QString>> DialogCameraImagePicker::takePhoto(CameraCaptureOptions options)
{
    const QPointer<DialogHost> host = m_host;
    const QCameraDevice camera = chooseCamera(m_cameras(), options.preferRearCamera);
    if (camera.isNull() || !host)
        throw CameraUnavailableException();
    auto *model = new CameraCaptureModel(camera, options, m_folder);
    // Without a host, finish and cancel would skip the close call and the wait below would get no
    // result from them.
    model->setHost(host);
    auto shown = host->show<CameraCaptureResult>({dialogSource(), model});
    const std::optional<CameraCaptureResult> result = co_await std::move(shown);
    if (!result)
        co_return std::nullopt;
    // The model reports a failure as a value; it becomes an exception here, so callers can tell it
    // from a cancel.
    if (result->failed)
        throw CameraUnavailableException();
    co_return result->path;
}
