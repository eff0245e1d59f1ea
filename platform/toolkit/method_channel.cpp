/*
 * Carries method calls in both directions over a binary messenger. Incoming bytes are decoded into
 * a call and passed to the handler with a reply object that sends the answer back as an envelope.
 * Outgoing calls are encoded and sent, and the reply envelope is decoded into a MethodResult. The
 * messenger is held weakly, so both directions check that it still exists before using it.
 */
#include "platform/toolkit/method_channel.h"

#include "common/log.h"
#include "platform/toolkit/method_codec.h"

namespace qm::toolkit {

namespace {

const Logger kLog(QStringLiteral("[MethodChannel] "));

// Bytes that do not decode never reach the handler: they are logged and answered at once, so the
// caller gets an error instead of waiting.
void dispatch(const MethodChannel::CallHandler& handler, const QString& channel, const QByteArray& message, BinaryReply reply) {
    auto call = decodeMethodCall(message);
    if (!call) {
        kLog.warning(QStringLiteral("malformed call on %1: %2").arg(channel, call.error().message));
        reply.send(encodeErrorEnvelope({QStringLiteral("MALFORMED_CALL"), call.error().message, {}}));
        return;
    }
    MethodReply methodReply(call->method, std::move(reply));
    try {
        // The handler gets a copy, which leaves methodReply able to answer in the catch. If the
        // handler had already answered before throwing, that answer stands and the error is
        // dropped.
        handler(*call, methodReply);
    } catch (const std::exception& e) {
        kLog.error(QStringLiteral("handler of %1 on %2 threw: %3").arg(call->method, channel, QString::fromUtf8(e.what())));
        methodReply.error(QStringLiteral("HANDLER_FAILED"), QString::fromUtf8(e.what()));
    }
}

}  // namespace

MethodChannel::MethodChannel(QString name, BinaryMessenger& messenger)
    : m_name(std::move(name)), m_messenger(&messenger) {}

void MethodChannel::setMethodCallHandler(CallHandler handler) {
    if (!m_messenger) return;
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    // The lambda captures the handler and the name but not `this`, so serving calls does not
    // depend on this channel object staying alive.
    m_messenger->setMessageHandler(m_name, [handler = std::move(handler), channel = m_name](
                                               const QByteArray& message, BinaryReply reply) {
        dispatch(handler, channel, message, std::move(reply));
    });
}

QCoro::Task<MethodResult> MethodChannel::invokeMethod(QString method, Value arguments) const {
    // Copied before the first suspension: the channel may be gone when the reply comes.
    const QString channel = m_name;
    const QPointer<BinaryMessenger> messenger = m_messenger;
    if (!messenger) co_return MethodResult::missingHandler();
    // Built before the co_await: g++ 12 destroys temporaries inside a co_await expression twice.
    QByteArray call = encodeMethodCall({std::move(method), std::move(arguments)});
    const ReplyBytes reply = co_await messenger->send(channel, std::move(call));
    // An absent reply is kept apart from one that is present but does not decode, which becomes
    // MALFORMED_REPLY below.
    if (!reply) co_return MethodResult::missingHandler();
    auto result = decodeEnvelope(*reply);
    if (!result) co_return MethodResult::error({QStringLiteral("MALFORMED_REPLY"), result.error().message, {}});
    co_return std::move(*result);
}

}  // namespace qm::toolkit
