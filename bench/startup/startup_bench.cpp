// Time from process start to the first painted frame, for the host with App and for a bare
// Qt Widgets window, on the offscreen platform; both in the same run, median of several.
//
//   startup_bench [runs]
#include "macos/host/first_frame_probe.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

struct Sample {
    double ms;
    long rssKb;
};

std::optional<Sample> measure(const QString& program) {
    QTemporaryDir dir;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QM_FIRST_FRAME_FILE"), dir.filePath(QStringLiteral("frame.png")));
    environment.insert(QStringLiteral("QM_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setReadChannel(QProcess::StandardError);

    const auto started = std::chrono::steady_clock::now();
    process.start(program, {});
    std::optional<Sample> sample;
    QByteArray errors;
    while (!sample && process.waitForReadyRead(30'000)) {
        errors += process.readAllStandardError();
        const qsizetype at = errors.indexOf(qm::kFirstFrameMarker);
        if (at < 0 || errors.indexOf('\n', at) < 0) continue;
        const auto elapsed = std::chrono::steady_clock::now() - started;
        // The rest of the line reads " VmRSS <kB> kB".
        const QByteArray rest = errors.mid(at + qsizetype(std::strlen(qm::kFirstFrameMarker))).split('\n').first();
        sample = Sample{std::chrono::duration<double, std::milli>(elapsed).count(), rest.simplified().split(' ').value(1).toLong()};
    }
    process.waitForFinished(30'000);
    if (!sample) std::fprintf(stderr, "%s painted no first frame:\n%s\n", qPrintable(program), errors.constData());
    return sample;
}

Sample median(std::vector<Sample> samples) {
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end(), [](auto& a, auto& b) { return a.ms < b.ms; });
    Sample result = *middle;
    std::nth_element(samples.begin(), middle, samples.end(), [](auto& a, auto& b) { return a.rssKb < b.rssKb; });
    result.rssKb = middle->rssKb;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString host = QString::fromUtf8(QUILLMOOR_EXECUTABLE);
    const QString bare = QString::fromUtf8(BARE_WINDOW_EXECUTABLE);

    // One unmeasured start each, so both find the libraries in the page cache.
    if (!measure(host) || !measure(bare)) return 1;
    std::vector<Sample> hostSamples;
    std::vector<Sample> bareSamples;
    for (int i = 0; i < runs; ++i) {  // interleaved, so drift in the machine's load hits both
        const auto h = measure(host);
        const auto b = measure(bare);
        if (!h || !b) return 1;
        hostSamples.push_back(*h);
        bareSamples.push_back(*b);
    }

    const Sample h = median(hostSamples);
    const Sample b = median(bareSamples);
    std::printf("start-up to first painted frame, offscreen, median of %d runs\n", runs);
    std::printf("  quillmoor     %8.1f ms   VmRSS %7ld kB\n", h.ms, h.rssKb);
    std::printf("  bare window   %8.1f ms   VmRSS %7ld kB\n", b.ms, b.rssKb);
    std::printf("  ratio         %8.2fx     (target <= 1.30x)\n", h.ms / b.ms);
    return 0;
}
