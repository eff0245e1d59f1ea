// The connection screens through every process on loopback: `quillmoor` offscreen against
// the demo service, the broker, the real packetry and the engine stand-in; the window is
// pressed with real mouse events through the UI driver. The demo lists as many servers as
// asked, on ten loopback listeners (one per country) that the app's probes really connect to.
//
//  1. For 200, 2,000 and 10,000 servers, the second start of the app (the first registers
//     the guest): when the dashboard had the list, when every server was probed, and the
//     app's resident memory then, with each figure against the one for 200.
//  2. With 200 servers: the dashboard shown to its first paint, median over several starts.
//  3. A press of the connect button to the card showing connected, median of several
//     presses, each followed by a press that disconnects.
//
//   window_bench [presses] [starts]
#include "bench/demo_app_run.h"
#include "platform/netext/broker_endpoint.h"
#include "platform/netext/peer.h"
#include "support/ui_driver_client.h"
#include "tests/fakes/service/demo_backend.h"
#include "tests/fakes/service/demo_node.h"
#include "tests/fakes/service/fake_service.h"
#include "tests/fakes/service/test_ca.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <csignal>
#include <unistd.h>

namespace {

using namespace qm::test;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr int kCounts[] = {200, 2'000, 10'000};
constexpr int kWaitMs = 60'000;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// "<field>: <n> kB" of /proc/<pid>/status, in MB.
double statusMb(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) return line.mid(qsizetype(qstrlen(field)) + 1).simplified().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Waits (at most 30 s) until the app runs under 2 ms in each of two seconds in a row: the
// landing's pictures and the probes' work are over, so what stays resident is what it keeps.
void settle(qint64 pid) {
    const auto until = Clock::now() + std::chrono::seconds(30);
    for (int quiet = 0; quiet < 2 && Clock::now() < until;) {
        const double before = qm::bench::runMs(pid);
        QTest::qWait(1000);
        quiet = qm::bench::runMs(pid) - before < 2 ? quiet + 1 : 0;
    }
}

class Road {
public:
    explicit Road(int servers) {
        m_backend.emplace(m_service);
        std::vector<DemoBackend::ServerNode> nodes;
        for (const char* country : {"JP", "SG", "US", "DE", "GB", "FR", "NL", "CA", "AU", "KR"}) {
            const auto& node = m_nodes.emplace_back(std::make_unique<DemoNode>(0));
            nodes.push_back({QString::fromLatin1(country), QStringLiteral("City"), QStringLiteral("127.0.0.1"), node->port()});
        }
        m_backend->setServerNodes(std::move(nodes));
        m_backend->setServerCount(servers);
        m_service.on({"GET", "/v1/notices"}, FakeService::json(0, QStringLiteral("ok"), {{"notices", Json::array()}, {"unread_count", 0}}));
        m_service.on({"GET", "/v1/notices/unread-count"}, FakeService::json(0, QStringLiteral("ok"), {{"unread_count", 0}}));
        m_app.setProcessEnvironment(qm::bench::prepareDemoAppRun(m_dir, m_service));
        QObject::connect(&m_app, &QProcess::readyReadStandardError, [this] { m_log += QString::fromUtf8(m_app.readAllStandardError()); });
    }

    ~Road() {
        stop();
        // The broker the app started on demand goes, and its providers with it.
        const int fd = qm::netext::connectToBroker(path("run/netextd.sock"));
        if (fd < 0) return;
        if (const auto peer = qm::netext::peerCredentials(fd)) ::kill(peer->pid, SIGTERM);
        ::close(fd);
    }

    // Starts the app; answers the milliseconds from the dashboard shown to its first paint.
    std::optional<double> start() {
        m_log.clear();
        m_app.start(QStringLiteral(QUILLMOOR_EXECUTABLE), {});
        if (!m_app.waitForStarted()) return std::nullopt;
        const auto shown = markOf(QStringLiteral("dashboard shown"));
        const auto painted = markOf(QStringLiteral("dashboard first frame"));
        if (!shown || !painted) return std::nullopt;
        if (!m_driver.connectTo(path("driver.sock"))) return std::nullopt;
        return *painted - *shown;
    }

    void stop() {
        m_app.kill();
        m_app.waitForFinished();
    }

    qint64 pid() const { return m_app.processId(); }
    UiDriverClient& driver() { return m_driver; }
    const QString& log() const { return m_log; }

    // The start-up trace's "+<ms> ms  <label>" line, once the app has written it.
    std::optional<double> markOf(const QString& label) {
        const QRegularExpression line(QStringLiteral("\\+(\\d+) ms  ") + QRegularExpression::escape(label) + QStringLiteral("\\b"));
        QRegularExpressionMatch match;
        const bool seen = QTest::qWaitFor([&] {
            match = line.match(m_log);
            return match.hasMatch() || m_app.state() == QProcess::NotRunning;
        }, kWaitMs);
        if (!seen || !match.hasMatch()) return std::nullopt;
        return match.captured(1).toDouble();
    }

    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

private:
    QTemporaryDir m_dir;
    FakeService m_service;
    std::vector<std::unique_ptr<DemoNode>> m_nodes;
    std::optional<DemoBackend> m_backend;
    QProcess m_app;
    QString m_log;
    UiDriverClient m_driver;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QString control = QStringLiteral("connection-card");
    const QString connected = QStringLiteral("connection-pose-connected");
    const QString disconnected = QStringLiteral("connection-pose-disconnected");

