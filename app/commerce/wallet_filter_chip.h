#pragma once

#include "app/kit/chip.h"

#include <functional>

namespace qm {

// A chip of the wallet's income/expense filter: tinted with its selected colours when
// selected, on the surface with a faint outline otherwise.
struct WalletFilterChipColors {
    QColor background;
    QColor text;
};

Chip* walletFilterChip(const QString& label, bool selected, std::function<void()> onTap, const WalletFilterChipColors& colors);

}  // namespace qm
