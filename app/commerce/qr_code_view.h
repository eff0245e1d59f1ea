#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace qm {

// The modules of a QR code: `size` by `size`, dark ones true. Empty when the text cannot be
// encoded (the empty text included).
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;
    bool at(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};

// The UTF-8 bytes of `text` at error-correction level L.
QrMatrix encodeQrCode(const QString& text);

// A QR code `side` pixels square, dark modules on white inside a white rounded box; white
// under either theme, since a phone reads dark on light.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    QrCodeView(const QString& text, double side, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QrMatrix m_matrix;
    double m_side;
    double m_padding;
};

}  // namespace qm
