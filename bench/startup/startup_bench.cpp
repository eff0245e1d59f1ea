// Start-up of the host with App on the offscreen platform, against a bare Qt Widgets window
// started in turn with it, so drift in the machine's load hits both:
//
//  - bare window: process start to its first painted frame;
//  - landing: process start to the first frame of the landing page with its content, with
//    the extra CA of tests and the demo service, and without either. Both are timed by the
//    same first-frame probe, which reports once the paint pass that drew the content has
//    been flushed, and both programs then end;
//  - dashboard: process start to the dashboard's first frame, signed in (the first start
//    registers the guest and is not counted) against the demo service;
//  - memory: a signed-in start, its peak and resident memory 10 s after the dashboard's first
//    frame, with the landing's pictures from the picture cache (every start after the first)
//    and decoded from the shipped files (the first start).
//
// Each figure as min / median / max over the rounds; the landing also as its ratio to the
// bare window of the same round.
//
// Figures worth comparing come from the optimised build the product ships: build it with the
// `bench` preset (RelWithDebInfo). A Debug build times our -O0 code against a bare window that
// runs only Qt's optimised code.
//
//   startup_bench [rounds]
#include "macos/host/first_frame_probe.h"
#include "tests/fakes/service/demo_backend.h"
#include "tests/fakes/service/fake_service.h"
#include "tests/fakes/service/test_ca.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 60'000;
// The start-up trace's line ("+<ms> ms  <label>") that closes the dashboard's measurement.
constexpr char kDashboardMark[] = " ms  dashboard first frame\n";

// One started program and the times its standard error first showed each awaited text,
// read on the event loop, so the demo service in this process keeps answering.
class Launch {
public:
    Launch(const QString& program, const QProcessEnvironment& environment) {
        m_process.setProcessEnvironment(environment);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] {
            m_errors += m_process.readAllStandardError();
            m_loop.quit();
        });
        QObject::connect(&m_process, &QProcess::finished, &m_loop, &QEventLoop::quit);
        m_started = Clock::now();
        m_process.start(program, {});
    }

    ~Launch() {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Milliseconds from the start until `text` appeared; none when the program ended first or
    // took longer than kWaitMs.
    std::optional<double> waitFor(const QByteArray& text) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        limit.start(kWaitMs);
        while (!m_errors.contains(text)) {
            if (m_process.state() == QProcess::NotRunning || !limit.isActive()) {
                std::fprintf(stderr, "%s never wrote \"%s\":\n%s\n", qPrintable(m_process.program()), text.trimmed().constData(),
                             m_errors.constData());
                return std::nullopt;
            }
            m_loop.exec();
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - m_started).count();
    }

    // "<field>: <n> kB" of the program's /proc status, in MB.
    double statusMb(const char* field) const {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field)) return line.mid(qsizetype(qstrlen(field)) + 1).simplified().split(' ').value(0).toDouble() / 1024;
        return 0;
    }

private:
    QProcess m_process;
    QEventLoop m_loop;
    QByteArray m_errors;
    Clock::time_point m_started;
};

struct Spread {
    double min, median, max;
};

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

void print(const char* name, const std::vector<double>& values, const char* unit) {
    const Spread s = spreadOf(values);
    std::printf("  %-34s %8.2f %8.2f %8.2f %s\n", name, s.min, s.median, s.max, unit);
}

