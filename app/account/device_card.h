#pragma once

#include "app/account/account_records.h"

#include <functional>

namespace qm {

class AppLocalizations;
class Tappable;

// One device of the list: its platform icon, name (with the "Current" badge for this
// computer) and platform, over a rule and the platform again with a chevron. The card of
// this computer has a highlighted border. A tap opens its details.
Tappable* deviceCard(const AppLocalizations& texts, const DeviceEntry& device, std::function<void()> onTap);

}  // namespace qm
