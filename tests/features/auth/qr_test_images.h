#pragma once

#include <QImage>
#include <QString>

namespace test_support {

/// A picture of a real QR code holding `text` (UTF-8), as a camera would see a screen:
/// dark modules on white with a quiet zone, on a larger grey background.
[[nodiscard]] QImage qrCodeImage(const QString &text, int size = 320);

/// The text of a tenant configuration code.
[[nodiscard]] QString tenantConfigText(const QString &tenantUrl, const QString &tenantName);

} // namespace test_support
