/*
 * Reads single JSON values for the service's models and writes a few back. Its own lookups go
 * through find(), which treats a missing key, a null value and a parent that is not an object
 * alike, as absent. Values of the wrong kind come back as errors that name the key.
 */
#include "app/service/model_json.h"

#include "common/iso_time.h"
#include "common/utf8.h"

namespace qm::model {
namespace {

// The pointer leads into the given object, so it is valid only while that object lives unchanged.
const Json* find(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

Error wrongKind(std::string_view key, const char* expected) {
    return Error::other(QStringLiteral("\"%1\" should be %2").arg(fromStdString(key), QLatin1String(expected)));
}

}  // namespace

QString textForm(const Json& value) {
    if (value.is_string()) return fromStdString(value.get_ref<const std::string&>());
    if (value.is_null()) return {};
    // For example 12 gives "12", true gives "true", and an array or object gives its JSON without
    // spaces.
    return fromStdString(value.dump());
}

QString anyText(const Json& object, std::string_view key, const QString& fallback) {
    const Json* value = find(object, key);
    return value ? textForm(*value) : fallback;
}

std::optional<QString> optionalAnyText(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) return std::nullopt;
    return textForm(*value);
}

// A missing text is a notFound error, distinct from the error for a wrong kind, which is passed on
// as it came. The double star unwraps the Result and then the optional.
Result<QString> requiredText(const Json& object, std::string_view key) {
    auto text = readOptionalText(object, key);
    if (!text) return text.error();
    if (!*text) return Error::notFound(QStringLiteral("\"%1\" is missing").arg(fromStdString(key)));
    return **text;
}

Result<std::optional<std::int64_t>> readOptionalWhole(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) return std::optional<std::int64_t>();
    if (value->is_number_integer()) return readOptionalInt(object, key);
    if (value->is_number_float()) {
        const double real = value->get<double>();
        // The limits lie just inside the 64-bit range of about 9.22e18, because converting a
        // double beyond it is undefined. The condition is written as a negation so that NaN, which
        // fails both comparisons, is refused too.
        if (!(real > -9.2e18 && real < 9.2e18)) return Error::other(QStringLiteral("\"%1\" is out of range").arg(fromStdString(key)));
        // The cast cuts towards zero: 2.9 becomes 2 and -2.9 becomes -2.
        return std::optional<std::int64_t>(static_cast<std::int64_t>(real));
    }
    return wrongKind(key, "a number");
}

Result<std::int64_t> readWhole(const Json& object, std::string_view key, std::int64_t fallback) {
    auto value = readOptionalWhole(object, key);
    if (!value) return value.error();
    return value->value_or(fallback);
}

// Goes through anyText(), so a number is handed to the parser as its digits, and a missing key as
// an empty text.
Result<std::int64_t> readDate(const Json& object, std::string_view key) {
    auto time = parseIsoTime(anyText(object, key));
    if (!time) return Error::format(QStringLiteral("\"%1\": %2").arg(fromStdString(key), time.error().message));
    return *time;
}

Result<std::optional<std::int64_t>> readOptionalTime(const Json& object, std::string_view key) {
    auto text = readOptionalText(object, key);
    if (!text) return text.error();
    if (!*text) return std::optional<std::int64_t>();
    return parseIso8601(**text);
}

std::string isoText(std::int64_t utcMs) { return toStdString(formatIsoUtc(utcMs)); }
std::string str(const QString& text) { return toStdString(text); }

Json textList(const QStringList& texts) {
    Json list = Json::array();
    for (const auto& text : texts) list.push_back(str(text));
    return list;
}

}  // namespace qm::model
