#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace qm {

// An icon on a round (or rounded-square) face: the header controls of the community pages.
// Colours default to the theme's; a disabled button draws at half strength.
class RoundIconButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Shape { circle, tile };

    RoundIconButton(ui::Icon icon, double diameter, double iconSize, QWidget* parent = nullptr);

    void setIcon(ui::Icon icon);
    void setShape(Shape shape);
    void setColors(std::optional<QColor> face, std::optional<QColor> border, std::optional<QColor> glyph);
    // Draws a spinner in place of the icon while busy.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Moves the glyph off centre (some glyphs look centred only when nudged).
    void setIconOffset(QPointF offset) { m_iconOffset = offset; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::Icon m_icon;
    double m_diameter;
    double m_iconSize;
    Shape m_shape = Shape::circle;
    std::optional<QColor> m_face;
    std::optional<QColor> m_border;
    std::optional<QColor> m_glyph;
    QPointF m_iconOffset;
    bool m_busy = false;
};

}  // namespace qm
