#include "common/tunnel_status.h"

#include <gtest/gtest.h>

namespace {

using qm::TunnelStatus;

TEST(TunnelStatusText, RoundTripsEveryStatusAndReadsAnyOtherTextAsUnknown) {
    for (const TunnelStatus status : {TunnelStatus::invalid, TunnelStatus::stopped, TunnelStatus::starting, TunnelStatus::started,
                                      TunnelStatus::stopping, TunnelStatus::unknown}) {
        EXPECT_EQ(qm::tunnelStatusFromText(qm::tunnelStatusText(status)), status) << qm::tunnelStatusText(status).toStdString();
    }
    EXPECT_EQ(qm::tunnelStatusText(TunnelStatus::started), QStringLiteral("STARTED"));
    for (const char* text : {"", "started", "STARTED ", "RUNNING"}) {
        EXPECT_EQ(qm::tunnelStatusFromText(QString::fromUtf8(text)), TunnelStatus::unknown) << text;
    }
    EXPECT_TRUE(qm::isTunnelUp(TunnelStatus::starting));
    EXPECT_TRUE(qm::isTunnelUp(TunnelStatus::started));
    EXPECT_FALSE(qm::isTunnelUp(TunnelStatus::stopping));
    EXPECT_FALSE(qm::isTunnelUp(TunnelStatus::unknown));
}

}  // namespace
