// The engine's C entry points. No exception crosses them: every failure is an error text, or 0
// with the last error set.

#include "platform/veltrax/veltrax.h"

#include "platform/veltrax/engine_configuration.h"
#include "platform/veltrax/engine_script.h"
#include "platform/veltrax/service.h"
#include "platform/veltrax/tunnel_options.h"

#include "common/json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using veltrax::EngineConfiguration;
using veltrax::EngineError;
using veltrax::EngineScript;
using veltrax::Service;

// The buffer comes from malloc because FreeString hands it to free; new[] here would break that
// pairing. The extra byte carries the terminating NUL, so "ab" takes three bytes. Answers null
// when the allocation fails.
char* copyText(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// State shared by the entry points, which may be called from several threads. The mutex guards
// lastError and services; nextId is atomic and is advanced without it. Ids begin at 1, which
// leaves 0 free to mean failure in NewService.
struct Engine {
    std::mutex mutex;
    std::optional<std::string> lastError;
    std::map<std::int64_t, std::shared_ptr<Service>> services;
    std::atomic<std::int64_t> nextId{1};
};

Engine& engine() {
    // Never destroyed: a late engine call during exit must not find it gone.
    static auto* instance = new Engine;
    return *instance;
}

// Answers a shared pointer rather than a reference, so a service found here stays alive for the
// caller even if ServiceClose removes it from the map meanwhile. Null for an unknown or already
// closed id. The mutex is released on return, so callers use the service without holding it.
std::shared_ptr<Service> findService(std::int64_t id) {
    std::lock_guard lock(engine().mutex);
    const auto it = engine().services.find(id);
    return it == engine().services.end() ? nullptr : it->second;
}

// Applies the script's delay and answers its failure text, if the call is to fail.
std::optional<veltrax::ScriptedCall> scripted(const char* step) {
    const auto call = EngineScript::instance().next(step);
    if (call.delay.count() > 0) std::this_thread::sleep_for(call.delay);
    if (call.fails) return call;
    return std::nullopt;
}

// A scripted failure without its own text still has to answer a non-null string, since null means
// success to the caller; it becomes "failed".
char* failure(const veltrax::ScriptedCall& call) { return copyText(call.error.value_or("failed")); }

// Turns a null configuration into an ordinary EngineError, so both callers handle it on the same
// path as a configuration that does not decode.
std::variant<EngineConfiguration, EngineError> decode(const char* config) {
    if (!config) return EngineError{"configuration missing"};
    return veltrax::decodeConfiguration(config);
}

}  // namespace

