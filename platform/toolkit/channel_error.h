#pragma once

#include "platform/toolkit/value.h"

#include <QString>

namespace qm::toolkit {

// A failure that crosses a channel: an upper-snake code, a message and optional details.
struct ChannelError {
    QString code;
    QString message;
    Value details;

    // What a caller sees when nobody has registered a handler on the channel. Callers
    // tell it apart from every other failure with isMissingHandler().
    static ChannelError missingHandler(const QString& channel);
    bool isMissingHandler() const;

    friend bool operator==(const ChannelError&, const ChannelError&) = default;
};

}  // namespace qm::toolkit
