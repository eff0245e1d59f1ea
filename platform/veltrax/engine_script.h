#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace veltrax {

// How a scripted call turns out.
struct ScriptedCall {
    bool fails = false;
    std::optional<std::string> error;  // none: a failure without a message
    bool empty = false;                // answer without error and without a result
    std::chrono::milliseconds delay{0};
};

// Lets tests make any step of the engine fail. The file named by $QM_VELTRAX_SCRIPT holds a JSON
// object keyed by C function name, each {"fail": [call numbers] or true, "error": text or null,
// "empty": [call numbers], "delayMs": n}; call numbers count from 1 since the last reload.
// Top-level "stderr": "keep" leaves standard error where it is; "logLines": n makes a started
// service write n further log lines, "logLinesPerSecond": r paces them (0: at once). Without the
// variable nothing is scripted.
class EngineScript {
public:
    static EngineScript& instance();

    // Reads the file again and restarts the call counts.
    void reload();
    ScriptedCall next(const std::string& step);
    bool keepsStderr() const;
    int extraLogLines() const;
    int extraLogRate() const;

private:
    int number(const char* key) const;

    mutable std::mutex m_mutex;
    nlohmann::json m_script = nlohmann::json::object();
    std::map<std::string, int> m_calls;
};

}  // namespace veltrax
