#pragma once

#include "platform/veltrax/engine_error.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veltrax {

// The calls of a step a script picks: every one, or those numbered (counting from 1).
struct CallChoice {
    bool every = false;
    std::vector<std::int64_t> numbers;

    bool picks(std::int64_t call) const;
    bool operator==(const CallChoice&) const = default;
};

struct StepScript {
    CallChoice fail;
    std::optional<std::string> error;  // of a failure; none: a failure without a message
    CallChoice empty;                  // answer without error and without a result
    std::chrono::milliseconds delay{0};

    bool operator==(const StepScript&) const = default;
};

// A JSON object keyed by C function name (Setup, RedirectStderr, GetTunnelOptions, NewService,
// ServiceStart, ServiceClose), each {"fail": [call numbers] or true, "error": text or null,
// "empty": [call numbers], "delayMs": n}; an absent "error" reads as "scripted failure of <name>".
// Top-level "stderr": "keep" leaves standard error where it is; "logLines": n makes a started
// service write n further log lines, "logLinesPerSecond": r paces them (0: at once).
struct ScriptFile {
    std::map<std::string, StepScript, std::less<>> steps;
    bool keepsStderr = false;
    int logLines = 0;
    int logLinesPerSecond = 0;

    bool operator==(const ScriptFile&) const = default;
};

// Any unknown entry, value of the wrong kind or number out of range is refused, naming it.
std::variant<ScriptFile, EngineError> decodeScriptFile(std::string_view text);

// The file at `path`, decoded; a file that cannot be read is refused like a malformed one.
std::variant<ScriptFile, EngineError> readScriptFile(const char* path);

}  // namespace veltrax
