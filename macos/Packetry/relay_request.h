#pragma once

#include "macos/Packetry/relay_ring.h"

#include <QByteArray>

#include <optional>

namespace qm::packetry {

// The cursor of a log relay request: UTF-8 "log:" and a decimal integer with an optional sign,
// nothing else. None for any other message, which the extension echoes.
std::optional<qint64> relayCursorOf(const QByteArray& message);

// {"next": integer, "lines": [texts]}, compact.
QByteArray relayAnswer(const RelaySlice& slice);

}  // namespace qm::packetry
