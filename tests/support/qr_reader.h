#pragma once

#include <QImage>
#include <QString>

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

namespace qm::test {

// The text of the QR code in the image; empty when none is found.
inline QString readQrCode(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    const auto result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true));
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

}  // namespace qm::test
