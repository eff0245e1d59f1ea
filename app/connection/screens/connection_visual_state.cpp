#include "app/connection/screens/connection_visual_state.h"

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

QuillmoorConnectionVisualState mapConnectionVisualState(TunnelStatus status, bool busy) {
    if (status == TunnelStatus::starting) return QuillmoorConnectionVisualState::connecting;
    if (status == TunnelStatus::stopping) return QuillmoorConnectionVisualState::disconnecting;
    if (status == TunnelStatus::started) {
        return busy ? QuillmoorConnectionVisualState::disconnecting : QuillmoorConnectionVisualState::connected;
    }
    return busy ? QuillmoorConnectionVisualState::connecting : QuillmoorConnectionVisualState::disconnected;
}

ConnectionStateLook connectionStateLook(QuillmoorConnectionVisualState state) {
    const QColor deepBlue(0x0B3D91), blue(0x1269E8), skyBlue(0x55BDF6), paleBlue(0xB8D9F7), green(0x34A853);
    const QString pose = QStringLiteral("assets/quillmoor/pose_") + nameOf(state) + QStringLiteral(".png");
    switch (state) {
    case QuillmoorConnectionVisualState::disconnected: return {pose, deepBlue, {paleBlue, blue, deepBlue}};
    case QuillmoorConnectionVisualState::connecting: return {pose, skyBlue, {skyBlue, QColor(0x8DD6FF), blue}};
    case QuillmoorConnectionVisualState::connected: return {pose, green, {QColor(0x8FE0B0), green, blue}};
    case QuillmoorConnectionVisualState::disconnecting: return {pose, deepBlue, {deepBlue, blue, paleBlue}};
    }
    return {};
}

bool pulsesIn(QuillmoorConnectionVisualState state) {
    return state == QuillmoorConnectionVisualState::connecting || state == QuillmoorConnectionVisualState::disconnecting;
}

}  // namespace qm
