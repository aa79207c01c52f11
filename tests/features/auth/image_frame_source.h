#pragma once

#include "features/auth/qr_frame_source.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

#include <utility>

namespace test_support {

/// A frame source that shows the pictures a test hands it, like a camera would.
class ImageFrameSource : public QrFrameSource
{
    Q_OBJECT
public:
    using QrFrameSource::QrFrameSource;

    [[nodiscard]] bool available() const override { return true; }
    [[nodiscard]] QString failureText() const override { return {}; }
    void start() override { ++starts; }
    [[nodiscard]] QCoro::Task<> stop() override
    {
        ++stops;
        if (stopDelay.count() > 0)
            co_await QCoro::sleepFor(stopDelay);
    }
    [[nodiscard]] QrFrame takeLatestFrame() override
    {
        if (!std::exchange(m_fresh, false))
            return {};
        ++taken;
        return QrFrame(m_image);
    }

    /// The camera now sees `image`.
    void show(QImage image)
    {
        m_image = std::move(image);
        if (!std::exchange(m_fresh, true))
            Q_EMIT frameAvailable();
    }

    /// How long stopping takes, as a real camera's may.
    std::chrono::milliseconds stopDelay{0};
    int starts = 0;
    int stops = 0;
    int taken = 0;

private:
    QImage m_image;
    bool m_fresh = false;
};

} // namespace test_support
