#pragma once

#include "platform/toolkit/binary_messenger.h"
#include "platform/toolkit/method_call.h"
#include "platform/toolkit/method_reply.h"
#include "platform/toolkit/method_result.h"

#include <QCoroTask>
#include <QPointer>

namespace qm::toolkit {

// A named channel of method calls over a messenger. The host serves it with a call handler;
// App invokes methods on it and awaits the result.
class MethodChannel {
public:
    using CallHandler = std::function<void(const MethodCall& call, MethodReply reply)>;

    MethodChannel(QString name, BinaryMessenger& messenger);

    const QString& name() const { return m_name; }

    // Replaces the channel's handler; an empty one removes it, and callers then see
    // MethodResult::missingHandler().
    void setMethodCallHandler(CallHandler handler);

    // Never throws: every failure comes back as a MethodResult. The channel object may go
    // away while the call is in flight.
    QCoro::Task<MethodResult> invokeMethod(QString method, Value arguments = {}) const;

private:
    QString m_name;
    QPointer<BinaryMessenger> m_messenger;
};

}  // namespace qm::toolkit
