#pragma once

#include "platform/toolkit/binary_messenger.h"
#include "platform/toolkit/channel_error.h"
#include "platform/toolkit/value.h"

#include <functional>
#include <memory>

namespace qm::toolkit {

// What App does with the events of a stream. Any callback may be empty.
struct StreamListener {
    std::function<void(const Value& event)> onEvent = {};
    // The host's stream errors, and the failure to start listening; a host without a
    // handler on the channel gives ChannelError::missingHandler. The subscription stays.
    std::function<void(const ChannelError& error)> onError = {};
    std::function<void()> onDone = {};
};

// App's listening to one event channel. Cancelling (or destroying) it tells the host and
// stops every callback at once, also for events already on their way.
class EventSubscription {
public:
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    ~EventSubscription();

    void cancel();
    // False after cancel() and after the host ended the stream.
    bool isActive() const;

private:
    friend class EventChannel;
    struct State;
    explicit EventSubscription(std::shared_ptr<State> state);
    static std::unique_ptr<EventSubscription> start(const QString& channel, BinaryMessenger* messenger,
                                                    StreamListener listener, const Value& arguments);

    std::shared_ptr<State> m_state;
};

}  // namespace qm::toolkit
