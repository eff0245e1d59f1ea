/*
 * Builds the status chip as a widget, with the same radius, tint and padding as the chip painted
 * in a ticket's row.
 */
#include "app/community/ticket_status_chip.h"

#include "app/kit/badge.h"
#include "app/kit/responsive_metrics.h"

namespace qm {

Badge* ticketStatusChip(const TicketStatusLook& look) {
    BadgeStyle style = tintedBadgeStyle(Text::fixed(look.color), textFont(TextRole::small, QFont::DemiBold), 8, 0.1);
    style.padding = scaledSymmetricPadding(8, 4);
    // Has no parent yet, so it belongs to the caller until a layout takes it in.
    auto* chip = new Badge(std::move(style), look.label);
    chip->setIcon(look.icon);
    chip->setObjectName(QStringLiteral("ticket-status-chip"));
    return chip;
}

}  // namespace qm
