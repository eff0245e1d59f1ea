// The long lists of the account pages through the real window: `quillmoor` offscreen against
// the demo service, signed in as the guest it registers on its first start, whose account then
// holds 10, 100, 1,000 and 10,000 orders, support tickets, wallet transactions and referral
// team members. The window is pressed through the UI driver, which also tells when a frame
// painted the list with its rows, on the monotonic clock this process reads as well.
//
// For each list and count, over several rounds:
//  1. the press that opens the list (the profile's entry; for the team, the network tab of
//     the open referral page) to the first frame that shows the list's rows;
//  2. one page down in the list to the frame that shows the list moved.
// The first open loads the list from the service; later ones may show the copy the app kept
// while it loads again, so the first is printed apart. Before each press the app is idle.
// Targets: a list of 1,000 shown within 150 ms, of 10,000 within 500 ms. A pushed page slides
// in for 300 ms, drawn from a picture taken as it starts: rows that arrive during the slide
// show when it ends.
//
//   lists_bench [rounds] [list]      (a list's name, e.g. "tickets": that list alone)
#include "bench/demo_app_run.h"
#include "platform/netext/broker_endpoint.h"
#include "platform/netext/peer.h"
#include "tests/fakes/service/demo_backend.h"
#include "tests/fakes/service/fake_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <csignal>
#include <unistd.h>

