/*
 * Decodes a test script from JSON into a ScriptFile. readScriptFile loads the text, and
 * decodeScriptFile reads the top-level settings, then takes every remaining key as a step name and
 * passes its entry to readStep, which uses readCalls for the two call choices. The first problem
 * ends decoding with an EngineError, so a partly read script is never returned.
 */
#include "platform/veltrax/script_file.h"

#include "common/json.h"
#include "common/utf8.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>

namespace veltrax {
namespace {

using qm::Json;

// A step has to be listed here before a script can name it; decodeScriptFile refuses other keys.
constexpr const char* kSteps[] = {"Setup", "RedirectStderr", "GetTunnelOptions", "NewService", "ServiceStart", "ServiceClose"};

EngineError refusal(std::string_view context, const std::string& reason) {
    return EngineError{"engine script: " + std::string(context) + reason};
}

EngineError refusal(std::string_view context, const qm::Error& error) { return refusal(context, qm::toStdString(error.message)); }

std::variant<CallChoice, EngineError> readCalls(const Json& entry, const char* key, const std::string& step) {
    const auto context = step + ": ";
    const auto it = entry.find(key);
    CallChoice choice;
    // A boolean is handled before the list reader, which would refuse it. False leaves the same
    // choice as an absent key: no calls picked.
    if (it != entry.end() && it->is_boolean()) {
        choice.every = it->get<bool>();
        return choice;
    }
    const auto list = qm::readOptionalArray(entry, key);
    // The reader's own message is replaced, because it would not mention that a boolean is
    // accepted too.
    if (!list) return refusal(context, std::string("\"") + key + "\" should be true, false or a list of call numbers");
    if (!*list) return choice;
    for (const auto& number : **list) {
        // The integer test comes first, so 1.5 or "2" ends as no number and is refused below, as
        // are 0 and negative numbers.
        const auto call = number.is_number_integer() ? qm::wholeNumber(number) : std::nullopt;
        if (!call || *call < 1) {
            return refusal(context, std::string("\"") + key + "\" holds " + qm::encodeJson(number).toStdString() + ", not a call number");
        }
        choice.numbers.push_back(*call);
    }
    return choice;
}

std::variant<StepScript, EngineError> readStep(const Json& entry, const std::string& step) {
    const auto context = step + ": ";
    if (!entry.is_object()) return refusal(context, "should be an object");
    StepScript script;
    auto fail = readCalls(entry, "fail", step);
    if (auto* error = std::get_if<EngineError>(&fail)) return std::move(*error);
    script.fail = std::get<CallChoice>(std::move(fail));
    auto empty = readCalls(entry, "empty", step);
    if (auto* error = std::get_if<EngineError>(&empty)) return std::move(*error);
    script.empty = std::get<CallChoice>(std::move(empty));

    // A null "error" is a failure without a message, unlike an absent one.
    script.error = "scripted failure of " + step;
    // The optional reader gives no text for null, so only contains() can tell a null from an
    // absent key, which keeps the default message set above.
    if (entry.contains("error")) {
        const auto error = qm::readOptionalText(entry, "error");
        if (!error) return refusal(context, error.error());
        script.error = *error ? std::optional(qm::toStdString(**error)) : std::nullopt;
    }
    const auto delay = qm::readInt(entry, "delayMs", 0);
    if (!delay) return refusal(context, delay.error());
    // Zero is allowed and is also the default, meaning no delay.
    if (*delay < 0) return refusal(context, "\"delayMs\" is negative");
    script.delay = std::chrono::milliseconds(*delay);
    return script;
}

std::variant<int, EngineError> readCount(const Json& script, const char* key) {
    const auto count = qm::readInt(script, key, 0);
    if (!count) return refusal({}, count.error());
    // The range is checked on the wide value, before the cast to int could change it.
    if (*count < 0 || *count > INT_MAX) return refusal({}, std::string("\"") + key + "\" out of range");
    return static_cast<int>(*count);
}

}  // namespace

bool CallChoice::picks(std::int64_t call) const {
    // Order and duplicates in the list do not matter: [3, 1, 3] picks calls 1 and 3.
    return every || std::find(numbers.begin(), numbers.end(), call) != numbers.end();
}

std::variant<ScriptFile, EngineError> decodeScriptFile(std::string_view text) {
    const auto parsed = qm::parseJson(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!parsed) return refusal({}, parsed.error());
    const Json& script = *parsed;
    if (!script.is_object()) return refusal({}, "not an object");

    ScriptFile result;
    const auto stderrMode = qm::readOptionalText(script, "stderr");
    if (!stderrMode) return refusal({}, stderrMode.error());
    if (*stderrMode && **stderrMode != QLatin1String("keep")) return refusal({}, "\"stderr\" can only be \"keep\"");
    // After the check above, a text that is present can only be "keep", so its presence is the
    // answer.
    result.keepsStderr = stderrMode->has_value();
    auto logLines = readCount(script, "logLines");
    if (auto* error = std::get_if<EngineError>(&logLines)) return std::move(*error);
    result.logLines = std::get<int>(logLines);
    auto logRate = readCount(script, "logLinesPerSecond");
    if (auto* error = std::get_if<EngineError>(&logRate)) return std::move(*error);
    result.logLinesPerSecond = std::get<int>(logRate);

    for (const auto& [key, entry] : script.items()) {
        // These keys were read above; without the skip they would be refused as unknown steps.
        if (key == "stderr" || key == "logLines" || key == "logLinesPerSecond") continue;
        // The string_view makes the search compare characters rather than pointers.
        if (std::find(std::begin(kSteps), std::end(kSteps), std::string_view(key)) == std::end(kSteps)) {
            return refusal({}, "unknown entry \"" + key + "\"");
        }
        auto step = readStep(entry, key);
        if (auto* error = std::get_if<EngineError>(&step)) return std::move(*error);
        result.steps.insert_or_assign(key, std::get<StepScript>(std::move(step)));
    }
    return result;
}

std::variant<ScriptFile, EngineError> readScriptFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return refusal({}, std::string("cannot read ") + path);
    // Reads to the end of the file. The extra parentheses around the first iterator keep this from
    // being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return decodeScriptFile(text);
}

}  // namespace veltrax
