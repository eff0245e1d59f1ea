#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

// Reading and writing JSON. ordered_json keeps key order and integer vs real, which the
// engine configuration and the service's answers depend on.
//
// Readers take an object and a key. A document that does not parse is a Format error; a
// required key that is missing is NotFound; a value of the wrong kind is Other (a type
// error). Every message names the key. A missing key and null read alike.
namespace qm {

using Json = nlohmann::ordered_json;

// Deeper nesting than this is refused: writing such a tree back would exhaust the stack.
inline constexpr int kMaxJsonDepth = 256;

Result<Json> parseJson(QByteArrayView bytes);

// Compact: no blanks or line breaks, keys in their order, numbers keep their kind.
QByteArray encodeJson(const Json& value);
QString encodeJsonText(const Json& value);

// Integers only: a real is refused even when its value is whole.
Result<std::int64_t> readInt(const Json& object, std::string_view key);
Result<std::int64_t> readInt(const Json& object, std::string_view key, std::int64_t fallback);
Result<std::optional<std::int64_t>> readOptionalInt(const Json& object, std::string_view key);

// Any number; an integer reads as its value.
Result<double> readReal(const Json& object, std::string_view key);
Result<double> readReal(const Json& object, std::string_view key, double fallback);
Result<std::optional<double>> readOptionalReal(const Json& object, std::string_view key);
// Lenient, for figures that have a default: the number under `key`, or none when it is
// missing, null or of another kind, or `object` is no object.
std::optional<double> numberAt(const Json& object, std::string_view key);

Result<bool> readBool(const Json& object, std::string_view key);
Result<bool> readBool(const Json& object, std::string_view key, bool fallback);
Result<std::optional<bool>> readOptionalBool(const Json& object, std::string_view key);

// Strings only; a missing key reads as the empty text.
Result<QString> readText(const Json& object, std::string_view key);
Result<QString> readText(const Json& object, std::string_view key, const QString& fallback);
Result<std::optional<QString>> readOptionalText(const Json& object, std::string_view key);

// Ids: a string, or an integer read as its decimal text; a missing key reads as empty.
Result<QString> readId(const Json& object, std::string_view key);
Result<std::optional<QString>> readOptionalId(const Json& object, std::string_view key);

// A number as a whole number, a real losing its fraction (rounded to the nearest when `round`);
// none for any other value and for numbers beyond the 64-bit range, which must never be
// converted (the conversion is undefined).
enum class Rounding { TowardZero, Nearest };
std::optional<std::int64_t> wholeNumber(const Json& value, Rounding rounding = Rounding::TowardZero);

Result<Json> readObject(const Json& object, std::string_view key);
Result<std::optional<Json>> readOptionalObject(const Json& object, std::string_view key);

Result<Json> readArray(const Json& object, std::string_view key);
Result<std::optional<Json>> readOptionalArray(const Json& object, std::string_view key);

}  // namespace qm
