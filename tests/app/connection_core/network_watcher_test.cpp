/*
 * Checks how network links are sorted into connection kinds and when a change of network leads to
 * a drop. The first tests feed link facts, as plain data or from a made-up sysfs folder, to the
 * functions that classify them. The rest attach a watcher to a scripted connectivity source and to
 * a provider on a fake host, then count the calls of its drop callback. Both sources share one
 * limit on drops, measured on a virtual clock. The first report of each source after an attach is
 * its baseline, so a change counts from the second report on.
 */
#include "app/connection/core_channel_client.h"
#include "app/connection/linux_connectivity.h"
#include "app/connection/network_watcher.h"
#include "app/connection/tlx_provider.h"
#include "fake_host.h"

#include <linux/if.h>
#include <linux/if_arp.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace std::chrono_literals;
using Kind = ConnectionKind;

struct LinkCase {
    const char* name;
    LinkFacts link;
    // Empty when the link must not count as a connection at all, which differs from Kind::other.
    std::optional<Kind> expected;
};

constexpr bool up = true;

// Rows differ in few facts, to show which one decides. bnep0 and enp3s0 are alike except for the
// name, so the name makes the first Bluetooth. tap0 has the Ethernet type too, but its fifth field
// makes it a VPN.
const LinkCase kLinks[] = {
    {"Loopback", {"lo", ARPHRD_LOOPBACK, {}, false, false, up}, std::nullopt},
    {"Down", {"eth0", ARPHRD_ETHER, {}, false, false, false}, std::nullopt},
    {"Ethernet", {"enp3s0", ARPHRD_ETHER, {}, false, false, up}, Kind::ethernet},
    {"WifiByDevType", {"wlp2s0", ARPHRD_ETHER, "wlan", false, false, up}, Kind::wifi},
    {"WifiByFolder", {"wlan0", ARPHRD_ETHER, {}, true, false, up}, Kind::wifi},
    {"Tun", {"tun0", ARPHRD_NONE, {}, false, true, up}, Kind::vpn},
    {"Tap", {"tap0", ARPHRD_ETHER, {}, false, true, up}, Kind::vpn},
    {"WireGuard", {"wg0", ARPHRD_NONE, "wireguard", false, false, up}, Kind::vpn},
    {"Modem", {"wwan0", ARPHRD_ETHER, "wwan", false, false, up}, Kind::mobile},
    {"BluetoothTether", {"bnep0", ARPHRD_ETHER, {}, false, false, up}, Kind::bluetooth},
    {"PointToPoint", {"ppp0", ARPHRD_PPP, {}, false, false, up}, Kind::other},
};

class LinkKind : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkKind, FollowsTheKernelsFacts) {
    EXPECT_EQ(connectionKindOf(GetParam().link), GetParam().expected);
}

// The row's name becomes the test's suffix, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, LinkKind, testing::ValuesIn(kLinks), [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionKinds, DistinctInLinkOrderAndNoneWithoutAny) {
    const QList<LinkFacts> links{{"lo", ARPHRD_LOOPBACK, {}, false, false, up},
                                 {"wlan0", ARPHRD_ETHER, "wlan", false, false, up},
                                 {"tun0", ARPHRD_NONE, {}, false, true, up},
                                 {"wlan1", ARPHRD_ETHER, "wlan", false, false, up}};
    // lo adds nothing, wlan0 gives wifi, tun0 gives vpn, and wlan1 repeats wifi and is left out.
    EXPECT_EQ(connectionKindsOf(links), (QList<Kind>{Kind::wifi, Kind::vpn}));
    // With nothing but loopback the answer is a list holding none, not an empty list.
    EXPECT_EQ(connectionKindsOf({links.front()}), QList<Kind>{Kind::none});
}

// A sysfs "class/net" folder as the kernel lays it out: "flags" as the kernel writes them
// there (without IFF_RUNNING), "carrier" only where the link is up.
TEST(ReadLinks, UpMeansUpWithACarrier) {
    QTemporaryDir sysfs;
    const auto link = [&](const char* name, const char* flags, const char* carrier) {
        QDir(sysfs.path()).mkpath(QString::fromLatin1(name));
        const auto write = [&](const char* file, const char* text) {
            QFile out(sysfs.filePath(QStringLiteral("%1/%2").arg(QLatin1String(name), QLatin1String(file))));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text);
        };
        write("type", "1\n");
        write("flags", flags);
        if (carrier) write("carrier", carrier);
    };
    // The lowest bit of the flags is IFF_UP: set in 0x1003, clear in 0x1002. eth0 and eth1
    // therefore differ in their carrier alone.
    link("eth0", "0x1003\n", "1\n");
    link("eth1", "0x1003\n", "0\n");
    link("eth2", "0x1002\n", nullptr);
    // The indexes below count on the links coming back in name order.
    const QList<LinkFacts> links = readLinks(sysfs.path());
    ASSERT_EQ(links.size(), 3);
    EXPECT_TRUE(links[0].up) << "an up Ethernet link with a carrier";
    EXPECT_FALSE(links[1].up) << "up without a carrier";
    EXPECT_FALSE(links[2].up) << "administratively down";
    EXPECT_EQ(connectionKindsOf(links), QList<Kind>{Kind::ethernet});
}

// Connectivity reports as a test makes them.
class ScriptedConnectivity final : public Connectivity {
public:
    QCoro::Task<Result<QList<ConnectionKind>>> check() override { co_return current; }
    void report(QList<ConnectionKind> kinds) {
        // Stored before the signal goes out, so a check() made from a handler of changed gives the
        // same kinds as the signal.
        current = kinds;
        Q_EMIT changed(current);
    }
    QList<ConnectionKind> current{ConnectionKind::none};
};

