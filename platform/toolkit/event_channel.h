#pragma once

#include "platform/toolkit/binary_messenger.h"
#include "platform/toolkit/channel_error.h"
#include "platform/toolkit/event_sink.h"
#include "platform/toolkit/event_subscription.h"

#include <optional>

namespace qm::toolkit {

// The host's answers to a listener arriving and leaving; an error refuses the request.
struct StreamHandler {
    std::function<std::optional<ChannelError>(const Value& arguments, EventSink sink)> onListen;
    std::function<std::optional<ChannelError>(const Value& arguments)> onCancel = {};
};

// A named stream of events from the host to App over a messenger. One listener at a time:
// a new listener first cancels the one before it.
class EventChannel {
public:
    EventChannel(QString name, BinaryMessenger& messenger);

    const QString& name() const { return m_name; }

    // Host side. A handler without onListen removes it; App's listening then fails with
    // ChannelError::missingHandler.
    void setStreamHandler(StreamHandler handler);

    // App side.
    std::unique_ptr<EventSubscription> listen(StreamListener listener, const Value& arguments = {}) const;

private:
    struct HostStream;

    QString m_name;
    QPointer<BinaryMessenger> m_messenger;
};

}  // namespace qm::toolkit
