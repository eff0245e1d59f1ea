/*
 * Encodes a text with libqrencode once, at construction, and paints the stored modules as squares
 * of whole pixels, centred in a white box.
 */
#include "app/commerce/qr_code_view.h"

#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace qm {

QrMatrix encodeQrCode(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return {};
    // Version 0 lets the library choose the smallest symbol that fits. The result is owned by the
    // caller, hence the QRcode_free deleter; null means that encoding failed.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_L), &QRcode_free);
    if (!code) return {};
    QrMatrix matrix{code->width, std::vector<bool>(std::size_t(code->width) * std::size_t(code->width))};
    // Only the lowest bit of each byte tells dark from light; the others carry symbol details.
    for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

QrCodeView::QrCodeView(const QString& text, double side, QWidget* parent)
    : QWidget(parent), m_text(text), m_matrix(encodeQrCode(text)), m_side(side), m_padding(scaledSpacing(16)) {
    // A reader wants a light margin of four modules around the code.
    if (m_matrix.size > 0) m_padding = std::max(m_padding, 4.0 * std::max(1, int(m_side) / m_matrix.size));
    setObjectName(QStringLiteral("payment-qr-code"));
    // Comes after the padding is final, as sizeHint() uses it. With side 200 and 25 modules, a
    // module is 8 pixels, the padding at least 32 and the widget at least 264 wide.
    setFixedSize(sizeHint());
}

QSize QrCodeView::sizeHint() const {
    const int extent = int(m_side + 2 * m_padding);
    return QSize(extent, extent);
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, rect(), scaledSpacing(16), QColor(Qt::white));
    if (m_matrix.size == 0) return;
    // Whole pixels per module keep the edges sharp for a camera.
    const int module = std::max(1, int(m_side) / m_matrix.size);
    const int drawn = module * m_matrix.size;
    // Rounding down leaves a rest to share out: side 200 with 29 modules draws 6 × 29 = 174
    // pixels, centred.
    const QPoint origin(int((width() - drawn) / 2), int((height() - drawn) / 2));
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < m_matrix.size; ++y) {
        for (int x = 0; x < m_matrix.size; ++x) {
            if (m_matrix.at(x, y)) painter.fillRect(origin.x() + x * module, origin.y() + y * module, module, module, Qt::black);
        }
    }
}

}  // namespace qm
