#pragma once

#include "common/clock.h"
#include "platform/toolkit/binary_messenger.h"
#include "platform/toolkit/event_channel.h"
#include "platform/toolkit/method_channel.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace qm::test {

// Lets every queued channel delivery run: channels never deliver inside a call.
inline void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Moves virtual time on in steps, letting channel deliveries run between them.
inline void advance(VirtualClock& clock, Millis by, Millis step = Millis(50)) {
    for (Millis done{0}; done < by; done += step) {
        clock.advance(std::min(step, by - done));
        settle();
    }
}

// The host's end of the core and status channels, scripted per test. A method without a
// script answers not-implemented, as the host does for what it does not serve.
class FakeHost {
public:
    using Reply = std::function<void(toolkit::MethodReply& reply)>;

    FakeHost() : core(QStringLiteral("com.tarbeck.quillmoor/core"), host), status(QStringLiteral("com.tarbeck.quillmoor/status"), host) {
        toolkit::BinaryMessenger::link(host, app);
        core.setMethodCallHandler([this](const toolkit::MethodCall& call, toolkit::MethodReply reply) {
            calls.push_back(call);
            const auto script = replies.find(call.method);
            if (script == replies.end()) return reply.notImplemented();
            script->second(reply);
        });
    }

    void answer(const QString& method, toolkit::Value value) {
        replies[method] = [value](toolkit::MethodReply& reply) { reply.success(value); };
    }
    void fail(const QString& method) {
        replies[method] = [](toolkit::MethodReply& reply) { reply.error(QStringLiteral("START_ERROR"), QStringLiteral("no"), {}); };
    }

    // Serves the status channel: every listener is remembered, the newest gets sendStatus().
    void serveStatus() {
        status.setStreamHandler({[this](const toolkit::Value&, toolkit::EventSink sink) -> std::optional<toolkit::ChannelError> {
            ++listens;
            this->sink.emplace(sink);
            return std::nullopt;
        }});
    }
    void sendStatus(const QString& state) {
        sink->event(toolkit::Value::Map{{QStringLiteral("type"), QStringLiteral("status")}, {QStringLiteral("data"), state}});
        settle();
    }

    int callsOf(const QString& method) const {
        int count = 0;
        for (const auto& call : calls) count += call.method == method;
        return count;
    }

    toolkit::BinaryMessenger host;
    toolkit::BinaryMessenger app;
    toolkit::MethodChannel core;
    toolkit::EventChannel status;
    std::map<QString, Reply> replies;
    std::vector<toolkit::MethodCall> calls;
    int listens = 0;
    std::optional<toolkit::EventSink> sink;
};

}  // namespace qm::test
