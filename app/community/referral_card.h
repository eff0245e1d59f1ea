#pragma once

#include <QBrush>
#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace qm {

// A rounded card around a column of views; its fill is made for its size when it paints.
class ReferralCard : public QWidget {
    Q_OBJECT
public:
    struct Look {
        std::function<QBrush(const QRectF& box)> fill;
        QColor border;
        double borderWidth = 0;
        double radius = 16;
        double padding = 16;
    };

    explicit ReferralCard(Look look, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    QVBoxLayout* m_column;
};

// A plain-text label of the app's font.
QLabel* referralLabel(const QString& text, double size, int weight, const QColor& color, QWidget* parent = nullptr);

}  // namespace qm
