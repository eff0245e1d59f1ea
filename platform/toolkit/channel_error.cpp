/*
 * Builds the error for a channel without a handler and recognises it by its code alone, whatever
 * its message or details.
 */
#include "platform/toolkit/channel_error.h"

namespace qm::toolkit {

namespace {
const QString kMissingHandlerCode = QStringLiteral("MISSING_HANDLER");
}

ChannelError ChannelError::missingHandler(const QString& channel) {
    return {kMissingHandlerCode, QStringLiteral("No handler on channel %1").arg(channel), {}};
}

bool ChannelError::isMissingHandler() const { return code == kMissingHandlerCode; }

}  // namespace qm::toolkit
