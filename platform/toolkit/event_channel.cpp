/*
 * Runs an event stream on top of method calls: "listen" and "cancel" arrive on a method channel of
 * the stream's name, while events leave through an EventSink on that same name. The host's state
 * lives in a HostStream held by the registered call handler. App's side is handed to
 * EventSubscription.
 */
#include "platform/toolkit/event_channel.h"

#include "platform/toolkit/method_channel.h"

namespace qm::toolkit {

// The host's end of one event channel: its handler and the sink of the current listener.
struct EventChannel::HostStream {
    QString channel;
    QPointer<BinaryMessenger> messenger;
    StreamHandler handler;
    std::optional<EventSink> current;

    // Closes the current sink before the handler hears of it, so nothing sent from inside
    // onCancel reaches the listener that left.
    std::optional<ChannelError> cancelCurrent(const Value& arguments) {
        // Needs a current sink: both callers check first, as dereferencing an empty optional is
        // undefined.
        const EventSink sink = *std::exchange(current, std::nullopt);
        sink.close();
        return handler.onCancel ? handler.onCancel(arguments) : std::nullopt;
    }

    void serve(const MethodCall& call, const MethodReply& reply) {
        if (call.method == QLatin1String("listen")) {
            // An error from onCancel is dropped here, since the request to answer is the new
            // listener's.
            if (current) cancelCurrent({});
            // Set before onListen runs, so the handler can send events from inside it.
            current = EventSink(channel, messenger);
            if (const auto error = handler.onListen(call.arguments, *current)) {
                // Copies the handler kept share the sink's state, so closing this one silences
                // them too.
                std::exchange(current, std::nullopt)->close();
                return reply.error(error->code, error->message, error->details);
            }
            return reply.success();
        }
        if (call.method == QLatin1String("cancel")) {
            if (!current)
                return reply.error(QStringLiteral("NO_ACTIVE_STREAM"), QStringLiteral("No active stream to cancel"));
            // The stream is gone even when onCancel refuses: a second cancel gets
            // NO_ACTIVE_STREAM.
            if (const auto error = cancelCurrent(call.arguments))
                return reply.error(error->code, error->message, error->details);
            return reply.success();
        }
        reply.notImplemented();
    }
};

EventChannel::EventChannel(QString name, BinaryMessenger& messenger) : m_name(std::move(name)), m_messenger(&messenger) {}

void EventChannel::setStreamHandler(StreamHandler handler) {
    if (!m_messenger) return;
    MethodChannel calls(m_name, *m_messenger);
    if (!handler.onListen) {
        calls.setMethodCallHandler({});
        return;
    }
    // Shared because a std::function can be copied, and every copy must see the same current
    // listener.
    auto stream = std::make_shared<HostStream>(HostStream{m_name, m_messenger, std::move(handler), std::nullopt});
    calls.setMethodCallHandler([stream](const MethodCall& call, MethodReply reply) { stream->serve(call, reply); });
}

std::unique_ptr<EventSubscription> EventChannel::listen(StreamListener listener, const Value& arguments) const {
    return EventSubscription::start(m_name, m_messenger, std::move(listener), arguments);
}

}  // namespace qm::toolkit
