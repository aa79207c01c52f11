/*
 * Runs the scanner page from the first frame to its result. Construction starts the source and the
 * decoder, and each capture reaches onDetect() as a task. A text that does not parse sets the
 * error and scanning goes on; one that parses stops the decoder, then the source, and closes the
 * page with the configuration.
 */
#include "tenant_qr_scanner_screen.h"
#include "qml_pages/vantelia_auth.h"

TenantQrScannerScreen::TenantQrScannerScreen(Navigator *navigator, QrFrameSource *source,
                                             std::shared_ptr<Clock> clock, TenantQrScannerSettings settings,
                                             QObject *parent)
    : QObject(parent), m_navigator(navigator), m_source(source), m_clock(std::move(clock)),
      m_settings(settings), m_decoder(new QrCodeDecoder(source, settings.decoder, this))
{
    m_source->setParent(this);
    connect(m_decoder, &QrCodeDecoder::detected, this, &TenantQrScannerScreen::detected);
    m_source->start();
    m_decoder->start();
}

QUrl TenantQrScannerScreen::pageSource()
{
    return qml_pages::auth::TenantQrScannerPage();
}

QString TenantQrScannerScreen::refusedCodeText()
{
    return QStringLiteral("Este no es un código de configuración Vantelia válido.");
}

void TenantQrScannerScreen::goBack()
{
    if (m_navigator)
        m_navigator->close(this);
}

void TenantQrScannerScreen::detected(const BarcodeCapture &capture)
{
    m_tasks->launch([&] { return onDetect(capture); });
}

QCoro::Task<> TenantQrScannerScreen::onDetect(BarcodeCapture capture)
{
    if (m_handled)
        co_return;
    if (capture.barcodes.empty())
        co_return;
    // Only the first code of a capture counts; a blank one is passed over without an error.
    const std::optional<QString> raw = capture.barcodes.front().rawValue;
    if (!raw || raw->trimmed().isEmpty())
        co_return;

    const std::optional<TenantQrConfig> config = TenantQrConfig::tryParse(*raw);
    if (!config) {
        // With a window of 2000 ms, the same text is ignored 1999 ms after its refusal and refused
        // again at 2000; a different text is refused at once.
        const QDateTime now = m_clock->now();
        // The window counts from the recorded refusal, so a code kept in view is refused again
        // once per window rather than on every frame.
        if (m_lastRefusedText == *raw && m_lastRefusedAt.isValid() &&
            m_lastRefusedAt.msecsTo(now) < m_settings.refusalWindow.count())
            co_return;
        m_lastRefusedText = *raw;
        m_lastRefusedAt = now;
        m_error = refusedCodeText();
        Q_EMIT errorChanged();
        co_return;
    }

    // Set before the first await, so a detection arriving while the source stops returns at the
    // top and cannot close the page twice.
    m_handled = true;
    m_decoder->stop();
    const QPointer<TenantQrScannerScreen> self(this);
    co_await m_source->stop();
    if (self && m_navigator)
        m_navigator->close(this, std::any(*config));
}
