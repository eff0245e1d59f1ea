#pragma once

#include "common/json.h"

#include <functional>

class QWidget;

namespace qm {

class AppLocalizations;

// One plan of the shop (a shop product map): badge, name, duration, prices and a purchase
// button on a card. A card with a badge is highlighted. A tap anywhere and the button run the
// same action.
QWidget* productCard(const Json& product, const AppLocalizations& texts, std::function<void()> onTap);

}  // namespace qm
