/*
 * Checks the decision on whether real TUN devices may be used, first on made-up namespace facts
 * and then by starting the broker itself. A value returned by realTunRefusal is a refusal; no
 * value means permission.
 */
#include "platform/netext/network_namespace.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace qm::netext;

const NamespaceId kMachine{4, 4026531833};
// Differs from kMachine in the second number only, so a comparison of the first alone would take
// them for the same namespace.
const NamespaceId kTests{4, 4026532174};

struct Case {
    const char* name;
    NamespaceFacts facts;
    bool allowed;
};

// The last flag counts only when the namespace of PID 1 cannot be read. It does not rescue a
// namespace equal to that of PID 1, nor one that is itself unreadable.
const Case kCases[] = {
    {"MachineNamespace", {kMachine, kMachine, false}, false},
    {"OtherThanPidOnes", {kTests, kMachine, false}, true},
    {"SameAsPidOneEvenWhenOwnedByOwnUserNamespace", {kMachine, kMachine, true}, false},
    {"PidOneUnreadableInOwnUserAndNetworkNamespace", {kTests, std::nullopt, true}, true},
    {"PidOneUnreadableAndNoNamespaceOfOurOwn", {kMachine, std::nullopt, false}, false},
    {"OwnNamespaceUnreadable", {std::nullopt, kMachine, true}, false},
};

class RealTunRefusalTest : public testing::TestWithParam<Case> {};

TEST_P(RealTunRefusalTest, AllowsOnlyAPrivateNetworkNamespace) {
    EXPECT_EQ(!realTunRefusal(GetParam().facts).has_value(), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Facts, RealTunRefusalTest, testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

// Where the tests run in the machine's own network namespace, the broker must not start with
// real TUN devices asked for through its environment.
TEST(RealTunRefusalTest, BrokerRefusesTheOptionInTheMachineNamespace) {
    // In a private namespace the broker would have no reason to refuse, so there is nothing to
    // observe.
    if (!realTunRefusal(readNamespaceFacts())) GTEST_SKIP() << "the tests already run in a private network namespace";
    QProcess broker;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QM_NETEXT_REAL_TUN"), QStringLiteral("1"));
    broker.setProcessEnvironment(environment);
    broker.start(QStringLiteral(QM_NETEXTD), {QStringLiteral("--socket"), QStringLiteral("/nonexistent/netextd.sock")});
    ASSERT_TRUE(broker.waitForFinished(5000));
    EXPECT_EQ(broker.exitCode(), 1);
    // Exit code 1 alone could come from another failure, such as the unusable socket path, so the
    // log text has to confirm the refusal.
    EXPECT_TRUE(broker.readAllStandardError().contains("refusing real TUN devices")) << "no log line says why";
}

}  // namespace