    struct ListFigures {
        int servers;
        double listed;
        double probed;
        double rss;
        double anonymous;
    };
    std::vector<ListFigures> lists;
    for (const int count : kCounts) {
        Road listRoad(count);
        // The first start registers the guest; the second is the one a returning user sees.
        for (int i = 0; i < 2; ++i) {
            if (!listRoad.start()) {
                std::fprintf(stderr, "the dashboard did not paint:\n%s\n", qPrintable(listRoad.log()));
                return 1;
            }
            const auto listed = listRoad.markOf(QStringLiteral("dashboard servers listed"));
            const auto probed = listRoad.markOf(QStringLiteral("dashboard servers probed"));
            if (!listed || !probed) {
                std::fprintf(stderr, "%d servers were not listed and probed:\n%s\n", count, qPrintable(listRoad.log()));
                return 1;
            }
            if (i == 0) {
                listRoad.stop();
                continue;
            }
            // What the app keeps once the probes' transient work is over.
            settle(listRoad.pid());
            lists.push_back({count, *listed, *probed, statusMb(listRoad.pid(), "VmRSS:"), statusMb(listRoad.pid(), "RssAnon:")});
        }
    }

    Road road(kCounts[0]);
    std::vector<double> firstPaints;
    for (int i = 0; i <= starts; ++i) {
        const auto firstPaint = road.start();
        if (!firstPaint) {
            std::fprintf(stderr, "the dashboard did not paint:\n%s\n", qPrintable(road.log()));
            return 1;
        }
        if (i > 0) firstPaints.push_back(*firstPaint);
        if (i < starts) road.stop();
    }
    // The list loads after the first paint and its probes run in the background; the landing's
    // pictures may still be decoding then. Measured again once all of that has settled.
    QTest::qWait(3'000);
    const double early = statusMb(road.pid(), "VmRSS:");
    QTest::qWait(7'000);
    const double rss = statusMb(road.pid(), "VmRSS:");
    const double anonymous = statusMb(road.pid(), "RssAnon:");
    const double files = statusMb(road.pid(), "RssFile:");
    const double peak = statusMb(road.pid(), "VmHWM:");

    UiDriverClient& driver = road.driver();
    std::vector<double> samples;
    double first = 0;
    for (int i = 0; i <= presses; ++i) {
        if (!driver.waitFor(disconnected, kWaitMs)) {
            std::fprintf(stderr, "the card never showed disconnected\n");
            return 1;
        }
        // The button takes a press only once the flow is idle again.
        QTest::qWait(300);
        const auto pressed = Clock::now();
        if (!driver.click(control) || !driver.waitFor(connected, kWaitMs)) {
            std::fprintf(stderr, "the press did not connect: %s\n%s\n", qPrintable(driver.lastError()), qPrintable(road.log()));
            return 1;
        }
        const double ms = msSince(pressed);
        if (i == 0) first = ms;
        else samples.push_back(ms);
        QTest::qWait(300);
        if (!driver.click(control)) {
            std::fprintf(stderr, "the press to disconnect failed: %s\n", qPrintable(driver.lastError()));
            return 1;
        }
    }
    if (!driver.waitFor(disconnected, kWaitMs)) return 1;

    const ListFigures& reference = lists.front();
    std::printf("the server list at the app's second start, ms since the process began; memory once the app is idle:\n");
    std::printf("  %7s %10s %12s %10s %10s   %s\n", "servers", "list ready", "probes done", "RSS MB", "heap MB", "against 200");
    for (const auto& list : lists) {
        std::printf("  %7d %10.0f %12.0f %10.1f %10.1f   list x%.2f, probes x%.2f, RSS %+.1f MB (%.2f KB a server)\n", list.servers,
                    list.listed, list.probed, list.rss, list.anonymous, list.listed / reference.listed, list.probed / reference.probed,
                    list.rss - reference.rss,
                    list.servers == reference.servers ? 0.0 : (list.rss - reference.rss) * 1024 / (list.servers - reference.servers));
    }
    std::printf("  (target: 10,000 servers within +40 MB of 200)\n");
    std::printf("dashboard shown to first paint, %d servers in the list, median of %d starts: %.1f ms\n", kCounts[0], starts,
                median(firstPaints));
    std::printf("  app's resident memory, 3 s after the first paint: %.1f MB; 10 s after: %.1f MB (heap %.1f MB, mapped\n"
                "  files %.1f MB); peak %.1f MB (target: under 80 MB)\n",
                early, rss, anonymous, files, peak);
    std::printf("press of the connect button to the card showing connected, median of %d presses: %.1f ms (min %.1f, max %.1f)\n",
                presses, median(samples), *std::min_element(samples.begin(), samples.end()),
                *std::max_element(samples.begin(), samples.end()));
    std::printf("  fixed waits on these presses: none (the 800 ms after a permission request comes only with the first\n"
                "  press; the connect probe round is a limit of 500 ms, not a wait); target 150 ms\n"
                "  first press, with the permission, the configuration and the extension's activation: %.1f ms\n",
                first);
    return 0;
}
