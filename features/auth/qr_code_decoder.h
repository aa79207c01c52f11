#pragma once

#include "qr_frame_source.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <vector>

/// One code found in a picture; `rawValue` is absent when the code holds no text.
struct ScannedBarcode
{
    std::optional<QString> rawValue;
};

/// The codes found in one picture, in the order the reader found them.
struct BarcodeCapture
{
    std::vector<ScannedBarcode> barcodes;
};
Q_DECLARE_METATYPE(BarcodeCapture)

/// The QR codes in an image. Safe on any thread; a picture without codes gives none.
[[nodiscard]] BarcodeCapture decodeQrCodes(const QImage &image);

/// How often the decoder looks at a picture.
struct QrDecoderSettings
{
    /// Least time between the starts of two decodings; frames in between are skipped.
    std::chrono::milliseconds minimumInterval{150};
};

/// Reads QR codes from a frame source: one picture at a time on a worker thread, at most one
/// every `minimumInterval`, always the newest picture. Reports on the UI thread every picture
/// in which it found at least one code.
class QrCodeDecoder : public QObject
{
    Q_OBJECT
public:
    explicit QrCodeDecoder(QrFrameSource *source, QrDecoderSettings settings = {}, QObject *parent = nullptr);

    /// Begins taking the source's pictures.
    void start();
    /// Takes no further pictures and reports nothing more, also of a decoding in flight.
    void stop();
    [[nodiscard]] bool isDecoding() const { return m_busy; }

Q_SIGNALS:
    void detected(const BarcodeCapture &capture);
    /// A picture has been decoded, with or without codes.
    void frameDecoded();

private:
    void frameAvailable();
    QCoro::Task<> drain();

    QPointer<QrFrameSource> m_source;
    QrDecoderSettings m_settings;
    QElapsedTimer m_sinceLastStart;
    bool m_active = false;
    bool m_busy = false;
};
