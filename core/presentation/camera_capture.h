#pragma once

#include "core/services/platform/camera_image_picker.h"
#include "core/services/platform/private_temp_folder.h"
#include "modal_host.h"

#include <QCameraDevice>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QCamera;
class QImageCapture;
class QMediaCaptureSession;

/// How a camera dialog ended: the photo's path, or a failure of the camera.
struct CameraCaptureResult
{
    QString path;
    bool failed = false;
};

/// One camera dialog: the preview, the shutter and the photo stored in the private folder.
class CameraCaptureModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by DialogCameraImagePicker")
    /// Whether the shutter can be pressed: the camera is ready and no photo is being stored.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QString captureText READ captureText CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)

public:
    CameraCaptureModel(const QCameraDevice &device, CameraCaptureOptions options,
                       std::shared_ptr<PrivateTempFolder> folder, QObject *parent = nullptr);
    ~CameraCaptureModel() override;

    /// The host the dialog is shown in; the photo, a cancel or a failure closes it there.
    void setHost(ModalHost *host) { m_host = host; }

    /// The camera draws into the dialog's VideoOutput and starts.
    Q_INVOKABLE void setPreview(QObject *videoOutput);
    /// Takes the photo; the dialog closes once it is stored.
    Q_INVOKABLE void capture();
    /// Closes without a photo.
    Q_INVOKABLE void cancel();

    [[nodiscard]] bool ready() const;
    [[nodiscard]] QString captureText() const { return QStringLiteral("Tomar foto"); }
    [[nodiscard]] QString cancelText() const { return QStringLiteral("Cancelar"); }

    /// The photo as it is stored: no wider than the options allow (proportions kept) and JPEG
    /// at their quality. Empty when it cannot be encoded.
    [[nodiscard]] static QByteArray encodePhoto(const QImage &image, CameraCaptureOptions options);

Q_SIGNALS:
    void readyChanged();

private:
    QCoro::Task<> store(QImage image);
    void finish(CameraCaptureResult result);

    CameraCaptureOptions m_options;
    std::shared_ptr<PrivateTempFolder> m_folder;
    QPointer<ModalHost> m_host;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_capture;
    bool m_storing = false;
    bool m_finished = false;
};

/// The camera of the desktop through Qt Multimedia: a dialog over the screens with the preview,
/// "Tomar foto" and "Cancelar". Photos go to the private temporary folder.
class DialogCameraImagePicker : public CameraImagePicker
{
public:
    using CameraList = std::function<QList<QCameraDevice>()>;

    /// `cameras` lists the device's cameras (the system's list unless given).
    DialogCameraImagePicker(DialogHost *host, std::shared_ptr<PrivateTempFolder> folder,
                            CameraList cameras = {});

    /// Throws CameraUnavailableException, without opening anything, when there is no camera
    /// (or no dialog host to show it in), and when the camera fails while the dialog is open.
    [[nodiscard]] QCoro::Task<std::optional<QString>> takePhoto(CameraCaptureOptions options) override;

    /// The rear camera when asked for and present, else the system's default, else the first.
    [[nodiscard]] static QCameraDevice chooseCamera(const QList<QCameraDevice> &cameras, bool preferRear);
    /// The QML dialog.
    [[nodiscard]] static QUrl dialogSource();

private:
    QPointer<DialogHost> m_host;
    std::shared_ptr<PrivateTempFolder> m_folder;
    CameraList m_cameras;
};
