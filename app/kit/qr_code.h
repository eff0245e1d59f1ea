#pragma once

#include "app/kit/text.h"

#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace qm {

// The modules of a QR code, row by row.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark{};

    bool at(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};

// Low suits a code read off a screen; high reads through a logo laid over the centre.
enum class QrErrorLevel { low, high };

// The UTF-8 bytes of `text`, version chosen by its length; none for the empty text and for a
// text no QR code can hold.
std::optional<QrMatrix> encodeQr(const QString& text, QrErrorLevel level);

enum class QrModules {
    squares,  // whole pixels per module: sharp edges for a camera
    dots,     // every module a dot, the three finder eyes a ring around a disc
};

// How a QR code looks. The background and margin are left out when unset.
struct QrCodeStyle {
    QrErrorLevel level = QrErrorLevel::low;
    QrModules modules = QrModules::squares;
    Text::ColorOf ink{};
    Text::ColorOf background{};
    double radius = 0;      // of the background
    double margin = 0;      // round the code, at the least
    int quietModules = 0;   // round the code, in modules, when more than `margin`
};

// The painter: the code on the background, filling its box within the margin; `side` is the
// code's own width when the painter sizes its box.
class QrCodeView {
public:
    QrCodeView(QrCodeStyle style, const QString& text, double side);

    const QString& text() const { return m_text; }
    const std::optional<QrMatrix>& matrix() const { return m_matrix; }
    // The code with its margin.
    QSizeF size() const;
    void paint(QPainter& painter, const QRectF& box) const;

private:
    double module() const;
    double margin() const;

    QrCodeStyle m_style;
    QString m_text;
    std::optional<QrMatrix> m_matrix;
    double m_side;
};

// The host, its own size.
class QrCode : public QWidget {
    Q_OBJECT
public:
    QrCode(QrCodeStyle style, const QString& text, double side, QWidget* parent = nullptr);

    const QString& text() const { return m_view.text(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QrCodeView m_view;
};

// Black squares on a white rounded card under either theme, since a phone reads dark on light.
QrCodeStyle screenQrStyle();
// Dots in `ink` with round eyes, no margin, strong enough to carry a logo over its centre.
QrCodeStyle printQrStyle(QColor ink);

}  // namespace qm
