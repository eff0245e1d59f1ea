#pragma once

#include "app/kit/text.h"

#include <QBrush>
#include <QColor>
#include <QWidget>

#include <functional>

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

// A plain-text label of the app's font in a colour role of the active theme, kept through theme
// switches.
Text* referralLabel(const QString& text, double size, int weight, Text::ColorOf color, QWidget* parent = nullptr);
// The same in a colour fixed when it is made: ink on a panel whose fill is fixed as well.
Text* referralLabel(const QString& text, double size, int weight, const QColor& color, QWidget* parent = nullptr);

}  // namespace qm
