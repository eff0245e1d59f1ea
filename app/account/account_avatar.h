#pragma once

#include <QString>

class QWidget;

namespace qm {

// The account page's round avatar: the initial of the name (a user icon for a guest) in a
// circle ringed in the membership's colour over its shadow, with a star for an active
// membership.
QWidget* accountAvatar(const QString& initial, bool guest, bool active);

}  // namespace qm
