/*
 * Turns a text into a grid of modules and paints that grid in a round style. encodeQr() copies the
 * library's result into a QrMatrix; paintQr() draws the single dots first, leaving out the three
 * corner eyes, and then each eye as a whole.
 */
#include "app/community/poster_qr_code.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <memory>

namespace qm {
namespace {

constexpr int kEye = 7;

bool inEye(const QrMatrix& matrix, int x, int y) {
    // At size 21, far is 14: the eyes cover 0 to 6 and 14 to 20, and the bottom right corner has
    // none.
    const int far = matrix.size - kEye;
    return (x < kEye && y < kEye) || (x >= far && y < kEye) || (x < kEye && y >= far);
}

void paintEye(QPainter& painter, const QRectF& eye, double module, const QColor& color) {
    QPainterPath ring;
    ring.addEllipse(eye);
    // A path fills odd-even by default, so the second ellipse cuts a hole and leaves a ring one
    // module thick.
    ring.addEllipse(eye.adjusted(module, module, -module, -module));
    painter.fillPath(ring, color);
    // Two modules off each side of the 7 leave a disc 3 modules wide.
    const double inset = 2 * module;
    painter.setBrush(color);
    painter.drawEllipse(eye.adjusted(inset, inset, -inset, -inset));
}

}  // namespace

std::optional<QrMatrix> encodeQr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // The deleter frees the library's code on each way out of the function.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_H),
        &QRcode_free);
    if (!code) return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.dark.resize(std::size_t(code->width) * std::size_t(code->width));
    // The lowest bit of each byte says whether the module is dark; the other bits are dropped.
    for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

void paintQr(QPainter& painter, const QRectF& box, const QrMatrix& matrix, const QColor& color) {
    // An empty matrix would mean a division by zero below.
    if (matrix.size == 0) return;
    // A box 210 wide with 21 modules gives 10 per module, eyes of 70 and a far offset of 140. The
    // height is not read, so the box has to be square for the code to fill it.
    const double module = box.width() / matrix.size;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (!matrix.at(x, y) || inEye(matrix, x, y)) continue;
            painter.drawEllipse(QRectF(box.left() + x * module, box.top() + y * module, module, module));
        }
    }
    const double eyeSide = kEye * module;
    const double far = (matrix.size - kEye) * module;
    for (const QPointF corner : {QPointF(0, 0), QPointF(far, 0), QPointF(0, far)}) {
        paintEye(painter, QRectF(box.topLeft() + corner, QSizeF(eyeSide, eyeSide)), module, color);
    }
    painter.restore();
}

}  // namespace qm
