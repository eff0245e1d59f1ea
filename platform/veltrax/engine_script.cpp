#include "platform/veltrax/engine_script.h"

#include <cstdlib>
#include <fstream>

namespace veltrax {
namespace {

bool listed(const nlohmann::json& entry, const char* key, int call) {
    const auto it = entry.find(key);
    if (it == entry.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (!it->is_array()) return false;
    for (const auto& number : *it) {
        if (number.is_number_integer() && number.get<int>() == call) return true;
    }
    return false;
}

}  // namespace

EngineScript& EngineScript::instance() {
    // Never destroyed: engine threads may still ask while the process exits.
    static auto* script = new EngineScript;
    return *script;
}

void EngineScript::reload() {
    nlohmann::json script = nlohmann::json::object();
    if (const char* path = std::getenv("QM_VELTRAX_SCRIPT"); path && *path) {
        std::ifstream file(path);
        auto parsed = nlohmann::json::parse(file, nullptr, false);
        if (parsed.is_object()) script = std::move(parsed);
    }
    std::lock_guard lock(m_mutex);
    m_script = std::move(script);
    m_calls.clear();
}

ScriptedCall EngineScript::next(const std::string& step) {
    std::lock_guard lock(m_mutex);
    const int call = ++m_calls[step];
    const auto it = m_script.find(step);
    if (it == m_script.end() || !it->is_object()) return {};
    const auto& entry = *it;
    ScriptedCall outcome;
    outcome.fails = listed(entry, "fail", call);
    outcome.empty = listed(entry, "empty", call);
    outcome.error = std::string("scripted failure of ") + step;
    if (const auto error = entry.find("error"); error != entry.end()) {
        outcome.error = error->is_string() ? std::optional(error->get<std::string>()) : std::nullopt;
    }
    if (const auto delay = entry.find("delayMs"); delay != entry.end() && delay->is_number_integer()) {
        outcome.delay = std::chrono::milliseconds(delay->get<int>());
    }
    return outcome;
}

bool EngineScript::keepsStderr() const {
    std::lock_guard lock(m_mutex);
    return m_script.value("stderr", std::string()) == "keep";
}

int EngineScript::extraLogLines() const { return number("logLines"); }

int EngineScript::extraLogRate() const { return number("logLinesPerSecond"); }

int EngineScript::number(const char* key) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_script.find(key);
    return it != m_script.end() && it->is_number_integer() ? it->get<int>() : 0;
}

}  // namespace veltrax