namespace {

using namespace qm::test;
using Json = nlohmann::ordered_json;
using SteadyClock = std::chrono::steady_clock;

constexpr int kCounts[] = {10, 100, 1'000, 10'000};
constexpr int kWaitMs = 60'000;

struct ListRoad {
    const char* name;
    const char* entry;  // the profile's entry that opens the page
    const char* tab;    // pressed on the open page to show the list; none when the page shows it
    const char* list;   // the key of the list, or of the view that holds it
    const char* back;
};

constexpr ListRoad kRoads[] = {
    {"orders", "profile-orders-entry", nullptr, "orders-list", "orders-back"},
    {"tickets", "profile-support-entry", nullptr, "support-ticket-list", "support-back-button"},
    {"wallet transactions", "profile-wallet-entry", nullptr, "wallet-transactions", "wallet-back"},
    {"referral team", "profile-referral-entry", "referral-tab-2", "referral-team", "referral-back"},
};

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

// Runs this process's events (the demo service answers the app from them) for `ms`, or until
// `done` holds.
bool runUntil(const std::function<bool()>& done, int ms) {
    const auto until = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (SteadyClock::now() >= until) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void pause(int ms) { runUntil([] { return false; }, ms); }

// Waits (at most a minute) until the app has run under 10 ms in each of two 200 ms spans in a
// row: the slide, the entry animations and a list that rebuilds once its load ends are over.
void settle(qint64 pid) {
    const auto until = SteadyClock::now() + std::chrono::minutes(1);
    for (int quiet = 0; quiet < 2 && SteadyClock::now() < until;) {
        const double before = qm::bench::runMs(pid);
        pause(200);
        quiet = qm::bench::runMs(pid) - before < 10 ? quiet + 1 : 0;
    }
}

// The benchmark's side of the UI driver. Unlike the tests' client it never blocks: while it
// waits for an answer the demo service in this process goes on answering the app.
class Driver {
public:
    bool connectTo(const QString& path) {
        return runUntil([&] {
            m_socket.connectToServer(path);
            if (m_socket.waitForConnected(100)) return true;
            m_socket.abort();
            return false;
        }, 30'000);
    }

    std::optional<Json> ask(const Json& request, int timeoutMs = kWaitMs) {
        m_socket.write(QByteArray::fromStdString(request.dump()) + '\n');
        if (!runUntil([&] { return m_socket.canReadLine() || m_socket.state() != QLocalSocket::ConnectedState; }, timeoutMs) ||
            !m_socket.canReadLine()) {
            m_error = QStringLiteral("no answer to ") + QString::fromStdString(request.dump());
            return std::nullopt;
        }
        const Json answer = Json::parse(m_socket.readLine().toStdString(), nullptr, false);
        if (!answer.is_object() || !answer.value("ok", false)) {
            m_error = answer.is_object() ? QString::fromStdString(answer.value("error", std::string())) : QStringLiteral("bad answer");
            return std::nullopt;
        }
        return answer;
    }

    bool click(const char* key) { return ask({{"command", "click"}, {"key", key}}).has_value(); }
    bool clickAt(const char* key, double x, double y) { return ask({{"command", "click"}, {"key", key}, {"x", x}, {"y", y}}).has_value(); }
    bool exists(const char* key) {
        const auto answer = ask({{"command", "find"}, {"key", key}});
        return answer && answer->value("found", false);
    }
    bool waitFor(const char* key) { return runUntil([&] { return exists(key); }, kWaitMs); }

    // Arms the watch for the first frame that paints `list` with rows.
    bool watch(const char* list) { return ask({{"command", "watchPaint"}, {"key", list}}).has_value(); }
    // When that frame was drawn, in ns of the monotonic clock.
    std::optional<std::int64_t> paintedAt(int timeoutMs = kWaitMs) {
        const auto answer = ask({{"command", "paintedAt"}}, timeoutMs);
        if (!answer) return std::nullopt;
        return answer->value("at", std::int64_t(0));
    }
    bool scroll(const char* list) { return ask({{"command", "scroll"}, {"key", list}}).has_value(); }

    const QString& error() const { return m_error; }

private:
    QLocalSocket m_socket;
    QString m_error;
};

class Road {
public:
    Road() {
        m_service.on({"GET", "/v1/notices"}, FakeService::json(0, QStringLiteral("ok"), {{"notices", Json::array()}, {"unread_count", 0}}));
        m_service.on({"GET", "/v1/notices/unread-count"}, FakeService::json(0, QStringLiteral("ok"), {{"unread_count", 0}}));
        m_app.setProcessEnvironment(qm::bench::prepareDemoAppRun(m_dir, m_service));
        QObject::connect(&m_app, &QProcess::readyReadStandardError, [this] { m_log += QString::fromUtf8(m_app.readAllStandardError()); });
    }

    ~Road() {
        m_app.kill();
        m_app.waitForFinished();
        // The broker the app started on demand goes, and its providers with it.
        const int fd = qm::netext::connectToBroker(m_dir.filePath(QStringLiteral("run/netextd.sock")));
        if (fd < 0) return;
        if (const auto peer = qm::netext::peerCredentials(fd)) ::kill(peer->pid, SIGTERM);
        ::close(fd);
    }

    // Starts the app and waits for the guest it registers; answers that account.
    DemoBackend::Account* start() {
        m_app.start(QStringLiteral(QUILLMOOR_EXECUTABLE), {});
        if (!m_app.waitForStarted() || !m_driver.connectTo(m_dir.filePath(QStringLiteral("driver.sock")))) return nullptr;
        DemoBackend::Account* guest = nullptr;
        runUntil([&] { return (guest = m_backend.firstGuest()) != nullptr; }, kWaitMs);
        return guest;
    }

    // The profile tab: its button in the wide top bar, or its place in the narrow bottom bar.
    bool openProfile() {
        if (!runUntil([&] { return m_driver.exists("tab-button-2") || m_driver.exists("bottom-navigation-bar"); }, kWaitMs)) return false;
        if (m_driver.exists("tab-button-2")) return m_driver.click("tab-button-2");
        return m_driver.clickAt("bottom-navigation-bar", 2.5 / 3, 0.5);
    }

    qint64 pid() const { return m_app.processId(); }
    DemoBackend& backend() { return m_backend; }
    Driver& driver() { return m_driver; }
    const QString& log() const { return m_log; }

private:
    QTemporaryDir m_dir;
    FakeService m_service;
    DemoBackend m_backend{m_service};
    QProcess m_app;
    QString m_log;
    Driver m_driver;
};

struct Figures {
    std::vector<double> shown;
    std::vector<double> scrolled;
    QString failure;  // the step that failed, which ends the list's rounds
};

double msBetween(std::int64_t fromNs, std::int64_t toNs) { return double(toNs - fromNs) / 1e6; }

// One round on one list; false, with the step that failed noted, when one did.
bool runRound(Road& road, const ListRoad& list, Figures& figures) {
    Driver& driver = road.driver();
    const auto failed = [&](const char* step) {
        figures.failure = QString::fromLatin1(step);
        std::fprintf(stderr, "%s: %s failed: %s\n", list.name, step, qPrintable(driver.error()));
        return false;
    };
    if (!driver.waitFor(list.entry)) return failed("waiting for the profile's entry");
    settle(road.pid());
    const char* press = list.entry;
    if (list.tab) {
        if (!driver.click(list.entry) || !driver.waitFor(list.tab)) return failed("opening the page");
        settle(road.pid());
        press = list.tab;
    }
    if (!driver.watch(list.list)) return failed("arming the watch");
    const std::int64_t pressed = nowNs();
    if (!driver.click(press)) return failed("the press");
    const auto shown = driver.paintedAt();
    if (!shown) return failed("showing the list within 60 s");
    figures.shown.push_back(msBetween(pressed, *shown));

    settle(road.pid());
    if (!driver.watch(list.list)) return failed("arming the watch");
    const std::int64_t scrolledAt = nowNs();
    if (!driver.scroll(list.list)) return failed("the page down");
    // A list that fits on the screen has nothing to move.
    const auto scrolled = driver.paintedAt(10'000);
    if (!scrolled) return failed("a frame after the page down within 10 s");
    figures.scrolled.push_back(msBetween(scrolledAt, *scrolled));
    std::fprintf(stderr, "%s: shown %.1f ms, scrolled %.1f ms\n", list.name, figures.shown.back(), figures.scrolled.back());

    if (!driver.click(list.back)) return failed("going back");
    return true;
}

// The rounds of one list with `count` items, in an app of their own.
Figures measure(const ListRoad& list, int count, int rounds) {
    Figures figures;
    Road road;
    DemoBackend::Account* guest = road.start();
    if (!guest) {
        figures.failure = QStringLiteral("the app's start");
        std::fprintf(stderr, "the app did not start and register its guest:\n%s\n", qPrintable(road.log()));
        return figures;
    }
    road.backend().addSampleHistory(*guest, count);
    if (!road.openProfile()) {
        figures.failure = QStringLiteral("opening the profile");
        return figures;
    }
    for (int round = 0; round < rounds && runRound(road, list, figures); ++round) {
    }
    return figures;
}

struct Summary {
    double min;
    double median;
    double max;
};

Summary summary(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// Against the target, judged by the slowest open: every open of the list must show it in time.
QString verdict(int count, double slowestMs) {
    const double target = count == 1'000 ? 150 : count == 10'000 ? 500 : 0;
    if (target == 0) return QStringLiteral("(no target)");
    return QStringLiteral("%1 target %2 ms").arg(slowestMs <= target ? QStringLiteral("within") : QStringLiteral("OVER")).arg(target);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto measured = [&](std::size_t l) { return only.isEmpty() || only == QLatin1String(kRoads[l].name); };

    // figures[list][count index]
    std::vector<std::vector<Figures>> figures(std::size(kRoads));
    for (std::size_t l = 0; l < std::size(kRoads); ++l) {
        if (!measured(l)) continue;
        for (const int count : kCounts) {
            std::fprintf(stderr, "%s, %d items\n", kRoads[l].name, count);
            figures[l].push_back(measure(kRoads[l], count, rounds));
        }
    }

    std::printf("lists through the real window, %d rounds each; ms, min / median / max\n", rounds);
    for (std::size_t l = 0; l < std::size(kRoads); ++l) {
        if (!measured(l)) continue;
        std::printf("%s: press to the first frame with rows (the first open, then over all); a page down to the next frame\n",
                    kRoads[l].name);
        for (std::size_t c = 0; c < std::size(kCounts); ++c) {
            const Figures& f = figures[l][c];
            std::printf("  %6d items", kCounts[c]);
            if (!f.shown.empty()) {
                const Summary shown = summary(f.shown);
                std::printf("  first %7.1f  shown %7.1f / %7.1f / %7.1f  %-22s", f.shown.front(), shown.min, shown.median, shown.max,
                            qPrintable(verdict(kCounts[c], shown.max)));
            }
            if (!f.scrolled.empty()) {
                const Summary scrolled = summary(f.scrolled);
                std::printf("  scroll %6.1f / %6.1f / %6.1f", scrolled.min, scrolled.median, scrolled.max);
            }
            if (!f.failure.isEmpty()) std::printf("  failed: %s", qPrintable(f.failure));
            std::printf("\n");
        }
    }
    std::printf("targets: any list of 1,000 items shown within 150 ms, of 10,000 within 500 ms\n");
    return 0;
}
