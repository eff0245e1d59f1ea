/*
 * Pins the mapping between tunnel states and their text in both directions. One test sends each
 * listed state to text and back, then checks which states count as up. A table of raw strings
 * drives the second test, where three readers take the same input and must agree.
 */
#include "common/tunnel_status.h"

#include <gtest/gtest.h>

namespace {

using qm::TunnelStatus;

TEST(TunnelStatusText, RoundTripsEveryStatus) {
    // The list is written by hand, so a new state gets no round-trip check until it is added here.
    for (const TunnelStatus status : {TunnelStatus::invalid, TunnelStatus::stopped, TunnelStatus::starting, TunnelStatus::started,
                                      TunnelStatus::stopping, TunnelStatus::unknown}) {
        EXPECT_EQ(qm::tunnelStatusFromText(qm::tunnelStatusText(status)), status) << qm::tunnelStatusText(status).toStdString();
    }
    EXPECT_EQ(qm::tunnelStatusText(TunnelStatus::started), QStringLiteral("STARTED"));
    EXPECT_TRUE(qm::isTunnelUp(TunnelStatus::starting));
    EXPECT_TRUE(qm::isTunnelUp(TunnelStatus::started));
    EXPECT_FALSE(qm::isTunnelUp(TunnelStatus::stopping));
    EXPECT_FALSE(qm::isTunnelUp(TunnelStatus::unknown));
}

struct StatusReadCase {
    const char* name;
    const char* text;
    TunnelStatus status;
    // Separates a recognised word from the fallback: "unknown" and "RUNNING" both read as unknown,
    // but just the first is known.
    bool known;
};

// "started" once read as unknown, so a host that wrote it in lower case never showed a tunnel up.
const StatusReadCase kReads[] = {
    {"UpperCase", "STARTED", TunnelStatus::started, true},
    {"LowerCase", "started", TunnelStatus::started, true},
    {"MixedCase", "Stopping", TunnelStatus::stopping, true},
    {"UnknownWord", "unknown", TunnelStatus::unknown, true},
    {"Empty", "", TunnelStatus::unknown, false},
    {"TrailingBlank", "STARTED ", TunnelStatus::unknown, false},
    {"OtherWord", "RUNNING", TunnelStatus::unknown, false},
};

class TunnelStatusRead : public testing::TestWithParam<StatusReadCase> {};

TEST_P(TunnelStatusRead, IgnoresCaseAndKeepsTheHostsText) {
    const StatusReadCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(qm::tunnelStatusFromText(text), c.status);
    EXPECT_EQ(qm::isTunnelStatusText(text), c.known);
    const auto reported = qm::ReportedTunnelStatus::read(text);
    EXPECT_EQ(reported.status, c.status);
    // The text must survive the fallback: "STARTED " gives unknown and still keeps its trailing
    // blank.
    EXPECT_EQ(reported.text, text);
}

// GoogleTest needs these names unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, TunnelStatusRead, testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
