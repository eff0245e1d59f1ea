#pragma once

#include "platform/veltrax/engine_error.h"
#include "platform/veltrax/script_file.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace veltrax {

// How a scripted call turns out.
struct ScriptedCall {
    bool fails = false;
    std::optional<std::string> error;  // none: a failure without a message
    bool empty = false;                // answer without error and without a result
    std::chrono::milliseconds delay{0};
};

// Lets tests make any step of the engine fail, from the script file (see ScriptFile) named by
// $QM_VELTRAX_SCRIPT. Without the variable nothing is scripted. A file that is missing or
// malformed fails every scripted step with the reason, so a test's mistake cannot pass unseen.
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
    mutable std::mutex m_mutex;
    std::variant<ScriptFile, EngineError> m_script;
    std::map<std::string, int, std::less<>> m_calls;
};

}  // namespace veltrax
