#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVideoFrame>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <variant>

/// One picture to look for codes in: a camera frame or an image. Turning a camera frame into
/// an image is costly, so it happens where the decoding runs, off the UI thread.
class QrFrame
{
public:
    QrFrame() = default;
    explicit QrFrame(QImage image) : m_picture(std::move(image)) {}
    explicit QrFrame(QVideoFrame frame) : m_picture(std::move(frame)) {}

    [[nodiscard]] bool isNull() const;
    [[nodiscard]] QImage toImage() const;

private:
    std::variant<std::monostate, QImage, QVideoFrame> m_picture;
};

/// Where the scanner's pictures come from: the camera, or a test's images. It keeps only the
/// latest picture; the decoder takes it when it is ready for another one, so a fast camera
/// never queues frames.
class QrFrameSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the scanner")
    /// False when there is no camera to scan with.
    Q_PROPERTY(bool available READ available NOTIFY availabilityChanged)
    /// Why scanning cannot start or stopped working; empty while all is well.
    Q_PROPERTY(QString failureText READ failureText NOTIFY availabilityChanged)
    /// The page's preview (a QtMultimedia VideoOutput) that a camera draws into.
    Q_PROPERTY(QObject *videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)

public:
    using QObject::QObject;

    [[nodiscard]] virtual bool available() const = 0;
    [[nodiscard]] virtual QString failureText() const = 0;
    /// Starts delivering pictures.
    virtual void start() = 0;
    /// Stops delivering pictures; done when the source has stopped.
    [[nodiscard]] virtual QCoro::Task<> stop() = 0;
    /// The latest picture, handed over once; a null frame when there is none new.
    [[nodiscard]] virtual QrFrame takeLatestFrame() = 0;

    [[nodiscard]] QObject *videoOutput() const { return m_videoOutput; }
    /// A source without a camera keeps the preview and draws nothing into it.
    virtual void setVideoOutput(QObject *output);

Q_SIGNALS:
    /// A new picture can be taken.
    void frameAvailable();
    void availabilityChanged();
    void videoOutputChanged();

protected:
    QPointer<QObject> m_videoOutput;
};
