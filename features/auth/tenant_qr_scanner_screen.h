#pragma once

#include "core/models/tenant_qr_config.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/navigator.h"
#include "core/services/platform/clock.h"
#include "qr_code_decoder.h"
#include "qr_frame_source.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

/// Timings of the QR scanner; tests shrink them.
struct TenantQrScannerSettings
{
    /// The same refused code is refused again only after this long.
    std::chrono::milliseconds refusalWindow{2000};
    QrDecoderSettings decoder;
};

/// The QR scanner's fixed texts.
struct TenantQrScannerScreenLabels
{
    Q_GADGET
    QML_VALUE_TYPE(tenantQrScannerScreenLabels)
    /// The app-bar title.
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    /// The text of the instructions panel.
    Q_PROPERTY(QString instructions MEMBER instructions CONSTANT)

public:
    QString title = QStringLiteral("Escanear código QR");
    QString instructions =
        QStringLiteral("Apunta al QR mostrado en el acceso web o en Apps. Solo añadirá la URL del tenant.");
};

/// View-model of the page that reads a tenant configuration QR code. Pushed on the
/// navigator, it leaves with the `TenantQrConfig` of the first valid code, or with nothing
/// when left by back. Other codes are refused on screen while scanning goes on.
class TenantQrScannerScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the destination settings")
    Q_PROPERTY(TenantQrScannerScreenLabels labels READ labels CONSTANT)
    /// The refusal shown under the instructions; empty while none is set.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    /// Where the pictures come from; the page hands it its preview and shows its failure.
    Q_PROPERTY(QrFrameSource *camera READ camera CONSTANT)

public:
    /// Takes over `source`. `navigator` is where the page was pushed; it is closed there.
    TenantQrScannerScreen(Navigator *navigator, QrFrameSource *source, std::shared_ptr<Clock> clock,
                          TenantQrScannerSettings settings = {}, QObject *parent = nullptr);

    /// The QML page of the scanner.
    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] static QString refusedCodeText();

    [[nodiscard]] static TenantQrScannerScreenLabels labels() { return {}; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] QrFrameSource *camera() const { return m_source; }
    /// A valid code has been accepted; nothing further is handled.
    [[nodiscard]] bool handled() const { return m_handled; }

    /// The app bar's back arrow: the page leaves without a configuration.
    Q_INVOKABLE void goBack();

    /// One detection of the camera scanner with the codes it found.
    QCoro::Task<> onDetect(BarcodeCapture capture);

Q_SIGNALS:
    /// Emitted every time the error is set, also again with the same text.
    void errorChanged();

private:
    /// The screen's work started from taps; tests may wait for its `settled`.
    ScreenTasks *m_tasks = new ScreenTasks(this);
    void detected(const BarcodeCapture &capture);

    QPointer<Navigator> m_navigator;
    QrFrameSource *m_source;
    std::shared_ptr<Clock> m_clock;
    TenantQrScannerSettings m_settings;
    QrCodeDecoder *m_decoder;
    QString m_error;
    std::optional<QString> m_lastRefusedText;
    QDateTime m_lastRefusedAt;
    bool m_handled = false;
};
