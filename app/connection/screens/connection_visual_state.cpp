/*
 * Reduces the tunnel status and a busy flag to one of four display states, then derives the card's
 * look from that state. nameOf() supplies both the printable name and the pose file's name, so the
 * two change together. The functions keep no state, and a value outside the enum yields an empty
 * name or look.
 */
#include "app/connection/screens/connection_visual_state.h"

#include "app/kit/palettes.h"

namespace qm {

QString nameOf(QuillmoorConnectionVisualState state) {
    switch (state) {
    case QuillmoorConnectionVisualState::disconnected: return QStringLiteral("disconnected");
    case QuillmoorConnectionVisualState::connecting: return QStringLiteral("connecting");
    case QuillmoorConnectionVisualState::connected: return QStringLiteral("connected");
    case QuillmoorConnectionVisualState::disconnecting: return QStringLiteral("disconnecting");
    }
    return {};
}

QString toString(QuillmoorConnectionVisualState state) {
    return QStringLiteral("QuillmoorConnectionVisualState.") + nameOf(state);
}

// A starting or stopping status decides alone. Otherwise busy means the opposite state is being
// approached: started and busy shows disconnecting, stopped and busy shows connecting.
QuillmoorConnectionVisualState mapConnectionVisualState(TunnelStatus status, bool busy) {
    if (status == TunnelStatus::starting) return QuillmoorConnectionVisualState::connecting;
    if (status == TunnelStatus::stopping) return QuillmoorConnectionVisualState::disconnecting;
    if (status == TunnelStatus::started) {
        return busy ? QuillmoorConnectionVisualState::disconnecting : QuillmoorConnectionVisualState::connected;
    }
    return busy ? QuillmoorConnectionVisualState::connecting : QuillmoorConnectionVisualState::disconnected;
}

ConnectionStateLook connectionStateLook(QuillmoorConnectionVisualState state) {
    // The state's name is part of the path: connected gives "assets/quillmoor/pose_connected.png".
    // Renaming a state in nameOf() therefore requires renaming its image.
    const QString pose = QStringLiteral("assets/quillmoor/pose_") + nameOf(state) + QStringLiteral(".png");
    const auto look = [&pose](const palette::ConnectionLook& colors) {
        using palette::color;
        return ConnectionStateLook{pose, color(colors.accent), {color(colors.ring[0]), color(colors.ring[1]), color(colors.ring[2])}};
    };
    switch (state) {
    case QuillmoorConnectionVisualState::disconnected: return look(palette::connection::disconnected);
    case QuillmoorConnectionVisualState::connecting: return look(palette::connection::connecting);
    case QuillmoorConnectionVisualState::connected: return look(palette::connection::connected);
    case QuillmoorConnectionVisualState::disconnecting: return look(palette::connection::disconnecting);
    }
    return {};
}

bool pulsesIn(QuillmoorConnectionVisualState state) {
    return state == QuillmoorConnectionVisualState::connecting || state == QuillmoorConnectionVisualState::disconnecting;
}

}  // namespace qm
