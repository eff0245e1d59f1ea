// The connection screens through every process on loopback: `quillmoor` offscreen against
// the demo service (200 servers in its list), the broker, the real packetry and the engine
// stand-in; the window is pressed with real mouse events through the UI driver.
//
//  1. The dashboard shown to its first paint, median over several starts of the app (the
//     first start registers the guest and is not counted), and the app's resident memory
//     once the 200 servers are loaded and being probed.
//  2. A press of the connect button to the card showing connected, median of several
//     presses, each followed by a press that disconnects.
//
//   window_bench [presses] [starts]
#include "platform/netext/broker_endpoint.h"
#include "platform/netext/peer.h"
#include "support/ui_driver_client.h"
#include "tests/fakes/service/demo_backend.h"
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
#include <optional>
#include <vector>

#include <csignal>
#include <unistd.h>

namespace {

using namespace qm::test;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr int kServers = 200;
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

Json serverList() {
    Json servers = Json::array();
    const char* countries[] = {"JP", "SG", "US", "DE", "GB", "FR", "NL", "CA", "AU", "KR"};
    for (int i = 0; i < kServers; ++i) {
        const char* country = countries[i % 10];
        servers.push_back({{"id", i + 1}, {"zone", country}, {"addr", "127.0.0.1"}, {"city", "City " + std::to_string(i)},
                           {"country", country}, {"premium", i % 3 == 0}, {"created_at", "2026-01-01T00:00:00Z"}});
    }
    return servers;
}

class Road {
public:
    Road() {
        m_backend.emplace(m_service);
        m_service.on({"GET", "/v1/public/server"}, FakeService::json(0, QStringLiteral("ok"), {{"servers", serverList()}}));
        m_service.on({"GET", "/v1/notices"}, FakeService::json(0, QStringLiteral("ok"), {{"notices", Json::array()}, {"unread_count", 0}}));
        m_service.on({"GET", "/v1/notices/unread-count"}, FakeService::json(0, QStringLiteral("ok"), {{"unread_count", 0}}));
        QFile settings(path("settings.json"));
        settings.open(QIODevice::WriteOnly);
        settings.write(QByteArray::fromStdString(Json{{"extra_ca_file", testCaFile().toStdString()},
                                                      {"fake_service_address", m_service.address().toStdString()},
                                                      {"fixed_api_base", m_service.baseUrl().toString().toStdString()}}
                                                     .dump()));
        settings.close();
        QDir().mkpath(path("providers"));
        QFile::link(QStringLiteral(QM_PACKETRY), path("providers/com.tarbeck.quillmoor.direct.packetry"));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const std::pair<const char*, QString> variables[] = {
            {"QT_QPA_PLATFORM", QStringLiteral("offscreen")},
            {"QM_SETTINGS_FILE", path("settings.json")},
            {"QM_UI_DRIVER_SOCKET", path("driver.sock")},
            {"HOME", path("home")},
            {"XDG_DATA_HOME", path("home/data")},
            {"XDG_CONFIG_HOME", path("home/config")},
            {"XDG_CACHE_HOME", path("home/cache")},
            {"QM_MAIN_BUNDLE", QStringLiteral(QM_DIRECT_BUNDLE)},
            {"QM_NETEXTD", QStringLiteral(QM_NETEXTD)},
            {"QM_NETEXT_SOCKET", path("run/netextd.sock")},
            {"QM_NETEXT_STATE", path("netext")},
            {"QM_NETEXT_PROVIDERS", path("providers")},
            {"QM_NETEXT_AUTO_APPROVE", QStringLiteral("1")},
            {"QM_GROUP_CONTAINERS", path("groups")},
            {"QM_DEFAULTS_DIR", path("defaults")},
            {"QM_STOREKIT_STATE", path("storekit")},
        };
        for (const auto& [name, value] : variables) environment.insert(QString::fromLatin1(name), value);
        environment.remove(QStringLiteral("QM_APP_LIBRARY"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_app.setProcessEnvironment(environment);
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

private:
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

    QTemporaryDir m_dir;
    FakeService m_service;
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

    Road road;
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

    std::printf("dashboard shown to first paint, %d servers in the list, median of %d starts: %.1f ms\n", kServers, starts,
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
