/*
 * Sends method calls from one linked messenger to the other and checks the result the caller gets
 * for each way a handler can behave: answering, failing, throwing, staying silent or not being
 * there. A table drives the common path, in which a handler is registered on the host's channel,
 * App invokes it and QCoro::waitFor turns the event loop until the reply is in. The separate tests
 * cover when handlers run, which end and channel a call reaches, how long a handler or call lives,
 * and replies that do not decode.
 */
#include "platform/toolkit/method_channel.h"
#include "value_printer.h"

#include <QCoroTask>
#include <gtest/gtest.h>

namespace qm::toolkit {
namespace {

// The two ends of the pipe between App and the host.
struct Ends {
    Ends() { BinaryMessenger::link(host, app); }
    BinaryMessenger host;
    BinaryMessenger app;
};

// One way for a handler to behave and the result App must see. Fields that do not apply to a kind
// keep their defaults, and the test compares those too.
struct CallCase {
    const char* name;
    // Empty: no handler registered on the channel.
    MethodChannel::CallHandler handler;
    MethodResult::Kind kind;
    Value value;        // for success
    QString errorCode;  // for errors
    Value details = {};
};

// The success row answers with a map from method name to arguments, so one comparison proves that
// both arrived. The rows where the handler drops its reply or throws expect an error with a code
// of its own, distinct from NotImplemented and MissingHandler, so that a caller is not left
// waiting.
const CallCase kCalls[] = {
    {"SuccessEchoesArguments",
     [](const MethodCall& call, MethodReply reply) { reply.success(Value::Map{{call.method, call.arguments}}); },
     MethodResult::Kind::Success, Value::Map{{"startTlx", Value::Map{{"config", "{}"}}}}, {}},
    {"ErrorWithDetails",
     [](const MethodCall&, MethodReply reply) { reply.error("START_ERROR", "could not start", Value::List{1, "x"}); },
     MethodResult::Kind::Error, {}, "START_ERROR", Value::List{1, "x"}},
    {"NotImplemented", [](const MethodCall&, MethodReply reply) { reply.notImplemented(); },
     MethodResult::Kind::NotImplemented, {}, {}},
    {"MissingHandler", {}, MethodResult::Kind::MissingHandler, {}, {}},
    {"FirstAnswerCounts",
     [](const MethodCall&, MethodReply reply) {
         // The first answer settles the call, and the error sent after it must leave no trace in
         // the result.
         reply.success(1);
         reply.error("LATE", "too late");
     },
     MethodResult::Kind::Success, 1, {}},
    {"DroppedReplyIsAnErrorNotNotImplemented", [](const MethodCall&, MethodReply) {}, MethodResult::Kind::Error, {},
     "NO_ANSWER"},
    {"ThrowingHandlerIsAnError", [](const MethodCall&, MethodReply) -> void { throw std::runtime_error("bad"); },
     MethodResult::Kind::Error, {}, "HANDLER_FAILED"},
    {"AnswerFromALaterTurnOfTheLoop",
     [](const MethodCall&, MethodReply reply) {
         // The lambda's copy of the reply keeps it open after the handler has returned. Without it
         // the call would end as NO_ANSWER, like the row for a dropped reply.
         QMetaObject::invokeMethod(qApp, [reply] { reply.success("later"); }, Qt::QueuedConnection);
     },
     MethodResult::Kind::Success, "later", {}},
};

class MethodChannelCall : public testing::TestWithParam<CallCase> {};

TEST_P(MethodChannelCall, AnswersAsTheHandlerDecided) {
    const CallCase& c = GetParam();
    Ends ends;
    MethodChannel host("com.tarbeck.quillmoor/core", ends.host);
    // For the MissingHandler row the setter is not called at all;
    // RemovedHandlerGivesMissingHandler covers setting an empty handler.
    if (c.handler) host.setMethodCallHandler(c.handler);
    const MethodChannel app("com.tarbeck.quillmoor/core", ends.app);

    const MethodResult result = QCoro::waitFor(app.invokeMethod("startTlx", Value::Map{{"config", "{}"}}));

    EXPECT_EQ(result.kind(), c.kind) << testing::PrintToString(result);
    // Checked for every kind, so value() and error() must be callable on any result and hold
    // defaults where they do not apply.
    EXPECT_EQ(result.value(), c.value);
    EXPECT_EQ(result.error().code, c.errorCode);
    EXPECT_EQ(result.error().details, c.details);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, MethodChannelCall, testing::ValuesIn(kCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MethodChannel, NeitherHandlerNorReplyRunsInsideTheCall) {
    Ends ends;
    MethodChannel host("branding", ends.host);
    int handled = 0;
    host.setMethodCallHandler([&](const MethodCall&, MethodReply reply) {
        ++handled;
        reply.success();  // answered at once, still delivered on a later turn
    });
    const MethodChannel app("branding", ends.app);

    auto task = app.invokeMethod("setTitle", "Hello");
    // The call has been sent, but the event loop has not turned since, so the handler cannot have
    // run yet.
    EXPECT_EQ(handled, 0);
    EXPECT_FALSE(task.isReady());

    EXPECT_TRUE(QCoro::waitFor(std::move(task)).isSuccess());
    EXPECT_EQ(handled, 1);
}

TEST(MethodChannel, CallsReachOnlyTheOtherEndAndTheirOwnChannel) {
    Ends ends;
    MethodChannel hostCore("core", ends.host);
    hostCore.setMethodCallHandler([](const MethodCall&, MethodReply reply) { reply.success("core"); });
    MethodChannel hostStore("store", ends.host);
    hostStore.setMethodCallHandler([](const MethodCall&, MethodReply reply) { reply.success("store"); });

    // Both channels hang on the same messenger, so the name alone decides which handler answers.
    EXPECT_EQ(QCoro::waitFor(MethodChannel("store", ends.app).invokeMethod("x")).value(), Value("store"));
    // The host's own end has no handlers: its calls go to App, which serves nothing.
    EXPECT_EQ(QCoro::waitFor(MethodChannel("core", ends.host).invokeMethod("x")).kind(),
              MethodResult::Kind::MissingHandler);
}

TEST(MethodChannel, RemovedHandlerGivesMissingHandler) {
    Ends ends;
    MethodChannel host("core", ends.host);
    host.setMethodCallHandler([](const MethodCall&, MethodReply reply) { reply.success(); });
    // Setting an empty handler unregisters the earlier one, and the caller sees the same result as
    // if none had been set.
    host.setMethodCallHandler({});
    EXPECT_EQ(QCoro::waitFor(MethodChannel("core", ends.app).invokeMethod("x")).kind(),
              MethodResult::Kind::MissingHandler);
}

TEST(MethodChannel, CallOutlivesTheChannelObject) {
    Ends ends;
    // The channel object is a temporary, gone after this statement, yet its handler must stay
    // registered on the messenger.
    MethodChannel("core", ends.host).setMethodCallHandler([](const MethodCall& call, MethodReply reply) {
        reply.success(call.arguments);
    });
    // Returning from the lambda destroys the calling channel while its call is still pending, so
    // the task must not depend on that object.
    auto task = [&] { return MethodChannel("core", ends.app).invokeMethod("echo", 7); }();
    EXPECT_EQ(QCoro::waitFor(std::move(task)).value(), Value(7));
}

TEST(MethodChannel, MalformedReplyBytesAreAnError) {
    Ends ends;
    // Registered on the messenger itself, which goes round the method codec and lets raw bytes out
    // as the reply. The hex escape ends before the g, which is no hex digit, so the first byte is
    // 9, beyond the value codec's tags 0 to 7.
    ends.host.setMessageHandler("core", [](const QByteArray&, BinaryReply reply) { reply.send("\x09garbage"); });
    const MethodResult result = QCoro::waitFor(MethodChannel("core", ends.app).invokeMethod("x"));
    EXPECT_EQ(result.kind(), MethodResult::Kind::Error);
    EXPECT_EQ(result.error().code, "MALFORMED_REPLY");
}

}  // namespace
}  // namespace qm::toolkit
