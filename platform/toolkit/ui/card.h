#pragma once

#include "platform/toolkit/ui/surface_style.h"

#include <QWidget>

#include <optional>

namespace qm::ui {

// A surface with rounded corners, an inner border and an optional soft shadow; children
// are laid out by the caller (a layout set on the card).
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);
    void setCardStyle(std::optional<CardStyle> style);
    CardStyle cardStyle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<CardStyle> m_style;
};

// Draws a card surface into `rect` (the margin already removed): usable by painter views.
void paintCard(QPainter& painter, const QRectF& rect, const CardStyle& style);

}  // namespace qm::ui
