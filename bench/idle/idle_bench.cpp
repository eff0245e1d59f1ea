// What an idle app costs: `quillmoor` offscreen against the demo service (its servers are
// loopback listeners), connected through the broker, the real packetry and the engine
// stand-in, with the log panel closed as it is by default. Over a window, per second of each
// process: the CPU time its threads ran (the scheduler's nanoseconds; and utime+stime of
// /proc/<pid>/stat, in clock ticks, as a cross-check) and its wake-ups (voluntary and
// involuntary context switches of all its threads). First disconnected, then connected.
//
//   idle_bench [window seconds]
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

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <csignal>
#include <unistd.h>

namespace {

using namespace qm::test;
using Json = nlohmann::ordered_json;
using SteadyClock = std::chrono::steady_clock;

constexpr int kWaitMs = 60'000;

QByteArray readProc(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a process has used so far: utime + stime of the whole process, and per live thread
// the scheduler's run time and the context switches.
struct ThreadUsage {
    double runMs = 0;
    double switches = 0;  // voluntary + involuntary
};

struct Usage {
    double tickMs = 0;
    std::map<QString, ThreadUsage> threads;
};

// The use between two readings. Threads that ended meanwhile (idle pool threads expire) took
// their counts with them and are left out; threads that began count from zero.
struct Delta {
    double runMs = 0;
    double tickMs = 0;
    double switches = 0;
};

Delta operator-(const Usage& after, const Usage& before) {
    Delta delta{0, after.tickMs - before.tickMs, 0};
    for (const auto& [tid, now] : after.threads) {
        const auto then = before.threads.find(tid);
        const ThreadUsage start = then == before.threads.end() ? ThreadUsage{} : then->second;
        delta.runMs += now.runMs - start.runMs;
        delta.switches += now.switches - start.switches;
    }
    return delta;
}

std::optional<Usage> usageOf(qint64 pid) {
    const QByteArray stat = readProc(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    // After the name: state is field 3, utime 14 and stime 15.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 13) return std::nullopt;
    Usage usage;
    usage.tickMs = (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadUsage& thread = usage.threads[tid];
        thread.runMs = readProc(tasks.filePath(tid + QStringLiteral("/schedstat"))).split(' ').value(0).toDouble() / 1e6;
        for (const QByteArray& line : readProc(tasks.filePath(tid + QStringLiteral("/status"))).split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:")) {
                thread.switches += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
            }
        }
    }
    return usage;
}

// The first child of `parent` whose command line names `name`.
std::optional<qint64> childNamed(qint64 parent, const QByteArray& name) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid) continue;
        const QByteArray stat = readProc(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0) continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent &&
            readProc(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains(name)) {
            return pid;
        }
    }
    return std::nullopt;
}

class Demo {
public:
    Demo() {
        m_backend.emplace(m_service);
        std::vector<DemoBackend::ServerNode> nodes;
        for (const auto& zone : kDemoNodeZones) {
            const auto& node = m_nodes.emplace_back(std::make_unique<DemoNode>(zone.retries));
            nodes.push_back({QString::fromLatin1(zone.zone), QString::fromLatin1(zone.city), QStringLiteral("127.0.0.1"), node->port()});
        }
        m_backend->setServerNodes(std::move(nodes));
        m_app.setProcessEnvironment(qm::bench::prepareDemoAppRun(m_dir, m_service));
        QObject::connect(&m_app, &QProcess::readyReadStandardError, [this] { m_log += QString::fromUtf8(m_app.readAllStandardError()); });
    }

    ~Demo() {
        m_app.kill();
        m_app.waitForFinished();
        if (const auto broker = brokerPid()) ::kill(qint64(*broker), SIGTERM);
    }

    bool start() {
        m_app.start(QStringLiteral(QUILLMOOR_EXECUTABLE), {});
        if (!m_app.waitForStarted()) return false;
        const bool painted = QTest::qWaitFor([this] {
            return m_log.contains(QStringLiteral("dashboard first frame")) || m_app.state() == QProcess::NotRunning;
        }, kWaitMs);
        return painted && m_app.state() == QProcess::Running && m_driver.connectTo(path("driver.sock"));
    }

