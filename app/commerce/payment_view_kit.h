#pragma once

#include "app/kit/label_color.h"
#include "app/kit/palettes.h"

#include <QColor>
#include <QFont>
#include <QLabel>

// Small pieces the payment sheet's views share.
namespace qm {

class AppLocalizations;
namespace ui { struct Icon; }

// The catalogue above `view`, or English while it has none (before it is shown).
const AppLocalizations& paymentTexts(const QWidget* view);

// The green of a confirmed payment and an applied promo code.
inline const QColor kPaymentGreen = palette::color(palette::accent::green);

// A glyph on a pale disc of its colour: the success and error marks.
QWidget* markDisc(const ui::Icon& icon, const QColor& color, double diameter);

}  // namespace qm
