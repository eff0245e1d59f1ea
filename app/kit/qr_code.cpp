/*
 * Encodes text as a square grid of dark flags with libqrencode and draws it through QPainter,
 * either as whole-pixel squares or as antialiased dots. The encoding happens once, when a view is
 * built; painting reads the stored grid, and a text that gave none leaves at most the background.
 * The view reports its side plus a margin on both edges, the widget fixes itself to that, and
 * painting takes the margin off the box again. Colours are looked up in the active theme on each
 * paint, so a theme change needs no more than a repaint.
 */
#include "app/kit/qr_code.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace qm {
namespace {

constexpr int kEye = 7;

// The bottom right corner has no eye. At size 21 `far` is 14, so the eyes span modules 0 to 6 and
// 14 to 20.
bool inEye(const QrMatrix& matrix, int x, int y) {
    const int far = matrix.size - kEye;
    return (x < kEye && y < kEye) || (x >= far && y < kEye) || (x < kEye && y >= far);
}

// The path's default odd-even fill turns the two ellipses into a ring one module thick. The disc,
// inset by two modules on each side, is three wide; it is drawn with the painter's current pen, so
// the caller must have set none.
void paintEye(QPainter& painter, const QRectF& eye, double module, const QColor& color) {
    QPainterPath ring;
    ring.addEllipse(eye);
    ring.addEllipse(eye.adjusted(module, module, -module, -module));
    painter.fillPath(ring, color);
    const double inset = 2 * module;
    painter.setBrush(color);
    painter.drawEllipse(eye.adjusted(inset, inset, -inset, -inset));
}

void paintDots(QPainter& painter, const QRectF& area, const QrMatrix& matrix, const QColor& color) {
    const double module = area.width() / matrix.size;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (!matrix.at(x, y) || inEye(matrix, x, y)) continue;
            painter.drawEllipse(QRectF(area.left() + x * module, area.top() + y * module, module, module));
        }
    }
    const double eyeSide = kEye * module;
    const double far = (matrix.size - kEye) * module;
    for (const QPointF corner : {QPointF(0, 0), QPointF(far, 0), QPointF(0, far)}) {
        paintEye(painter, QRectF(area.topLeft() + corner, QSizeF(eyeSide, eyeSide)), module, color);
    }
}

// Whole coordinates without antialiasing let neighbouring squares meet with no seam.
void paintSquares(QPainter& painter, const QPointF& origin, int module, const QrMatrix& matrix, const QColor& color) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPoint start = origin.toPoint();
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (matrix.at(x, y)) painter.fillRect(start.x() + x * module, start.y() + y * module, module, module, color);
        }
    }
}

}  // namespace

std::optional<QrMatrix> encodeQr(const QString& text, QrErrorLevel level) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return std::nullopt;
    // Version 0 lets the library pick the smallest version that fits.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          level == QrErrorLevel::high ? QR_ECLEVEL_H : QR_ECLEVEL_L),
        &QRcode_free);
    if (!code) return std::nullopt;
    QrMatrix matrix{code->width, std::vector<bool>(std::size_t(code->width) * std::size_t(code->width))};
    // The lowest bit of each byte is the module's colour; the higher bits tell its role and are
    // dropped.
    for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

// `style` is already moved from when the text is encoded, so the level comes from `m_style`, which
// must stay declared before `m_matrix`.
QrCodeView::QrCodeView(QrCodeStyle style, const QString& text, double side)
    : m_style(std::move(style)), m_text(text), m_matrix(encodeQr(text, m_style.level)), m_side(side) {}

double QrCodeView::module() const {
    if (!m_matrix) return 0;
    if (m_style.modules == QrModules::squares) return std::max(1, int(m_side) / m_matrix->size);
    return m_side / m_matrix->size;
}

// Without a matrix the module is 0, so the plain margin stands. With modules of 8, a quiet zone of
// 4 gives 32 and wins over a margin of 16.
double QrCodeView::margin() const { return std::max(m_style.margin, m_style.quietModules * module()); }

QSizeF QrCodeView::size() const {
    const double extent = m_side + 2 * margin();
    return QSizeF(extent, extent);
}

void QrCodeView::paint(QPainter& painter, const QRectF& box) const {
    const AppTheme& theme = ActiveTheme::instance().theme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_style.background) paintBox(painter, box, m_style.radius, m_style.background(theme));
    const double edge = margin();
    const QRectF area = box.adjusted(edge, edge, -edge, -edge);
    if (m_matrix && area.width() > 0) {
        const QColor ink = m_style.ink(theme);
        if (m_style.modules == QrModules::squares) {
            // Taken from the box actually given: an area 210 wide with 25 modules gets 8 each, so
            // 200 is drawn and the 10 left over are split around the centre.
            const int module = std::max(1, int(area.width()) / m_matrix->size);
            const double drawn = module * m_matrix->size;
            const QPointF origin(std::floor(box.center().x() - drawn / 2), std::floor(box.center().y() - drawn / 2));
            paintSquares(painter, origin, module, *m_matrix, ink);
        } else {
            paintDots(painter, area, *m_matrix, ink);
        }
    }
    painter.restore();
}

QrCode::QrCode(QrCodeStyle style, const QString& text, double side, QWidget* parent)
    : QWidget(parent), m_view(std::move(style), text, side) {
    const QSizeF size = m_view.size();
    setFixedSize(int(size.width()), int(size.height()));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void QrCode::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_view.paint(painter, QRectF(rect()));
}

// The lengths are scaled when the style is made, so the metrics must have been refreshed before
// this call.
QrCodeStyle screenQrStyle() {
    // A reader wants a light margin of four modules round the code.
    return {.level = QrErrorLevel::low,
            .modules = QrModules::squares,
            .ink = Text::fixed(Qt::black),
            .background = Text::fixed(Qt::white),
            .radius = scaledSpacing(16),
            .margin = scaledSpacing(16),
            .quietModules = 4};
}

QrCodeStyle printQrStyle(QColor ink) {
    return {.level = QrErrorLevel::high, .modules = QrModules::dots, .ink = Text::fixed(ink)};
}

}  // namespace qm
