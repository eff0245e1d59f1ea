/*
 * Runs a host channel and an App channel of the same name over two linked messengers, and checks
 * what a listener sees and what the host hears. Listening, events and cancelling travel as queued
 * messages, so a test acts, calls settle() and then looks at the result. A check made before
 * settle() is about what must hold at once. The fixture's host handler records its calls and keeps
 * the latest sink, through which the tests then play the host.
 */
#include "platform/toolkit/event_channel.h"
#include "value_printer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

namespace qm::toolkit {
namespace {

// Lets every queued delivery run: channels never deliver inside a call.
void settle() {
    // One delivery can queue another, as when a listen request reaches the handler and the handler
    // sends an event, so a single pass is not relied on to empty the queue.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Everything the App side of a stream saw, in order.
struct Seen {
    std::vector<Value> events;
    std::vector<ChannelError> errors;
    int done = 0;

    // The callbacks keep a pointer to this object, so it must not move and must outlive the
    // subscription. The tests declare it first, which destroys it last.
    StreamListener listener() {
        return {[this](const Value& v) { events.push_back(v); },
                [this](const ChannelError& e) { errors.push_back(e); }, [this] { ++done; }};
    }
};

// The host's end of "com.tarbeck.quillmoor/status" with a handler that records its calls.
class EventChannelTest : public testing::Test {
protected:
    EventChannelTest() {
        BinaryMessenger::link(hostEnd, appEnd);
        host.setStreamHandler({[this](const Value& arguments, EventSink s) -> std::optional<ChannelError> {
                                   listens.push_back(arguments);
                                   // Stored before the refusal check, so that a test can also
                                   // inspect the sink of a listen that was refused.
                                   sink = s;
                                   if (refuseListen) return ChannelError{"NO_STATUS", "refused", {}};
                                   // Sent while the listen is still being handled, so a listener
                                   // that was accepted has one event, STOPPED, before a test sends
                                   // its own.
                                   s.event(Value::Map{{"type", "status"}, {"data", "STOPPED"}});
                                   return std::nullopt;
                               },
                               [this](const Value& arguments) -> std::optional<ChannelError> {
                                   cancels.push_back(arguments);
                                   return std::nullopt;
                               }});
    }

    BinaryMessenger hostEnd;
    BinaryMessenger appEnd;
    // Declared after the messengers it is built on, so that both channels are destroyed before
    // them.
    EventChannel host{"com.tarbeck.quillmoor/status", hostEnd};
    EventChannel app{"com.tarbeck.quillmoor/status", appEnd};
    std::optional<EventSink> sink;
    std::vector<Value> listens;
    std::vector<Value> cancels;
    bool refuseListen = false;
};

TEST_F(EventChannelTest, DeliversEventsErrorsAndEndInOrder) {
    Seen seen;
    auto subscription = app.listen(seen.listener(), "args");
    EXPECT_TRUE(listens.empty()) << "the host hears of the listener only on a later turn";
    settle();
    // An ASSERT, because without a listen the optional sink would be empty and the dereferences
    // below would be undefined.
    ASSERT_EQ(listens, std::vector<Value>{"args"});

    sink->event("STARTING");
    sink->error("BROKEN", "lost it", 42);
    sink->event("STARTED");
    sink->endOfStream();
    // Sent after the end on purpose: it must show up neither in the events nor as a second end.
    sink->event("AFTER_END");
    settle();

    const std::vector<Value> expected{Value::Map{{"type", "status"}, {"data", "STOPPED"}}, "STARTING", "STARTED"};
    EXPECT_EQ(seen.events, expected);
    EXPECT_EQ(seen.errors, (std::vector<ChannelError>{{"BROKEN", "lost it", 42}}));
    EXPECT_EQ(seen.done, 1);
    EXPECT_FALSE(subscription->isActive());
    EXPECT_FALSE(sink->isActive());
}

TEST_F(EventChannelTest, CancelTellsTheHostAndStopsDeliveryAtOnce) {
    Seen seen;
    auto subscription = app.listen(seen.listener());
    settle();
    sink->event("IN_FLIGHT");  // queued before the cancel, must not arrive after it
    subscription->cancel();
    settle();

    EXPECT_EQ(seen.events.size(), 1u);  // only the one sent while listening
    EXPECT_EQ(cancels.size(), 1u);
    EXPECT_FALSE(sink->isActive());
    // Cancelling is the listener's own choice, so it is not reported back to it as an end of the
    // stream.
    EXPECT_EQ(seen.done, 0);
}

TEST_F(EventChannelTest, DestroyingTheSubscriptionCancels) {
    Seen seen;
    // The returned subscription is a temporary that dies at the end of this statement, before the
    // host has heard of it. The host must still get the listen, which fills the sink, and then the
    // cancel.
    app.listen(seen.listener());
    settle();
    EXPECT_EQ(cancels.size(), 1u);
    EXPECT_FALSE(sink->isActive());
}

TEST_F(EventChannelTest, RefusedListenReachesOnError) {
    refuseListen = true;
    Seen seen;
    auto subscription = app.listen(seen.listener());
    settle();
    EXPECT_EQ(seen.errors, (std::vector<ChannelError>{{"NO_STATUS", "refused", {}}}));
    EXPECT_FALSE(seen.errors[0].isMissingHandler());
    EXPECT_FALSE(sink->isActive());
}

TEST_F(EventChannelTest, ListeningWithoutAHostHandlerIsTheMissingHandlerError) {
    // An empty handler takes away the one the fixture's constructor set.
    host.setStreamHandler({});
    Seen seen;
    auto subscription = app.listen(seen.listener());
    settle();
    ASSERT_EQ(seen.errors.size(), 1u);
    EXPECT_TRUE(seen.errors[0].isMissingHandler());
    EXPECT_TRUE(subscription->isActive()) << "an error does not end the subscription";
}

TEST_F(EventChannelTest, NewListenerReplacesTheOldOne) {
    Seen first;
    Seen second;
    auto a = app.listen(first.listener());
    settle();
    // A copy, since the second listen overwrites the member with the new listener's sink.
    const EventSink firstSink = *sink;
    auto b = app.listen(second.listener());
    settle();
    // The old listener's going away must not unhook the new one.
    a.reset();
    settle();
    sink->event("FOR_SECOND");
    settle();

    EXPECT_FALSE(firstSink.isActive());
    EXPECT_EQ(cancels.size(), 1u);  // for the replaced listener; a.reset() no longer speaks for the stream
    EXPECT_EQ(second.events.back(), Value("FOR_SECOND"));
    // The one event is the STOPPED that the handler sent on the first listen; FOR_SECOND must not
    // be added to it.
    EXPECT_EQ(first.events.size(), 1u);
}

TEST_F(EventChannelTest, ListenerMayDropItsSubscriptionFromACallback) {
    std::unique_ptr<EventSubscription> subscription;
    int events = 0;
    // The callback destroys the subscription it was called through. It captures the variable by
    // reference because the pointer is assigned after listen() returns, which works as no event is
    // delivered inside that call. STOPPED triggers the reset, so MORE finds no listener and the
    // count stays at 1.
    subscription = app.listen({.onEvent = [&](const Value&) {
        ++events;
        subscription.reset();
    }});
    settle();
    sink->event("MORE");
    settle();
    EXPECT_EQ(events, 1);
}

}  // namespace
}  // namespace qm::toolkit
