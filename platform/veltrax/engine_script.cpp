/*
 * Holds the script that decides how engine steps turn out, shared by the whole process behind one
 * mutex. reload() replaces the script and resets the counts; next() counts a call and looks up its
 * outcome.
 */
#include "platform/veltrax/engine_script.h"

#include <cstdlib>

namespace veltrax {

EngineScript& EngineScript::instance() {
    // Never destroyed: engine threads may still ask while the process exits.
    static auto* script = new EngineScript;
    return *script;
}

void EngineScript::reload() {
    std::variant<ScriptFile, EngineError> script;
    // When the variable is unset or empty, the default variant stays: an empty ScriptFile that
    // scripts nothing.
    if (const char* path = std::getenv("QM_VELTRAX_SCRIPT"); path && *path) {
        try {
            script = readScriptFile(path);
        } catch (const std::exception& error) {
            script = EngineError{std::string("engine script: ") + error.what()};
        }
    }
    // The file was read before locking, so other threads wait only for the swap. Script and counts
    // change together.
    std::lock_guard lock(m_mutex);
    m_script = std::move(script);
    m_calls.clear();
}

ScriptedCall EngineScript::next(const std::string& step) {
    std::lock_guard lock(m_mutex);
    if (const auto* broken = std::get_if<EngineError>(&m_script)) return {.fails = true, .error = broken->message};
    // Counts start at 1: with "fail": [2], the first call passes and the second fails.
    const int call = ++m_calls[step];
    const auto& steps = std::get<ScriptFile>(m_script).steps;
    const auto it = steps.find(step);
    if (it == steps.end()) return {};
    const auto& entry = it->second;
    return {.fails = entry.fail.picks(call), .error = entry.error, .empty = entry.empty.picks(call), .delay = entry.delay};
}

bool EngineScript::keepsStderr() const {
    std::lock_guard lock(m_mutex);
    const auto* script = std::get_if<ScriptFile>(&m_script);
    // A broken script reads as false here, and as 0 in the two getters below.
    return script && script->keepsStderr;
}

int EngineScript::extraLogLines() const {
    std::lock_guard lock(m_mutex);
    const auto* script = std::get_if<ScriptFile>(&m_script);
    return script ? script->logLines : 0;
}

int EngineScript::extraLogRate() const {
    std::lock_guard lock(m_mutex);
    const auto* script = std::get_if<ScriptFile>(&m_script);
    return script ? script->logLinesPerSecond : 0;
}

}  // namespace veltrax
