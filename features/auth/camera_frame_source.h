#pragma once

#include "qr_frame_source.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QPointer>
#include <QVideoSink>

#include <memory>

/// The device's default camera through Qt Multimedia. The scanner page hands it its preview
/// (`videoOutput`); the pictures for decoding are read from that preview's sink. Without a
/// camera it is unavailable and says so.
class CameraFrameSource : public QrFrameSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the scanner")

public:
    explicit CameraFrameSource(QObject *parent = nullptr);
    ~CameraFrameSource() override;

    [[nodiscard]] bool available() const override { return m_camera != nullptr && m_failureText.isEmpty(); }
    [[nodiscard]] QString failureText() const override { return m_failureText; }
    void start() override;
    [[nodiscard]] QCoro::Task<> stop() override;
    [[nodiscard]] QrFrame takeLatestFrame() override;

    /// The camera draws into the preview; the pictures for decoding come from its sink.
    void setVideoOutput(QObject *output) override;

    /// Shown when the device has no camera at all.
    static QString noCameraText();
    /// Shown when the camera is there but cannot be used.
    static QString cameraFailureText();

private:
    void frameChanged(const QVideoFrame &frame);
    void fail();

    std::unique_ptr<QCamera> m_camera;
    QMediaCaptureSession m_session;
    QPointer<QVideoSink> m_sink;
    QVideoFrame m_latest;
    bool m_fresh = false;
    bool m_running = false;
    QString m_failureText;
};
