/*
 * Checks the translation of the engine's JSON tunnel options into the network settings given to
 * the system. The small helpers for masks and address lists are tested first, then whole option
 * texts against the expected settings and the log line made from them. Unusable single values are
 * mostly skipped or replaced by defaults, while text that is not a JSON object is an error.
 */
#include "macos/Packetry/tunnel_settings.h"

#include <gtest/gtest.h>

namespace {

using namespace qm::packetry;
using namespace qm::netext;

// A prefix of 30 leaves the two lowest bits clear, giving 252 in the last byte. Values of 33, 64
// and -1 must give no mask at all, not one from a shift that went out of range.
TEST(Ipv4MaskTest, DottedMaskWithinRangeOnly) {
    const struct {
        int prefix;
        std::optional<QString> mask;
    } cases[] = {{0, "0.0.0.0"}, {1, "128.0.0.0"}, {24, "255.255.255.0"}, {30, "255.255.255.252"},
                 {32, "255.255.255.255"}, {33, std::nullopt}, {64, std::nullopt}, {-1, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ipv4Mask(c.prefix), c.mask) << c.prefix;
}

TEST(AddressEntriesTest, KeepsUsableEntriesInOrder) {
    const auto options = qm::Json::parse(R"({"list":["10.0.0.1","10.0.0.1/","/24","10.0.0.1/24/1","10.0.0.1/x",
        "10.0.0.1/ 24","10.0.0.1//24","/10.0.0.2/24","10.0.0.3/+24","10.0.0.4/-1","10.0.0.5/99999999999"]})");
    const std::vector<AddressEntry> expected{{"10.0.0.1", 24}, {"10.0.0.2", 24}, {"10.0.0.3", 24}, {"10.0.0.4", -1}};
    EXPECT_EQ(addressEntries(options, "list"), expected);
    // One element that is not a string voids the whole list, as does a value that is not a list.
    EXPECT_EQ(addressEntries(qm::Json::parse(R"({"list":["10.0.0.1/24", 5]})"), "list"), std::nullopt);
    EXPECT_EQ(addressEntries(qm::Json::parse(R"({"list":"10.0.0.1/24"})"), "list"), std::nullopt);
}

// What options without any usable entry produce; the table below states only the differences from
// it.
TunnelNetworkSettings base(int mtu = 1500) {
    TunnelNetworkSettings settings;
    settings.tunnelRemoteAddress = QStringLiteral("127.0.0.1");
    settings.mtu = mtu;
    return settings;
}

// Expected in each case with IPv4 settings, whichever routes the options name.
const QList<IPv4Route> kExcluded4{{"17.0.0.0", "255.0.0.0"}, {"224.0.0.0", "240.0.0.0"}};

struct Case {
    const char* name;
    QByteArray options;
    TunnelNetworkSettings expected;
    QString line;
};

// Takes the settings by value, so each case changes its own copy and can be written as one
// expression.
TunnelNetworkSettings with(TunnelNetworkSettings settings, const std::function<void(TunnelNetworkSettings&)>& change) {
    change(settings);
    return settings;
}

