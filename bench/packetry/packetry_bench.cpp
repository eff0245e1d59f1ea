// Start latency of the tunnel (start request to "connected" through netextd and the real
// packetry with libveltrax) and the throughput of the log relay (engine lines reaching a host's
// "debug.log" through "log:" requests, checked for loss).
//
//   packetry_bench [runs] [relay lines per rate]
#include "platform/netext/broker_client.h"
#include "platform/netext/broker_endpoint.h"
#include "platform/netext/peer.h"
#include "platform/netext/tunnel_provider_manager.h"
#include "platform/netext/vpn_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

using namespace qm::netext;
using Json = nlohmann::ordered_json;

// The same string names the link under the providers directory and fills the protocol
// configuration, so the two uses have to stay equal.
const QString kProviderId = QStringLiteral("com.tarbeck.quillmoor.direct.packetry.systemextension");
const QString kConfig = QStringLiteral(R"({"outbounds":[{"type":"direct","tag":"direct-out"}],
  "inbounds":[{"type":"tun","tag":"tun-in","address":["172.19.0.1/30"],"auto_route":true}]})");

// Members are declared in order of dependence: the manager is made over the client, and the
// sockets and state live under the directory. The directory therefore goes last, after the
// destructor body has dealt with the broker.
struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<BrokerClient> client;
    std::shared_ptr<TunnelProviderManager> manager;

    Bench() {
        // The variables are set before the client exists, so whatever it reads or starts from here
        // on finds the paths of this temporary directory and not those of an installed product.
        qputenv("QM_NETEXT_SOCKET", dir.filePath(QStringLiteral("run/netextd.sock")).toUtf8());
        qputenv("QM_NETEXT_STATE", dir.filePath(QStringLiteral("state")).toUtf8());
        qputenv("QM_NETEXT_PROVIDERS", dir.filePath(QStringLiteral("providers")).toUtf8());
        qputenv("QM_NETEXTD", QM_NETEXTD);
        qputenv("QM_GROUP_CONTAINERS", dir.filePath(QStringLiteral("containers")).toUtf8());
        qputenv("QM_VELTRAX_SCRIPT", dir.filePath(QStringLiteral("script.json")).toUtf8());
        QDir().mkpath(dir.filePath(QStringLiteral("providers")));
        QFile::link(QStringLiteral(QM_PACKETRY), dir.filePath(QStringLiteral("providers/")) + kProviderId);
        client = std::make_unique<BrokerClient>(QStringLiteral("com.tarbeck.quillmoor.direct"));
        manager = std::make_shared<TunnelProviderManager>(*client);
        manager->setEnabled(true);
        manager->setProtocolConfiguration(TunnelProviderProtocol{kProviderId, QStringLiteral("Quillmoor"), QVariantMap{{"config", kConfig}}});
        bool saved = false;
        manager->saveToPreferences([&](std::optional<NetextError>) { saved = true; });
        (void)QTest::qWaitFor([&] { return saved; }, 5000);
    }
    // The manager goes before the client it refers to. The broker is a process of its own that
    // outlives both, so it is asked to end here, before the temporary directory with its socket is
    // removed.
    ~Bench() {
        manager.reset();
        client.reset();
        const int fd = connectToBroker(brokerSocketPath());
        if (fd < 0) return;
        // The socket's peer credentials give the pid, so the bench needs no record of how or when
        // the broker was started.
        if (const auto broker = peerCredentials(fd)) ::kill(broker->pid, SIGTERM);
        ::close(fd);
    }

    // Replaces the script file that QM_VELTRAX_SCRIPT points to. Both benchmarks call it before
    // startMs(); the file is closed on return, so the text is on disk by then. A rate of 0 stands
    // for full speed.
    void script(int logLines, int perSecond = 0) {
        QFile file(dir.filePath(QStringLiteral("script.json")));
        file.open(QIODevice::WriteOnly);
        file.write(Json{{"logLines", logLines}, {"logLinesPerSecond", perSecond}}.dump().c_str());
    }

    VpnConnection& connection() { return *manager->connection(); }

    // Milliseconds from the start request to "connected"; negative when it never got there.
    double startMs() {
        QElapsedTimer timer;
        timer.start();
        // Errors passed to the callback are ignored: a failed start shows only as a status that
        // never becomes Connected, and costs the full 10 s wait before -1 is returned.
        connection().startVPNTunnel(QVariantMap{{"config", kConfig}}, [](std::optional<NetextError>) {});
        if (!QTest::qWaitFor([&] { return connection().status() == VpnStatus::Connected; }, 10000)) return -1;
        return timer.nsecsElapsed() / 1e6;
    }
    void stop() {
        // Waits for Disconnected, so the next start in the same Bench is not measured against a
        // tunnel still shutting down.
        connection().stopVPNTunnel();
        (void)QTest::qWaitFor([&] { return connection().status() == VpnStatus::Disconnected; }, 10000);
    }
};

