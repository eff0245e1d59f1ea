#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QString>

namespace qm {

class AppLocalizations;

// The platform a device's "system" names, as the device list shows it.
QString platformName(const AppLocalizations& texts, const QString& system);
// Its icon: by the first of ios, android, macos, windows or linux the system names.
ui::Icon platformIcon(const QString& system);

// A serial of more than eight characters shows its first and last four around "••••".
QString maskSerial(const QString& serial);

// Where card `index` of the list runs inside the list's entry animation (0..1 of it).
struct StaggerInterval {
    double begin = 0;
    double end = 1;
};
StaggerInterval deviceItemInterval(int index);

}  // namespace qm
