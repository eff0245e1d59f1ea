/*
 * Sends each log line to the system log, the relay ring and a file, all held in one process-wide
 * state. The first successful log call sets the file up and writes the app version ahead of its
 * own message. Without a file, a line goes to the system log only, uncleaned, and misses the ring.
 * Set-up and ring have separate mutexes.
 */
#include "macos/Packetry/file_logger.h"

#include "common/clock.h"
#include "platform/foundation/log_file.h"
#include "macos/Packetry/log_message.h"
#include "platform/foundation/app_group.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/system_log.h"

#include <QDateTime>
#include <QDir>

#include <mutex>
#include <optional>

namespace qm::packetry {

const QString FileLogger::kAppGroup = QStringLiteral("group.com.tarbeck.quillmoor");

namespace {

using foundation::SystemLog;

struct State {
    std::mutex initMutex;
    std::optional<foundation::LogFile> file;  // set once, under initMutex; read only after that
    std::mutex relayMutex;
    RelayRing ring;
};

State& state() {
    // Never destroyed: engine threads may log while the process exits.
    static auto* instance = new State;
    return *instance;
}

std::optional<QString> logFilePath() {
    const auto container = foundation::appGroupContainerPath(FileLogger::kAppGroup);
    if (!container) {
        // Set-up reports its failures through SystemLog because FileLogger::log would come back to
        // initialize() and lock initMutex a second time on the same thread.
        SystemLog::write(QStringLiteral("[FileLogger] Failed to get App Group container"));
        return std::nullopt;
    }
    QDir().mkpath(*container);
    return *container + QStringLiteral("/debug.log");
}

// Answers the file, and whether this call is the one that set it up.
std::pair<const foundation::LogFile*, bool> initialize() {
    auto& s = state();
    std::lock_guard lock(s.initMutex);
    // The pointer stays valid after the lock is released: the state is never destroyed and the
    // file is set only once.
    if (s.file) return {&*s.file, false};
    const auto path = logFilePath();
    if (!path) {
        SystemLog::write(QStringLiteral("[FileLogger] Failed to get log file path"));
        // A failure is not remembered, so the next log call tries the set-up again.
        return {nullptr, false};
    }
    foundation::LogFile file(*path);
    // An error from prepare is only reported; the file is still kept and written to.
    if (const auto error = file.prepare()) SystemLog::write(QStringLiteral("[FileLogger] Error checking log file size: ") + *error);
    s.file.emplace(std::move(file));
    return {&*s.file, true};
}

void logAppVersion() {
    const auto bundle = foundation::Bundle::main();
    const QVariant shortVersion = bundle.infoValue(QStringLiteral("CFBundleShortVersionString"));
    const QVariant version = bundle.infoValue(QStringLiteral("CFBundleVersion"));
    if (shortVersion.typeId() == QMetaType::QString && version.typeId() == QMetaType::QString) {
        FileLogger::log(u"I", QStringLiteral("App version: %1 (%2)").arg(shortVersion.toString(), version.toString()));
    }
}

}  // namespace

void FileLogger::log(QStringView levelView, QStringView message) {
    const QString level = levelView.toString();
    const auto [file, first] = initialize();
    if (!file) {
        SystemLog::write(QStringLiteral("[Veltrax] [") + level + QStringLiteral("] ") + message.toString());
        return;
    }
    // initialize() has released its lock by now, and the nested log call gets false for first, so
    // this goes one level deep and no further.
    if (first) logAppVersion();
    const QString cleaned = cleanLogMessage(message.toString());
    const QString time = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowUtcMs()).toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    SystemLog::write(QStringLiteral("[Veltrax] [") + level + QStringLiteral("] ") + cleaned);
    const QString line = QLatin1Char('[') + time + QStringLiteral("] [") + level + QStringLiteral("] ") + cleaned;
    {
        // The scope ends the lock before the file is written, so a relay reader does not wait for
        // the disk.
        auto& s = state();
        std::lock_guard lock(s.relayMutex);
        s.ring.append(line);
    }
    file->append((line + QLatin1Char('\n')).toUtf8());
}

void FileLogger::enableRelay() {
    auto& s = state();
    std::lock_guard lock(s.relayMutex);
    s.ring.enable();
}

// The slice is returned by value, so the caller can encode it after the lock is gone.
RelaySlice FileLogger::relaySince(qint64 cursor) {
    auto& s = state();
    std::lock_guard lock(s.relayMutex);
    return s.ring.since(cursor);
}

}  // namespace qm::packetry
