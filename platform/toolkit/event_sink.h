#pragma once

#include "platform/toolkit/binary_messenger.h"
#include "platform/toolkit/value.h"

#include <memory>

namespace qm::toolkit {

// The host's side of one listener on an event channel. Copies share one stream; once the
// listener cancels, a new listener replaces it, or the stream is ended, every send is
// silently dropped.
class EventSink {
public:
    void event(Value value) const;
    void error(QString code, QString message, Value details = {}) const;
    void endOfStream() const;

    bool isActive() const;

private:
    friend class EventChannel;
    struct State;
    EventSink(QString channel, QPointer<BinaryMessenger> messenger);
    void close() const;

    std::shared_ptr<State> m_state;
};

}  // namespace qm::toolkit
