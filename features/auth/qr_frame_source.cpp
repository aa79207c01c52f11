/*
 * Holds a picture in its original form and converts a video frame to an image only on request;
 * setting the same preview again emits nothing.
 */
#include "qr_frame_source.h"

bool QrFrame::isNull() const
{
    return std::holds_alternative<std::monostate>(m_picture);
}

QImage QrFrame::toImage() const
{
    if (const auto *image = std::get_if<QImage>(&m_picture))
        return *image;
    if (const auto *frame = std::get_if<QVideoFrame>(&m_picture))
        return frame->toImage();
    return {};
}

void QrFrameSource::setVideoOutput(QObject *output)
{
    if (output == m_videoOutput)
        return;
    m_videoOutput = output;
    Q_EMIT videoOutputChanged();
}