// One Bench serves all the runs, with a script that logs no lines. A failed start is left out of
// the samples but is still followed by stop(), so the next run begins from the same state.
void benchStart(int runs) {
    Bench bench;
    bench.script(0);
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const double ms = bench.startMs();
        bench.stop();
        if (ms >= 0) samples.push_back(ms);
    }
    if (samples.empty()) {
        std::printf("start: never connected\n");
        return;
    }
    std::sort(samples.begin(), samples.end());
    // The median is the element at size / 2: with 20 samples that is index 10, the upper of the
    // two middle values.
    std::printf("start request to connected (netextd + packetry + libveltrax): median %.1f ms, min %.1f ms, max %.1f ms over %zu runs\n",
                samples[samples.size() / 2], samples.front(), samples.back(), samples.size());
}

// The host asks as fast as answers come (it asks once a second in the product, which bounds a
// lossless rate to the ring's 3000 lines a second).
void benchRelay(int lines, int perSecond) {
    // Each rate gets a Bench of its own, so lines of an earlier rate cannot mix with these and the
    // cursor can begin at 0.
    Bench bench;
    bench.script(lines, perSecond);
    QFile hostLog(bench.dir.filePath(QStringLiteral("host-debug.log")));
    hostLog.open(QIODevice::WriteOnly | QIODevice::Append);
    QElapsedTimer timer;
    // The clock starts before the tunnel does, because the engine may log as soon as it runs. The
    // reported seconds and lines per second thus include the start latency.
    timer.start();
    if (bench.startMs() < 0) {
        std::printf("relay: never connected\n");
        return;
    }
    qint64 cursor = 0;
    int received = 0, lost = 0, expected = 1;
    bool asking = false;
    while (expected <= lines && timer.elapsed() < 60000) {
        asking = true;
        bench.connection().sendProviderMessage("log:" + QByteArray::number(cursor), [&](std::optional<QByteArray> reply) {
            // Cleared first, so that each early return below also releases the loop that waits for
            // the answer. Those returns leave the cursor alone, and the same position is asked for
            // again.
            asking = false;
            if (!reply) return;
            // With exceptions turned off, malformed text gives a discarded value, which is not an
            // object and ends in the next return.
            const Json answer = Json::parse(reply->toStdString(), nullptr, false);
            if (!answer.is_object()) return;
            const qint64 next = answer["next"].get<qint64>();
            // The cursor counts log lines, so a step larger than the number of lines delivered is
            // a gap. From cursor 100 to next 3400 with 3000 lines in the answer, 300 were lost.
            if (next - cursor > qint64(answer["lines"].size())) lost += int(next - cursor - answer["lines"].size());
            cursor = next;
            for (const auto& line : answer["lines"]) {
                const std::string text = line.get<std::string>();
                hostLog.write(text.c_str());
                hostLog.write("\n");
                const auto at = text.find("relay line ");
                // Other log lines go to the host's file too but are not counted as received.
                if (at == std::string::npos) continue;
                ++received;
                expected = std::stoi(text.substr(at + 11)) + 1;
            }
        });
        while (asking) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    hostLog.flush();
    std::printf("log relay, engine at %s lines/s: %d of %d lines in the host's log in %.3f s (%.0f lines/s), %d lost\n",
                perSecond > 0 ? std::to_string(perSecond).c_str() : "full speed", received, lines, seconds, received / seconds, lost);
    bench.stop();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 10000;
    benchStart(runs);
    for (const int perSecond : {5000, 10000, 20000, 40000, 0}) benchRelay(lines, perSecond);
    return 0;
}
