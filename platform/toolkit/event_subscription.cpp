/*
 * Receives a stream on App's side. start() registers a message handler for the events and then
 * sends "listen"; receive() sorts what arrives into events, errors and the end, and
 * listenAnswered() reports a refused start. The messenger's callbacks hold the shared State only
 * weakly, so the subscription object decides how long it lives. Cancelling unhooks the handler
 * first and then tells the host.
 */
#include "platform/toolkit/event_subscription.h"

#include "common/log.h"
#include "platform/toolkit/method_codec.h"

namespace qm::toolkit {

namespace {
const Logger kLog(QStringLiteral("[EventChannel] "));
}

struct EventSubscription::State {
    QString channel;
    QPointer<BinaryMessenger> messenger;
    StreamListener listener;
    HandlerId handlerId = 0;
    bool active = true;

    // True while this subscription was still the channel's listener on App's side.
    bool stop() {
        active = false;
        return messenger && messenger->removeMessageHandler(channel, handlerId);
    }

    void fail(const ChannelError& error) const {
        if (listener.onError) listener.onError(error);
    }

    void receive(const QByteArray& bytes) {
        if (bytes.isEmpty()) {
            // Stopped before onDone, which therefore sees an inactive subscription and may listen
            // on the channel again without this handler being in the way.
            stop();
            if (listener.onDone) listener.onDone();
            return;
        }
        const auto envelope = decodeEnvelope(bytes);
        // One unreadable event is reported and the subscription goes on with the next.
        if (!envelope) return fail({QStringLiteral("MALFORMED_EVENT"), envelope.error().message, {}});
        switch (envelope->kind()) {
        case MethodResult::Kind::Success:
            if (listener.onEvent) listener.onEvent(envelope->value());
            return;
        case MethodResult::Kind::Error: return fail(envelope->error());
        default: return fail({QStringLiteral("MALFORMED_EVENT"), QStringLiteral("not an event"), {}});
        }
    }

    // Only failures are passed on; a success envelope calls nothing, as events come through
    // receive(). After a failure the handler stays registered until cancel().
    void listenAnswered(const ReplyBytes& reply) const {
        if (!reply) return fail(ChannelError::missingHandler(channel));
        const auto result = decodeEnvelope(*reply);
        if (!result) return fail({QStringLiteral("MALFORMED_REPLY"), result.error().message, {}});
        if (result->kind() == MethodResult::Kind::Error) return fail(result->error());
        if (result->kind() == MethodResult::Kind::NotImplemented)
            return fail({QStringLiteral("NOT_AN_EVENT_CHANNEL"), QStringLiteral("%1 does not stream events").arg(channel), {}});
    }
};

EventSubscription::EventSubscription(std::shared_ptr<State> state) : m_state(std::move(state)) {}

EventSubscription::~EventSubscription() { cancel(); }

std::unique_ptr<EventSubscription> EventSubscription::start(const QString& channel, BinaryMessenger* messenger,
                                                            StreamListener listener, const Value& arguments) {
    auto state = std::make_shared<State>(State{channel, messenger, std::move(listener)});
    std::unique_ptr<EventSubscription> subscription(new EventSubscription(state));
    if (!messenger) {
        // Inactive from the start, so cancel() returns early and never reaches the null messenger.
        state->active = false;
        return subscription;
    }
    // Every callback checks `active` and holds the state while it runs: a listener may
    // cancel or destroy its subscription from inside a callback.
    auto whileActive = [weak = std::weak_ptr<State>(state)](auto&& step) {
        if (const auto live = weak.lock(); live && live->active) step(*live);
    };
    // The handler is in place before the host hears of us: it may send while it answers.
    state->handlerId = messenger->setMessageHandler(channel, [whileActive](const QByteArray& bytes, BinaryReply) {
        whileActive([&](State& live) { live.receive(bytes); });
    });
    messenger->send(channel, encodeMethodCall({QStringLiteral("listen"), arguments}), [whileActive](ReplyBytes reply) {
        whileActive([&](State& live) { live.listenAnswered(reply); });
    });
    return subscription;
}

// Works once, and does nothing after the host ended the stream. If this one holds id 5 and a newer
// subscription took the channel with id 6, stop() finds no match for 5 and no "cancel" goes out.
void EventSubscription::cancel() {
    // A subscription that a newer one replaced must not cancel the newer one's stream.
    if (!m_state->active || !m_state->stop()) return;
    // The messenger is alive here, since stop() returns true only after using it. The callback
    // captures just the channel name, because the state may be gone when the answer arrives.
    m_state->messenger->send(m_state->channel, encodeMethodCall({QStringLiteral("cancel"), {}}),
                             [channel = m_state->channel](ReplyBytes reply) {
                                 // No handler on the host's side means there is no stream left to
                                 // cancel.
                                 if (!reply) return;
                                 const auto result = decodeEnvelope(*reply);
                                 if (result && result->kind() == MethodResult::Kind::Error)
                                     kLog.warning(QStringLiteral("cancel on %1 failed: %2").arg(channel, result->error().message));
                             });
}

bool EventSubscription::isActive() const { return m_state->active; }

}  // namespace qm::toolkit
