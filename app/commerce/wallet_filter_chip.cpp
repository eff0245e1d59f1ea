/*
 * Builds one filter chip in the given colours and state.
 */
#include "app/commerce/wallet_filter_chip.h"

#include "app/kit/chip.h"
#include "app/kit/glue/haptic_feedback.h"

namespace qm {

Chip* walletFilterChip(const QString& label, bool selected, std::function<void()> onTap, const WalletFilterChipColors& colors) {
    auto* chip = new Chip(outlinedFilterChipStyle(Text::fixed(colors.background), Text::fixed(colors.text)), label);
    chip->setSelected(selected, ui::Animate::No);
    // The chip is also the connection's context, so the callback goes with it; an empty callback
    // still gives the haptic.
    QObject::connect(chip, &QAbstractButton::clicked, chip, [onTap = std::move(onTap)] {
        tapHaptic();
        if (onTap) onTap();
    });
    return chip;
}

}  // namespace qm
