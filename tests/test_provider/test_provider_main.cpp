// Echoes app messages, applies one set of tunnel settings on start (those of the options'
// "settings" JSON text when given) and fails the start when the options carry {"fail": text}. "exit" as an app message ends the process at once, as a
// crashing provider would.
#include "platform/netext/packet_tunnel_provider.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

using namespace qm::netext;

class TestProvider : public PacketTunnelProvider {
public:
    void startTunnel(std::optional<QVariantMap> options, std::function<void(std::optional<NetextError>)> done) override {
        if (options && options->contains(QStringLiteral("fail"))) {
            done(NetextError{QStringLiteral("com.tarbeck.quillmoor"), -1, options->value(QStringLiteral("fail")).toString()});
            return;
        }
        TunnelNetworkSettings settings;
        settings.tunnelRemoteAddress = QStringLiteral("127.0.0.1");
        settings.mtu = 1500;
        settings.ipv4 = IPv4Settings{{QStringLiteral("172.19.0.1")}, {QStringLiteral("255.255.255.252")}, {IPv4Route::defaultRoute()},
                                     {{QStringLiteral("224.0.0.0"), QStringLiteral("240.0.0.0")}}};
        settings.dns = DnsSettings{{QStringLiteral("172.19.0.2")}, {QString()}, true};
        if (options && options->contains(QStringLiteral("settings"))) {
            const auto json = nlohmann::ordered_json::parse(options->value(QStringLiteral("settings")).toString().toStdString(), nullptr, false);
            settings = networkSettingsFromJson(json).value_or(settings);
        }
        setTunnelNetworkSettings(settings, [this, done](std::optional<NetextError> error) {
            if (!error && packetFlow().socketFileDescriptor() < 0) error = NetextError{QStringLiteral("test"), 1, QStringLiteral("no tunnel descriptor")};
            done(error);
        });
    }

    void stopTunnel(int, std::function<void()> done) override { done(); }

    void handleAppMessage(const QByteArray& message, std::function<void(std::optional<QByteArray>)> done) override {
        if (message == "exit") std::_Exit(3);
        done(QByteArray("echo:") + message);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return startSystemExtensionMode(std::make_unique<TestProvider>());
}
