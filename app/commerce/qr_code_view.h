#pragma once

#include "app/community/poster_qr_code.h"

#include <QString>
#include <QWidget>

namespace qm {

// The UTF-8 bytes of `text` at error-correction level L; empty when the text cannot be
// encoded (the empty text included).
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