class NetworkWatcherTest : public testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        host.serveStatus();
        host.answer(QStringLiteral("getTlxStatus"), "STOPPED");
        provider = std::make_unique<TlxProvider>(client, TlxProviderServices{});
        // Lets the provider's first status poll finish before the watcher attaches, so that its
        // answer is not taken for a change.
        test::settle();
        attachNetworkWatcher(watcher, *provider);
    }
    void TearDown() override {
        // Detached while the virtual clock is still installed; the clock is a member and must not
        // stay the global instance after the test.
        watcher.detach();
        Clock::setInstance(nullptr);
    }
    void status(const char* state) {
        host.sendStatus(QString::fromLatin1(state));
    }
    // Past the once-a-second limit.
    void later() { clock.advance(1s); }

    VirtualClock clock;
    test::FakeHost host;
    CoreChannelClient client{host.app};
    std::unique_ptr<TlxProvider> provider;
    ScriptedConnectivity connectivity;
    int drops = 0;
    // Declared last and so destroyed first, while the connectivity, the provider and the counter
    // its callback writes to still exist.
    NetworkWatcher watcher{connectivity, [this] { ++drops; }};
};

TEST_F(NetworkWatcherTest, NetworkChangesOtherThanVpnDrop) {
    connectivity.report({Kind::wifi});
    EXPECT_EQ(drops, 0);  // the baseline
    // Without this step the one-second limit could hide a drop, and the zero below would prove
    // nothing.
    later();
    connectivity.report({Kind::wifi, Kind::vpn});
    // The same kinds in another order are no change either.
    connectivity.report({Kind::vpn, Kind::wifi});
    EXPECT_EQ(drops, 0);
    later();
    connectivity.report({Kind::ethernet});
    EXPECT_EQ(drops, 1);
}

TEST_F(NetworkWatcherTest, TunnelUpAndDownDropButNotTheWayThere) {
    // The first status after the attach is the baseline, here a tunnel that is not up; STARTED
    // then differs from it.
    status("STARTING");
    EXPECT_EQ(drops, 0);
    status("STARTED");
    EXPECT_EQ(drops, 1);
    later();
    status("STOPPING");
    EXPECT_EQ(drops, 1);
    status("STOPPED");
    EXPECT_EQ(drops, 2);
}

TEST_F(NetworkWatcherTest, TunnelFoundUpAtStartIsNoChange) {
    status("STARTED");
    EXPECT_EQ(drops, 0);
    later();
    // The baseline was a tunnel already up, so its end is the first real change.
    status("STOPPED");
    EXPECT_EQ(drops, 1);
}

TEST_F(NetworkWatcherTest, OneDropASecondAcrossSources) {
    status("STARTING");
    status("STARTED");
    // This source's baseline, so it would cause no drop even without the limit.
    connectivity.report({Kind::wifi});
    clock.advance(500ms);
    connectivity.report({Kind::ethernet});
    EXPECT_EQ(drops, 1);
    clock.advance(500ms);
    // Exactly 1000 ms after the first drop, which is enough. It also shows that the suppressed
    // report moved the baseline to ethernet: measured against the older wifi, this one would be no
    // change.
    connectivity.report({Kind::wifi});
    EXPECT_EQ(drops, 2);
}

TEST_F(NetworkWatcherTest, ClockSetBackLetsTheDropThrough) {
    status("STARTING");
    status("STARTED");
    // The last drop now lies 60 seconds in the future. An elapsed time of -60 seconds must not
    // count as less than one second, or drops would stop until the clock caught up.
    clock.setNowUtcMs(clock.nowUtcMs() - 60'000);
    status("STOPPED");
    EXPECT_EQ(drops, 2);
}

TEST_F(NetworkWatcherTest, ResumingDropsOnlyAfterBeingAway) {
    // Inactive does not count as being away, so the resume after it causes no drop.
    watcher.lifecycleStateChanged(ui::LifecycleState::inactive);
    watcher.lifecycleStateChanged(ui::LifecycleState::resumed);
    EXPECT_EQ(drops, 0);
    for (auto away : {ui::LifecycleState::hidden, ui::LifecycleState::paused, ui::LifecycleState::detached}) {
        later();
        watcher.lifecycleStateChanged(away);
        watcher.lifecycleStateChanged(ui::LifecycleState::resumed);
        watcher.lifecycleStateChanged(ui::LifecycleState::resumed);
    }
    // One drop for each of the three away states, although each round resumes twice.
    EXPECT_EQ(drops, 3);
}

TEST_F(NetworkWatcherTest, NewAttachForgetsTheOldProviderAndBaselines) {
    connectivity.report({Kind::wifi});
    test::FakeHost otherHost;
    otherHost.serveStatus();
    otherHost.answer(QStringLiteral("getTlxStatus"), "STOPPED");
    CoreChannelClient otherClient(otherHost.app);
    TlxProvider other(otherClient, {});
    test::settle();
    attachNetworkWatcher(watcher, other);

    // The old provider going up would have caused a drop if the watcher still listened to it.
    status("STARTING");
    status("STARTED");
    connectivity.report({Kind::ethernet});  // a new baseline
    EXPECT_EQ(drops, 0);
    otherHost.sendStatus(QStringLiteral("STARTED"));  // its first change
    later();
    otherHost.sendStatus(QStringLiteral("STOPPED"));
    EXPECT_EQ(drops, 1);
}

}  // namespace
}  // namespace qm
