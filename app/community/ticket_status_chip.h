#pragma once

#include "app/community/ticket_texts.h"
#include "app/kit/badge.h"

namespace qm {

// A ticket's status: its icon and label in the status colour on a pale tint of it.
Badge* ticketStatusChip(const TicketStatusLook& look);

}  // namespace qm
