#pragma once

#include "platform/toolkit/ui/surface_style.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace qm::ui {

// A surface with rounded corners, an inner border and an optional soft shadow; children
// are laid out by the caller (a layout set on the card).
class Card : public QWidget {
    Q_OBJECT
public:
    // Asked again on every paint, so a style built from the theme follows theme switches.
    using StyleSource = std::function<CardStyle()>;

    explicit Card(QWidget* parent = nullptr);
    void setCardStyle(std::optional<CardStyle> style);
    void setStyleSource(StyleSource source);
    CardStyle cardStyle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<CardStyle> m_style;
    StyleSource m_source;
};

// Draws a card surface into `rect` (the margin already removed): usable by painter views.
void paintCard(QPainter& painter, const QRectF& rect, const CardStyle& style);

}  // namespace qm::ui