extern "C" {

// Also reloads the script, which the other entry points consult for delays and failures. The
// reload comes before the lock, so it does not run under the engine's mutex.
void ClearServiceError(void) {
    EngineScript::instance().reload();
    std::lock_guard lock(engine().mutex);
    engine().lastError.reset();
}

// Checks run from cheap to costly, and nothing is created on disk until the flags and all three
// paths have passed. The base directory must exist already; the temporary path is only checked for
// being absolute.
char* Setup(const char* basePath, const char* workingPath, const char* tempPath, int32_t flags, int32_t reserved) {
    if (const auto call = scripted("Setup")) return failure(*call);
    if (flags != 0 || reserved != 0) return copyText("setup: unsupported flags");
    for (const char* path : {basePath, workingPath, tempPath}) {
        // An empty path fails here too, because its first character is the terminating NUL rather
        // than '/'.
        if (!path || path[0] != '/') return copyText("setup: paths must be absolute");
    }
    std::error_code error;
    if (!std::filesystem::is_directory(basePath, error)) return copyText(std::string("setup: no base directory ") + basePath);
    // A working directory that already exists is no error, so Setup can be repeated with the same
    // paths.
    std::filesystem::create_directories(workingPath, error);
    if (error) return copyText("setup: create working directory: " + error.message());
    return nullptr;
}

char* RedirectStderr(const char* path) {
    if (const auto call = scripted("RedirectStderr")) return failure(*call);
    if (!path || !*path) return copyText("redirect stderr: no path");
    // The script can ask for standard error to be left alone; the call then reports success
    // without opening the file.
    if (EngineScript::instance().keepsStderr()) return nullptr;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return copyText(std::string("redirect stderr: ") + std::strerror(errno));
    // dup2 makes descriptor 2 refer to the opened file. The copy does not inherit close-on-exec,
    // and once it exists the first descriptor is no longer needed.
    const bool moved = ::dup2(fd, STDERR_FILENO) >= 0;
    ::close(fd);
    if (!moved) return copyText(std::string("redirect stderr: ") + std::strerror(errno));
    return nullptr;
}

void SetMemoryLimit(int32_t enabled) {
    std::fprintf(stderr, "veltrax: memory limit %s\n", enabled ? "on" : "off");
}

char* GetTunnelOptions(const char* config, int32_t includeRoutes, char** options) {
    if (!options) return copyText("tunnel options: no result slot");
    *options = nullptr;
    // Asks the script directly instead of through scripted(), which passes on only failing calls:
    // the empty flag of a call that succeeds is needed here as well. An empty call answers success
    // with `*options` left null, just as a configuration without a tun inbound does.
    const auto call = EngineScript::instance().next("GetTunnelOptions");
    if (call.delay.count() > 0) std::this_thread::sleep_for(call.delay);
    if (call.fails) return failure(call);
    if (call.empty) return nullptr;
    try {
        const auto decoded = decode(config);
        if (const auto* error = std::get_if<EngineError>(&decoded)) return copyText(error->message);
        if (const auto& tun = std::get<EngineConfiguration>(decoded).tun) {
            *options = copyText(qm::encodeJson(veltrax::tunnelOptionsOf(*tun, includeRoutes != 0)).toStdString());
        }
        return nullptr;
    } catch (const std::exception& error) {
        return copyText(std::string("tunnel options: ") + error.what());
    }
}

int64_t NewService(const char* config, int32_t tunFd, PlatformInterface* platform) {
    // Records the reason and answers 0. It takes the mutex itself, and that mutex is not
    // recursive, so it must not be called while the lock is held. The reason is optional: a
    // scripted failure without a text clears the last error.
    const auto fail = [](std::optional<std::string> reason) -> int64_t {
        std::lock_guard lock(engine().mutex);
        engine().lastError = std::move(reason);
        return 0;
    };
    if (const auto call = scripted("NewService")) return fail(call->error);
    if (!platform) return fail("new service: no platform interface");
    // F_GETFD only reads the descriptor's flags, so it tells whether the number is an open
    // descriptor without disturbing it.
    if (tunFd < 0 || ::fcntl(tunFd, F_GETFD) < 0) return fail("new service: invalid tunnel descriptor");
    try {
        const auto decoded = decode(config);
        if (const auto* error = std::get_if<EngineError>(&decoded)) return fail(error->message);
        const auto id = engine().nextId++;
        // The service is built before the mutex is taken, so its constructor does not run under
        // the lock. If it throws, the id is used up and simply skipped.
        auto service = std::make_shared<Service>(id, tunFd, platform, std::get<EngineConfiguration>(decoded).outboundCount);
        // This lock ends with the try block, before a handler runs, so the handler can call fail()
        // without locking the mutex twice.
        std::lock_guard lock(engine().mutex);
        engine().services.emplace(id, std::move(service));
        return id;
    } catch (const std::exception& error) {
        return fail(std::string("new service: ") + error.what());
    }
}

char* ReduzovidiGetLastError(void) {
    // The copy is made under the lock, so another thread cannot replace the text halfway through.
    std::lock_guard lock(engine().mutex);
    return engine().lastError ? copyText(*engine().lastError) : nullptr;
}

char* ServiceStart(int64_t serviceId) {
    // The lookup comes before the script is asked, so an unknown id does not use up a scripted
    // ServiceStart step.
    const auto service = findService(serviceId);
    if (!service) return copyText("service not found");
    if (const auto call = scripted("ServiceStart")) return failure(*call);
    service->start(EngineScript::instance().extraLogLines(), EngineScript::instance().extraLogRate());
    return nullptr;
}

char* ServiceClose(int64_t serviceId) {
    // The service is moved out of the map under the lock and closed after the lock is released, so
    // other entry points are not blocked meanwhile. A second close of the same id finds nothing
    // and answers "service not found".
    std::shared_ptr<Service> service;
    {
        std::lock_guard lock(engine().mutex);
        const auto it = engine().services.find(serviceId);
        if (it == engine().services.end()) return copyText("service not found");
        service = std::move(it->second);
        engine().services.erase(it);
    }
    service->close();
    // A scripted failure is reported only after the real close, so the service is stopped and
    // forgotten even when an error text comes back.
    if (const auto call = scripted("ServiceClose")) return failure(*call);
    return nullptr;
}

bool ServiceNeedWIFIState(int64_t) { return false; }

void ServicePause(int64_t serviceId) {
    if (const auto service = findService(serviceId)) service->log("INFO", "service: paused");
}

void ServiceWake(int64_t serviceId) {
    if (const auto service = findService(serviceId)) service->log("INFO", "service: woke up");
}

void ReduzovidiUpdateDefaultInterface(int64_t serviceId, const char* name, int32_t index, bool expensive, bool constrained) {
    const auto service = findService(serviceId);
    if (!service) return;
    // A null or empty name or a negative index counts as having no default interface. Otherwise
    // "en0", 4, expensive and not constrained logs "network: updated default interface en0, index
    // 4, expensive".
    if (!name || !*name || index < 0) {
        service->log("INFO", "network: no default interface");
        return;
    }
    service->log("INFO", std::string("network: updated default interface ") + name + ", index " + std::to_string(index) +
                             (expensive ? ", expensive" : "") + (constrained ? ", constrained" : ""));
}

void FreeString(char* text) { std::free(text); }

}  // extern "C"
