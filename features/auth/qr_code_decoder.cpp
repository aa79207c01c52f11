/*
 * Turns a stream of camera frames into QR detections without holding up the thread that drives it.
 * A frame announcement starts drain() unless one is running; that loop takes the newest frame,
 * decodes it on a pool thread and resumes to emit the signals. m_active says whether results are
 * wanted, m_busy that a loop is alive, so frames are decoded strictly one after another.
 */
#include "qr_code_decoder.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

// The reader gives its text as UTF-8.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

BarcodeCapture decodeQrCodes(const QImage &image)
{
    BarcodeCapture capture;
    if (image.isNull())
        return capture;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows the pixels, so gray has to outlive the reading. The stride is passed
    // because QImage pads its lines to four bytes: a picture 101 pixels wide uses 104 bytes per
    // line.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    try {
        for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
            if (!result.isValid())
                continue;
            ScannedBarcode barcode;
            const std::string text = result.text();
            if (!text.empty())
                barcode.rawValue = QString::fromStdString(text);
            capture.barcodes.push_back(std::move(barcode));
        }
    } catch (const std::exception &) {
        // A picture the reader chokes on simply holds no code.
        capture.barcodes.clear();
    }
    return capture;
}

QrCodeDecoder::QrCodeDecoder(QrFrameSource *source, QrDecoderSettings settings, QObject *parent)
    : QObject(parent), m_source(source), m_settings(settings)
{
    qRegisterMetaType<BarcodeCapture>();
    if (m_source)
        connect(m_source, &QrFrameSource::frameAvailable, this, &QrCodeDecoder::frameAvailable);
}

void QrCodeDecoder::start()
{
    m_active = true;
    frameAvailable();
}

void QrCodeDecoder::stop()
{
    m_active = false;
}

void QrCodeDecoder::frameAvailable()
{
    if (m_active && !m_busy)
        static_cast<void>(drain());
}

QCoro::Task<> QrCodeDecoder::drain()
{
    const QPointer<QrCodeDecoder> self(this);
    m_busy = true;
    while (m_active && m_source) {
        if (m_sinceLastStart.isValid()) {
            const auto waited = std::chrono::milliseconds(m_sinceLastStart.elapsed());
            // Counted from the previous start, so decoding time is included: with 150 ms set and
            // 40 ms gone it sleeps 110, after a 200 ms decoding not at all.
            if (waited < m_settings.minimumInterval) {
                co_await QCoro::sleepFor(m_settings.minimumInterval - waited);
                if (!self)
                    co_return;
                if (!m_active || !m_source)
                    break;
            }
        }
        const QrFrame frame = m_source->takeLatestFrame();
        if (frame.isNull())
            break;
        m_sinceLastStart.start();
        QFuture<BarcodeCapture> decoding =
            QtConcurrent::run([frame] { return decodeQrCodes(frame.toImage()); });
        const BarcodeCapture capture = co_await decoding;
        if (!self)
            co_return;
        Q_EMIT frameDecoded();
        // A slot on the signal may have deleted the decoder.
        if (!self)
            co_return;
        if (m_active && !capture.barcodes.empty())
            Q_EMIT detected(capture);
        if (!self)
            co_return;
    }
    m_busy = false;
}
