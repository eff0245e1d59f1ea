#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace qm {

// The modules of a QR code of a text at error correction H, version chosen by its length.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;  // row by row

    bool at(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};

// None for a text no QR code can hold.
std::optional<QrMatrix> encodeQr(const QString& text);

// Draws the code filling `box` with no quiet zone: the three finder eyes as a ring around a
// disc, every other dark module as a dot.
void paintQr(QPainter& painter, const QRectF& box, const QrMatrix& matrix, const QColor& color);

}  // namespace qm
