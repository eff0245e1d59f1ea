/*
 * Encodes events and errors as envelopes and sends them on the stream's channel, until the state
 * shared by all copies turns inactive.
 */
#include "platform/toolkit/event_sink.h"

#include "platform/toolkit/method_codec.h"

namespace qm::toolkit {

struct EventSink::State {
    QString channel;
    QPointer<BinaryMessenger> messenger;
    bool active = true;

    void send(QByteArray bytes) const {
        // The empty callback means that no answer is awaited.
        if (active && messenger) messenger->send(channel, std::move(bytes), ReplyCallback());
    }
};

EventSink::EventSink(QString channel, QPointer<BinaryMessenger> messenger)
    : m_state(std::make_shared<State>(State{std::move(channel), std::move(messenger)})) {}

void EventSink::event(Value value) const { m_state->send(encodeSuccessEnvelope(value)); }

void EventSink::error(QString code, QString message, Value details) const {
    m_state->send(encodeErrorEnvelope({std::move(code), std::move(message), std::move(details)}));
}

// Empty bytes mark the end: no envelope is empty.
void EventSink::endOfStream() const {
    // Sent before the flag drops, or send() would discard the end marker itself.
    m_state->send({});
    m_state->active = false;
}

bool EventSink::isActive() const { return m_state->active; }

// Unlike endOfStream(), tells the listener nothing.
void EventSink::close() const { m_state->active = false; }

}  // namespace qm::toolkit