    std::optional<qint64> brokerPid() const {
        const int fd = qm::netext::connectToBroker(path("run/netextd.sock"));
        if (fd < 0) return std::nullopt;
        const auto peer = qm::netext::peerCredentials(fd);
        ::close(fd);
        if (!peer) return std::nullopt;
        return qint64(peer->pid);
    }

    qint64 appPid() const { return m_app.processId(); }
    UiDriverClient& driver() { return m_driver; }
    const QString& log() const { return m_log; }

private:
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
    FakeService m_service;
    std::vector<std::unique_ptr<DemoNode>> m_nodes;
    std::optional<DemoBackend> m_backend;
    QProcess m_app;
    QString m_log;
    UiDriverClient m_driver;
};

struct Watched {
    const char* name;
    qint64 pid;
};

// Waits (at most `limitMs`) until `pid` runs under 0.5 ms in each of 12 seconds in a row, so
// the start-up's and the connect's background work stay out of the window. That work has a
// tail that two quiet seconds miss: Qt's font cache sweeps the font engines the start-up no
// longer uses every 10 s, a few milliseconds each, until it has shrunk (about a minute after
// the first frame), so the run of quiet seconds has to outlast one sweep period.
void settle(qint64 pid, int limitMs) {
    constexpr int kQuietSeconds = 12;
    constexpr double kQuietMs = 0.5;
    const auto until = SteadyClock::now() + std::chrono::milliseconds(limitMs);
    int quiet = 0;
    while (quiet < kQuietSeconds && SteadyClock::now() < until) {
        const auto before = usageOf(pid);
        QTest::qWait(1000);
        const auto after = usageOf(pid);
        quiet = before && after && (*after - *before).runMs < kQuietMs ? quiet + 1 : 0;
    }
}

// Each process's use per second over `seconds`, with the event loop of this process running.
void measure(const char* state, const std::vector<Watched>& processes, int seconds) {
    std::vector<std::optional<Usage>> before;
    for (const auto& process : processes) before.push_back(usageOf(process.pid));
    const auto started = SteadyClock::now();
    QTest::qWait(seconds * 1000);
    const double elapsed = std::chrono::duration<double>(SteadyClock::now() - started).count();
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const auto after = usageOf(processes[i].pid);
        if (!before[i] || !after) {
            std::printf("  %-12s %-9s gone\n", state, processes[i].name);
            continue;
        }
        const Delta used = *after - *before[i];
        std::printf("  %-12s %-9s %10.3f %10.2f %10.2f\n", state, processes[i].name, used.runMs / elapsed, used.tickMs / elapsed,
                    used.switches / elapsed);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    constexpr int kSettleMs = 180'000;

    Demo demo;
    if (!demo.start()) {
        std::fprintf(stderr, "the dashboard did not paint:\n%s\n", qPrintable(demo.log()));
        return 1;
    }
    UiDriverClient& driver = demo.driver();
    if (!driver.waitFor(QStringLiteral("connection-pose-disconnected"), kWaitMs)) {
        std::fprintf(stderr, "the card never showed disconnected\n");
        return 1;
    }
    std::printf("idle over %d s windows, per second of each process (log panel closed):\n", seconds);
    std::printf("  %-12s %-9s %10s %10s %10s\n", "state", "process", "CPU ms", "stat ms", "wake-ups");
    settle(demo.appPid(), kSettleMs);
    measure("disconnected", {{"app", demo.appPid()}}, seconds);

    if (!driver.click(QStringLiteral("connection-card")) || !driver.waitFor(QStringLiteral("connection-pose-connected"), kWaitMs)) {
        std::fprintf(stderr, "the press did not connect: %s\n%s\n", qPrintable(driver.lastError()), qPrintable(demo.log()));
        return 1;
    }
    const auto broker = demo.brokerPid();
    const auto extension = broker ? childNamed(*broker, "packetry") : std::nullopt;
    if (!broker || !extension) {
        std::fprintf(stderr, "connected, but the broker or the extension is not to be found\n");
        return 1;
    }
    settle(demo.appPid(), kSettleMs);
    measure("connected", {{"app", demo.appPid()}, {"broker", *broker}, {"extension", *extension}}, seconds);
    std::printf("  (targets: connected at most 0.5 ms and 1 wake-up a second per process; disconnected at most 0.1 ms)\n");

    driver.click(QStringLiteral("connection-card"));
    driver.waitFor(QStringLiteral("connection-pose-disconnected"), kWaitMs);
    return 0;
}
