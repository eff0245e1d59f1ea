/*
 * Checks the uid comparison that decides whether a peer is allowed, and the credentials read from
 * a connected Unix socket.
 */
#include "platform/netext/packet_tunnel_provider.h"
#include "platform/netext/peer.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Case {
    const char* name;
    uid_t peer;
    uid_t owner;
    bool allowed;
};

// The rule is plain equality of uids. Root gets no exception when another user owns the broker,
// and a broker owned by root admits no ordinary user.
const Case kCases[] = {
    {"owner", 1000, 1000, true},
    {"other_user", 1001, 1000, false},
    {"root_is_not_the_owner", 0, 1000, false},
    {"root_broker_only_root", 1000, 0, false},
};

class PeerTest : public testing::TestWithParam<Case> {};

TEST_P(PeerTest, OnlyTheOwningUserPasses) {
    EXPECT_EQ(qm::netext::isPeerAllowed(GetParam().peer, GetParam().owner), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Uids, PeerTest, testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

TEST(PeerCredentialsTest, ReportsTheKernelsViewOfTheOtherEnd) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends of the pair belong to this process, so the kernel must report the test's own
    // effective uid and pid.
    const auto peer = qm::netext::peerCredentials(pair[0]);
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->uid, ::geteuid());
    EXPECT_EQ(peer->pid, ::getpid());
    // Our own socket pair is not the broker's socket: its peer is not our parent.
    EXPECT_FALSE(qm::netext::isBrokerSocket(pair[0]));
    EXPECT_FALSE(qm::netext::isBrokerSocket(0));
    ::close(pair[0]);
    ::close(pair[1]);
}

}  // namespace