// Values count only in their proper JSON type: the text "true" does not switch autoRoute on, so
// addresses and DNS are left out while the numeric MTU still applies. The proxy does not depend on
// autoRoute, but needs a non-empty host and a port from 1 to 65535; otherwise it is skipped and
// the rest of the settings stand.
const Case kCases[] = {
    {"Empty", "{}", base(), "setUpTunnel: applying network settings (mtu=1500, v4=false, v6=false, dns=[])"},
    {"MtuAsTextIsDefault", R"({"mtu":"9000"})", base(), "setUpTunnel: applying network settings (mtu=1500, v4=false, v6=false, dns=[])"},
    {"AddressesNeedAutoRoute", R"({"autoRoute":"true","mtu":9000,"inet4Address":["172.19.0.1/30"],"dnsServerAddress":"1.1.1.1"})",
     base(9000), "setUpTunnel: applying network settings (mtu=9000, v4=false, v6=false, dns=[])"},
    {"Ipv4WithDefaultRouteAndDns", R"({"autoRoute":true,"inet4Address":["172.19.0.1/30"],"dnsServerAddress":"172.19.0.2"})",
     with(base(), [](auto& s) {
         // No route is named in the options, so the default route is included. The /30 becomes the
         // mask 255.255.255.252.
         s.dns = DnsSettings{{"172.19.0.2"}, {""}, true};
         s.ipv4 = IPv4Settings{{"172.19.0.1"}, {"255.255.255.252"}, {IPv4Route::defaultRoute()}, kExcluded4};
     }),
     R"(setUpTunnel: applying network settings (mtu=1500, v4=true, v6=false, dns=["172.19.0.2"]))"},
    {"RoutesAndOutOfRangePrefixesSkipped",
     R"({"autoRoute":true,"inet4Address":["10.0.0.1/33","10.0.0.2/24"],"inet4RouteAddress":["10.1.0.0/16","10.2.0.0/40"],
        "inet6Address":["fd00::1/129","fd00::2/126"],"inet6RouteAddress":["2000::/3","::/-1"]})",
     with(base(), [](auto& s) {
         // The entries with /33, /40, /129 and /-1 are dropped one by one and their neighbours
         // stay. Routes that are named take the place of the default route.
         s.ipv4 = IPv4Settings{{"10.0.0.2"}, {"255.255.255.0"}, {{"10.1.0.0", "255.255.0.0"}}, kExcluded4};
         s.ipv6 = IPv6Settings{{"fd00::2"}, {126}, {{"2000::", 3}}, {{"ff00::", 8}}};
     }),
     "setUpTunnel: applying network settings (mtu=1500, v4=true, v6=true, dns=[])"},
    {"UnusableAddressesMeanNoFamilyDespiteRoutes", R"({"autoRoute":true,"inet4Address":["10.0.0.1"],"inet4RouteAddress":["10.1.0.0/16"],
        "inet6Address":["fd00::1/200"],"dnsServerAddress":""})",
     base(), "setUpTunnel: applying network settings (mtu=1500, v4=false, v6=false, dns=[])"},
    {"ProxyWithoutAutoRoute", R"({"httpProxyEnabled":true,"httpProxyServer":"127.0.0.1","httpProxyServerPort":2080})",
     with(base(), [](auto& s) { s.proxy = ProxySettings{ProxyServer{"127.0.0.1", 2080}, ProxyServer{"127.0.0.1", 2080}, true, true}; }),
     "setUpTunnel: applying network settings (mtu=1500, v4=false, v6=false, dns=[])"},
    {"ProxyPortEdges", R"({"httpProxyEnabled":true,"httpProxyServer":"p","httpProxyServerPort":65535})",
     with(base(), [](auto& s) { s.proxy = ProxySettings{ProxyServer{"p", 65535}, ProxyServer{"p", 65535}, true, true}; }),
     "setUpTunnel: applying network settings (mtu=1500, v4=false, v6=false, dns=[])"},
    {"ProxyWithoutHostOrPortIsSkipped", R"({"httpProxyEnabled":true})", base(),
     "setUpTunnel: applying network settings (mtu=1500, v4=false, v6=false, dns=[])"},
    {"ProxyPortZeroIsSkipped", R"({"httpProxyEnabled":true,"httpProxyServer":"p","httpProxyServerPort":0})", base(),
     "setUpTunnel: applying network settings (mtu=1500, v4=false, v6=false, dns=[])"},
    {"ProxyPortTooHighIsSkipped", R"({"httpProxyEnabled":true,"httpProxyServer":"p","httpProxyServerPort":65536})", base(),
     "setUpTunnel: applying network settings (mtu=1500, v4=false, v6=false, dns=[])"},
    {"ProxyEmptyHostIsSkipped", R"({"httpProxyEnabled":true,"httpProxyServer":"","httpProxyServerPort":80})", base(),
     "setUpTunnel: applying network settings (mtu=1500, v4=false, v6=false, dns=[])"},
};

class TunnelSettingsTest : public testing::TestWithParam<Case> {};

TEST_P(TunnelSettingsTest, BuildsSettingsAndTheApplyingLine) {
    const auto& c = GetParam();
    const auto settings = tunnelNetworkSettingsFrom(c.options);
    ASSERT_TRUE(settings) << settings.error().message.toStdString();
    // Compared as JSON text, so a mismatch prints both settings in readable form.
    EXPECT_EQ(toJson(*settings).dump(), toJson(c.expected).dump());
    EXPECT_EQ(applyingSettingsLine(*settings), c.line);
}

INSTANTIATE_TEST_SUITE_P(Options, TunnelSettingsTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TunnelSettingsErrorsTest, NamesTheFailure) {
    EXPECT_EQ(tunnelNetworkSettingsFrom("[]").error().message, "setUpTunnel: json root not object");
    // Only the beginning is compared, as the rest is the parser's own wording.
    EXPECT_TRUE(tunnelNetworkSettingsFrom("{").error().message.startsWith("setUpTunnel: json parse failed: "));
}

}  // namespace
