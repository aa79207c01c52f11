/*
 * Draws test pictures for the scanner tests and builds the JSON text they carry. The text is
 * encoded with a margin of four modules, copied into a greyscale image row by row, and then
 * centred on a grey frame.
 */
#include "qr_test_images.h"

#include <QPainter>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

namespace test_support {

QImage qrCodeImage(const QString &text, int size)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setEncoding(ZXing::CharacterSet::UTF8).setMargin(4);
    const ZXing::BitMatrix matrix = writer.encode(text.toStdWString(), size, size);
    QImage code(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar *line = code.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x)
            line[x] = matrix.get(x, y) ? 0 : 255;
    }
    // The additions are twice the drawing offsets, so the border is even: a code of 320 by 320
    // gives a frame of 480 by 440.
    QImage frame(code.width() + 160, code.height() + 120, QImage::Format_RGB32);
    frame.fill(QColor(90, 90, 90));
    QPainter painter(&frame);
    painter.drawImage(80, 60, code);
    return frame;
}

QString tenantConfigText(const QString &tenantUrl, const QString &tenantName)
{
    return QStringLiteral("{\"type\":\"vantelia.tenant-config\",\"version\":1,\"tenant_url\":\"%1\","
                          "\"tenant_name\":\"%2\"}")
        .arg(tenantUrl, tenantName);
}

} // namespace test_support