// The host's environment: offscreen, a profile of its own, and, with `settings`, the demo
// service and the extra CA of tests.
QProcessEnvironment hostEnvironment(const QString& profile, const QString& settings) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::pair<const char*, QString> variables[] = {
        {"QT_QPA_PLATFORM", QStringLiteral("offscreen")},
        {"HOME", profile},
        {"XDG_DATA_HOME", profile + QStringLiteral("/data")},
        {"XDG_CONFIG_HOME", profile + QStringLiteral("/config")},
        {"XDG_CACHE_HOME", profile + QStringLiteral("/cache")},
        {"XDG_RUNTIME_DIR", profile},
        {"QM_ASSET_DIR", QStringLiteral(QM_SOURCE_DIR)},
        {"QM_MAIN_BUNDLE", QStringLiteral(QM_DIRECT_BUNDLE)},
        {"QM_NETEXT_SOCKET", profile + QStringLiteral("/run/netextd.sock")},
        {"QM_NETEXT_STATE", profile + QStringLiteral("/netext")},
        {"QM_GROUP_CONTAINERS", profile + QStringLiteral("/groups")},
        {"QM_DEFAULTS_DIR", profile + QStringLiteral("/defaults")},
        {"QM_STOREKIT_STATE", profile + QStringLiteral("/storekit")},
    };
    for (const auto& [name, value] : variables) environment.insert(QString::fromLatin1(name), value);
    if (settings.isEmpty()) {
        environment.remove(QStringLiteral("QM_SETTINGS_FILE"));
    } else {
        environment.insert(QStringLiteral("QM_SETTINGS_FILE"), settings);
    }
    for (const char* name : {"QM_APP_LIBRARY", "DBUS_SESSION_BUS_ADDRESS", "QM_FIRST_FRAME_FILE", "QM_FRAME_FILE"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// `environment` with the first-frame probe armed, ending the program after its first frame.
QProcessEnvironment firstFrameOnly(QProcessEnvironment environment, const QString& frameFile) {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QM_FIRST_FRAME_FILE"), frameFile);
    environment.insert(QStringLiteral("QM_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    return environment;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString host = QString::fromUtf8(QUILLMOOR_EXECUTABLE);
    const QString bare = QString::fromUtf8(BARE_WINDOW_EXECUTABLE);

    QTemporaryDir dir;
    qm::test::FakeService service;
    qm::test::DemoBackend backend(service);
    const QString settings = dir.filePath(QStringLiteral("settings.json"));
    {
        QFile file(settings);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write(QByteArray::fromStdString(nlohmann::ordered_json{{"extra_ca_file", qm::test::testCaFile().toStdString()},
                                                                    {"fake_service_address", service.address().toStdString()},
                                                                    {"fixed_api_base", service.baseUrl().toString().toStdString()}}
                                                 .dump()));
    }
    const QProcessEnvironment signedIn = hostEnvironment(dir.filePath(QStringLiteral("signed-in")), settings);
    const QProcessEnvironment plain = hostEnvironment(dir.filePath(QStringLiteral("plain")), {});
    const QString frameFile = dir.filePath(QStringLiteral("first-frame.png"));
    const QProcessEnvironment bareWindow = firstFrameOnly(QProcessEnvironment::systemEnvironment(), frameFile);
    const QProcessEnvironment signedInLanding = firstFrameOnly(signedIn, frameFile);
    const QProcessEnvironment plainLanding = firstFrameOnly(plain, frameFile);

    const auto firstFrame = [&](const QString& program, const QProcessEnvironment& environment) {
        return Launch(program, environment).waitFor(qm::kFirstFrameMarker);
    };
    const auto dashboardStart = [&] { return Launch(host, signedIn).waitFor(kDashboardMark); };

    // Unmeasured: the libraries reach the page cache, and the first signed-in start registers
    // the guest account the others sign in with.
    if (!firstFrame(bare, bareWindow) || !firstFrame(host, plainLanding) || !dashboardStart()) return 1;

    std::vector<double> bareMs, landingMs, plainMs, dashboardMs, ratio, plainRatio;
    for (int i = 0; i < rounds; ++i) {
        const auto b = firstFrame(bare, bareWindow);
        const auto s = firstFrame(host, signedInLanding);
        const auto p = firstFrame(host, plainLanding);
        const auto d = dashboardStart();
        if (!b || !s || !p || !d) return 1;
        bareMs.push_back(*b);
        landingMs.push_back(*s);
        plainMs.push_back(*p);
        dashboardMs.push_back(*d);
        ratio.push_back(*s / *b);
        plainRatio.push_back(*p / *b);
    }

    // Peak and resident memory of a signed-in start once the start-up has settled: as every
    // start after the first, which reads the landing's pictures from the picture cache, and as
    // the first, which decodes them from the shipped files.
    struct Memory {
        double peak, resident, anonymous;
    };
    const auto settledMemory = [&]() -> std::optional<Memory> {
        Launch settled(host, signedIn);
        if (!settled.waitFor(kDashboardMark)) return std::nullopt;
        QEventLoop wait;
        QTimer::singleShot(10'000, &wait, &QEventLoop::quit);
        wait.exec();
        return Memory{settled.statusMb("VmHWM:"), settled.statusMb("VmRSS:"), settled.statusMb("RssAnon:")};
    };
    const auto cached = settledMemory();
    QDir(signedIn.value(QStringLiteral("XDG_CACHE_HOME"))).removeRecursively();
    const auto decoded = settledMemory();
    if (!cached || !decoded) return 1;

    std::printf("start-up on the offscreen platform, %d rounds, bare window and host in turn\n", rounds);
    std::printf("  %-34s %8s %8s %8s\n", "", "min", "median", "max");
    print("bare window, first frame", bareMs, "ms");
    print("landing first frame, extra CA", landingMs, "ms");
    print("landing first frame, no extra CA", plainMs, "ms");
    print("dashboard first frame, signed in", dashboardMs, "ms");
    print("landing / bare, extra CA", ratio, "x   (target <= 1.5x, goal 1.3x)");
    print("landing / bare, no extra CA", plainRatio, "x");
    std::printf("signed-in start, 10 s after the dashboard's first frame  (target: peak <= 110 MB, resident <= 70 MB)\n");
    std::printf("  %-34s %8s %8s %8s\n", "", "peak", "resident", "anon");
    for (const auto& [name, memory] : {std::pair{"pictures from the cache", *cached}, std::pair{"pictures decoded (first start)", *decoded}})
        std::printf("  %-34s %8.1f %8.1f %8.1f MB\n", name, memory.peak, memory.resident, memory.anonymous);
    return 0;
}
