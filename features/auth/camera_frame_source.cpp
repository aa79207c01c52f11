/*
 * Feeds camera pictures to a decoder that takes them at its own pace. Frames arrive from the
 * preview's sink, the newest replaces the one held, and takeLatestFrame hands it out once. Without
 * a default camera m_camera stays null, which the other methods check.
 */
#include "camera_frame_source.h"

#include <QCameraDevice>
#include <QMediaDevices>

QString CameraFrameSource::noCameraText()
{
    return QStringLiteral("No hay ninguna cámara disponible en este dispositivo. Puedes añadir el destino "
                          "con «Añadir URL manual».");
}

QString CameraFrameSource::cameraFailureText()
{
    return QStringLiteral("No se ha podido usar la cámara. Comprueba que no la esté usando otra aplicación.");
}

CameraFrameSource::CameraFrameSource(QObject *parent) : QrFrameSource(parent)
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        m_failureText = noCameraText();
        return;
    }
    m_camera = std::make_unique<QCamera>(device);
    m_session.setCamera(m_camera.get());
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this] { fail(); });
}

CameraFrameSource::~CameraFrameSource()
{
    if (m_camera)
        m_camera->stop();
}

void CameraFrameSource::fail()
{
    m_failureText = cameraFailureText();
    Q_EMIT availabilityChanged();
}

void CameraFrameSource::setVideoOutput(QObject *output)
{
    if (output == m_videoOutput)
        return;
    // Otherwise the old preview's sink would go on delivering frames here.
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    m_videoOutput = output;
    m_sink = nullptr;
    if (m_camera) {
        m_session.setVideoOutput(output);
        m_sink = m_session.videoSink();
        if (m_sink)
            connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraFrameSource::frameChanged);
    }
    Q_EMIT videoOutputChanged();
}

void CameraFrameSource::start()
{
    if (!m_camera || m_running)
        return;
    m_running = true;
    m_camera->start();
}

QCoro::Task<> CameraFrameSource::stop()
{
    // Frames still delivered after this are ignored by frameChanged, and the held one is dropped.
    m_running = false;
    m_fresh = false;
    m_latest = QVideoFrame();
    if (m_camera)
        m_camera->stop();
    co_return;
}

void CameraFrameSource::frameChanged(const QVideoFrame &frame)
{
    if (!m_running || !frame.isValid())
        return;
    // Only the newest frame is kept; it is copied by reference, converted when decoded.
    m_latest = frame;
    // Signals only when no untaken frame was waiting: three frames before one take give one
    // signal, and the take returns the third.
    const bool wasFresh = std::exchange(m_fresh, true);
    if (!wasFresh)
        Q_EMIT frameAvailable();
}

QrFrame CameraFrameSource::takeLatestFrame()
{
    if (!m_fresh)
        return {};
    m_fresh = false;
    // The exchange leaves m_latest empty, so the picture is not held here after it is handed over.
    return QrFrame(std::exchange(m_latest, QVideoFrame()));
}
