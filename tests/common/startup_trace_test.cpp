/*
 * Checks a trace that logs named moments of startup with the milliseconds since its stopwatch
 * began. The fixture owns the clock, the log capture and a fresh trace, so times are exact and no
 * label is left over from another test.
 */
#include "common/startup_trace.h"
#include "common/log.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace std::chrono_literals;

class StartupTraceTest : public testing::Test {
protected:
    StartupTraceTest() { Clock::setInstance(&clock); }
    ~StartupTraceTest() override { Clock::setInstance(nullptr); }

    VirtualClock clock;
    log::Capture capture;
    StartupTrace trace;  // a fresh trace, as at process start
};

// A label counts once: the second "storage ready" writes no line and its detail is dropped. An
// empty detail still prints its brackets, unlike a call without one.
TEST_F(StartupTraceTest, WritesEachLabelOnceWithTheTimeSinceBegin) {
    trace.begin();
    clock.advance(12ms);
    trace.mark("storage ready");
    clock.advance(30ms);
    trace.mark("first request sent", "GET api.example.test/v1/user");
    trace.mark("first response", "");
    trace.mark("storage ready", "a later detail");

    EXPECT_EQ(capture.lines(), QStringList({
                                   "[StartupTrace] +0 ms  main()",
                                   "[StartupTrace] +12 ms  storage ready",
                                   "[StartupTrace] +42 ms  first request sent  (GET api.example.test/v1/user)",
                                   "[StartupTrace] +42 ms  first response  ()",
                               }));
    EXPECT_EQ(trace.marks().at("storage ready"), 12);
    EXPECT_FALSE(trace.details().contains("storage ready")) << "a later detail is not recorded";
    EXPECT_EQ(capture.entries().front().level, log::Level::Debug);
}

// An early mark starts the stopwatch itself, so it shows +0 ms despite the 500 ms before it. begin
// then forgets the labels, so the same one is written again, at +3 ms.
TEST_F(StartupTraceTest, MarkBeforeBeginStartsTheStopwatchAndBeginStartsOver) {
    clock.advance(500ms);
    trace.mark("endpoint settled", "early");
    clock.advance(7ms);
    trace.begin();
    clock.advance(3ms);
    trace.mark("endpoint settled");

    EXPECT_EQ(capture.lines(), QStringList({
                                   "[StartupTrace] +0 ms  endpoint settled  (early)",
                                   "[StartupTrace] +0 ms  main()",
                                   "[StartupTrace] +3 ms  endpoint settled",
                               }));
    EXPECT_FALSE(trace.details().contains("endpoint settled")) << "begin empties the details";
}

}  // namespace
}  // namespace qm
