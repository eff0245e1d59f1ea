#pragma once

#include "platform/toolkit/binary_reply.h"
#include "platform/toolkit/channel_error.h"
#include "platform/toolkit/value.h"

#include <memory>

namespace qm::toolkit {

// The host handler's answer to one method call. Copies share it; the first answer counts
// and later ones are logged and dropped. A call whose last copy goes unanswered is logged
// and answered with the error "NO_ANSWER": the caller learns that the handler failed, not
// that the method is missing (which not-implemented would claim).
class MethodReply {
public:
    MethodReply(QString method, BinaryReply reply);

    void success(Value value = {}) const;
    void error(QString code, QString message, Value details = {}) const;
    void notImplemented() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace qm::toolkit
