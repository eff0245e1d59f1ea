#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QWidget>

namespace qm::ui {

// An icon glyph as a widget: a square of the icon's size.
class IconView : public QWidget {
    Q_OBJECT
public:
    IconView(Icon icon, double size, QColor color, QWidget* parent = nullptr);

    void setIcon(Icon icon);
    void setColor(const QColor& color);
    void setIconSize(double size);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    double m_size;
    QColor m_color;
};

}  // namespace qm::ui
