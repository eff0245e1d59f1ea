// 200 nodes probed through the shared probe queue against loopback servers in a child
// process: prints the wall time and the most sockets this process held open at once.
#include "app/connection/node_probe.h"
#include "app/connection/probe_queue.h"
#include "common/async.h"
#include "common/build_settings.h"
#include "tests/fakes/service/test_ca.h"
#include "tests/fakes/service/tls_identity.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kNodes = 200;
// The child and the parent both decide by index which nodes speak TLS, so the ports must be
// printed and read in the order the servers were made.
constexpr int kTlsNodes = 40;

// Child: one listening server per node on 127.0.0.1; the first kTlsNodes speak TLS.
int serve() {
    std::vector<std::unique_ptr<QTcpServer>> servers;
    const auto identity = qm::test::TlsIdentity::buildDefault();
    QStringList ports;
    for (int i = 0; i < kNodes; ++i) {
        std::unique_ptr<QTcpServer> server;
        if (i < kTlsNodes) {
            auto tls = std::make_unique<QSslServer>();
            auto config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(identity.certificate);
            config.setPrivateKey(identity.privateKey);
            tls->setSslConfiguration(config);
            server = std::move(tls);
        } else {
            server = std::make_unique<QTcpServer>();
        }
        server->setMaxPendingConnections(1000);
        // Port 0 lets the system pick a free port, so the real number can be read only after
        // listen() has succeeded.
        if (!server->listen(QHostAddress::LocalHost, 0)) return 1;
        // Accepted sockets are children of the server and would stay until it goes, so each one is
        // deleted once its peer disconnects. The servers send no data of their own.
        QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, [s = server.get()] {
            while (auto* socket = s->nextPendingConnection()) {
                QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        ports << QString::number(server->serverPort());
        servers.push_back(std::move(server));
    }
    std::printf("%s\n", qPrintable(ports.join(u' ')));
    // Standard output is a pipe here and therefore buffered. Without the flush the line would stay
    // in the buffer while exec() runs, and the parent's wait for the ports would time out.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int openSockets() {
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // Sockets are neither regular files nor directories, so QDir::System is needed for the listing
    // to include them.
    for (const auto& entry : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        // Qt returns link targets as absolute paths, so "socket:[4711]" can come back as
        // "/proc/self/fd/socket:[4711]"; hence the search inside the text.
        if (entry.symLinkTarget().contains(u"socket:") || QFile::symLinkTarget(entry.filePath()).startsWith(u"socket:")) {
            ++count;
        }
    }
    return count;
}

// Shared by all probes through a plain pointer. It lives in the frame of run(), which awaits every
// probe before it returns. The peak is the highest of the samples taken, not a continuous
// measurement.
struct Tally {
    int baseline = 0;
    int peak = 0;
    int reachable = 0;
    int answered = 0;

    void sample() { peak = std::max(peak, openSockets() - baseline); }
};

// Samples once when the probe has been started and once when it has ended, which also catches
// sockets other probes opened in between. The parameters are taken by value because the coroutine
// outlives the call that made it.
QCoro::Task<qm::ProbeResult> measuredProbe(qm::NodeEndpoint endpoint, std::shared_ptr<qm::CancelToken> token,
                                           Tally* tally) {
    auto probe = qm::probeNodeCapped(std::move(endpoint), std::move(token));
    tally->sample();  // the socket of this probe exists by now
    auto result = co_await probe;
    tally->sample();
    co_return result;
}

// The queue decides when the lambda runs, so the lambda holds its own copy of the endpoint. An
// empty result still counts as answered, but not as reachable.
QCoro::Task<> probeOne(qm::NodeEndpoint endpoint, std::shared_ptr<qm::CancelToken> group, Tally* tally) {
    auto queued = qm::sharedProbeQueue().run<qm::ProbeResult>(
        group, qm::ProbeLane::Low, qm::nodeProbeTaskKey(endpoint),
        [endpoint, tally](std::shared_ptr<qm::CancelToken> token) { return measuredProbe(endpoint, std::move(token), tally); });
    const auto result = co_await queued;
    ++tally->answered;
    if (result && qm::healthOf(*result).reachable) ++tally->reachable;
}

QCoro::Task<int> run(QStringList ports) {
    Tally tally;
    // Sockets already open before the first probe, such as those of the event loop, are subtracted
    // from every sample.
    tally.baseline = openSockets();
    auto group = std::make_shared<qm::CancelToken>();
    QElapsedTimer wall;
    wall.start();
    std::vector<QCoro::Task<>> probes;
    for (int i = 0; i < ports.size(); ++i) {
        qm::NodeEndpoint endpoint{QStringLiteral("n%1").arg(i), QStringLiteral("127.0.0.1"), ports[i].toInt(),
                                  i < kTlsNodes ? std::optional(QStringLiteral("localhost")) : std::nullopt,
                                  i < kTlsNodes ? QStringList{"h2"} : QStringList{}, i};
        // QCoro tasks run at once up to their first suspension, so all probes are handed to the
        // queue before the first is awaited, and only the queue holds them back.
        probes.push_back(probeOne(std::move(endpoint), group, &tally));
    }
    for (auto& probe : probes) co_await probe;
    const auto elapsed = wall.elapsed();
    const int limit = qm::sharedProbeQueue().limit();
    std::printf("nodes probed: %d (reachable %d, %d over TLS)\n", tally.answered, tally.reachable, kTlsNodes);
    std::printf("wall time: %lld ms\n", static_cast<long long>(elapsed));
    std::printf("peak sockets open at once: %d (limit %d)\n", tally.peak, limit);
    // Success needs both: the peak within the queue's limit and every node reachable. A low peak
    // alone could also come from probes that failed early.
    co_return tally.peak <= limit && tally.reachable == kNodes ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The program starts itself with this argument as the child, which keeps the servers' sockets
    // out of the count in /proc/self/fd.
    if (app.arguments().contains(QStringLiteral("--serve"))) return serve();

    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.json"));
    // The settings name the test CA and have to be written and reloaded before the first probe, or
    // the TLS nodes would present a certificate with an unknown issuer.
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(QStringLiteral(R"({"extra_ca_file": "%1"})").arg(qm::test::testCaFile()).toUtf8());
    file.close();
    qputenv("QM_SETTINGS_FILE", settings.toUtf8());
    qm::reloadBuildSettingsForTest();

    QProcess servers;
    // Only standard error is passed through; standard output stays readable, as it carries the
    // ports.
    servers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servers.start(app.applicationFilePath(), {QStringLiteral("--serve")});
    if (!servers.waitForReadyRead(10'000)) return 1;
    const QStringList ports = QString::fromLatin1(servers.readLine()).trimmed().split(u' ');
    if (ports.size() != kNodes) return 1;

    const int status = QCoro::waitFor(run(ports));
    // serve() stays in its event loop and does not end by itself.
    servers.kill();
    servers.waitForFinished();
    return status;
}
