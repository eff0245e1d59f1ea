#pragma once

#include "common/tunnel_status.h"

#include <QColor>
#include <QString>

#include <array>

namespace qm {

// The connection card's four display states; the order selects pose images and colours.
enum class QuillmoorConnectionVisualState { disconnected, connecting, connected, disconnecting };

QString toString(QuillmoorConnectionVisualState state);  // "QuillmoorConnectionVisualState.connected", ...
QString nameOf(QuillmoorConnectionVisualState state);    // "connected", ...

// A start or stop the dashboard is still handling counts as busy.
QuillmoorConnectionVisualState mapConnectionVisualState(TunnelStatus status, bool busy);

// What a display state looks like on the card.
struct ConnectionStateLook {
    QString poseAsset;
    QColor accent;
    std::array<QColor, 3> gradient;  // top left to bottom right
};

ConnectionStateLook connectionStateLook(QuillmoorConnectionVisualState state);

// The pulse runs exactly while a start or stop is under way.
bool pulsesIn(QuillmoorConnectionVisualState state);

}  // namespace qm
