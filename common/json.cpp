/*
 * Parses and writes JSON and reads typed values out of objects, handing failures back as Result
 * errors. Each keyed reader pairs a converter, which decides the kinds it accepts, with a policy
 * for absence: readOptional gives none, readRequired an error, readOr a fallback. Both other
 * policies go through readOptional, which uses lookUp to treat a missing key and null alike, so
 * converters see only present values. A new kind of value therefore needs just a converter and its
 * thin public readers.
 */
#include "common/json.h"

#include "common/utf8.h"

#include <cmath>

namespace qm {

namespace {

QString keyText(std::string_view key) { return fromStdString(key); }

QString kindOf(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return QStringLiteral("null");
    case Json::value_t::boolean: return QStringLiteral("a boolean");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return QStringLiteral("an integer");
    case Json::value_t::number_float: return QStringLiteral("a real");
    case Json::value_t::string: return QStringLiteral("a text");
    case Json::value_t::array: return QStringLiteral("a list");
    case Json::value_t::object: return QStringLiteral("an object");
    default: return QStringLiteral("an unknown value");
    }
}

// Builds messages such as "count" should be an integer, not a text. The three arguments go into
// one arg call, so a "%2" inside a key is not taken for a placeholder.
Error wrongKind(std::string_view key, const char* expected, const Json& found) {
    return Error::other(QStringLiteral("\"%1\" should be %2, not %3")
                            .arg(keyText(key), QLatin1String(expected), kindOf(found)));
}

// Converters of a present, non-null value.
Result<std::int64_t> asInt(const Json& v, std::string_view key) {
    // is_number_integer also holds for unsigned values, so these are sent on to the range check
    // below. Without it 9223372036854775808 would turn negative.
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto value = v.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(INT64_MAX)) {
            return Error::other(QStringLiteral("\"%1\" is out of range").arg(keyText(key)));
        }
        return static_cast<std::int64_t>(value);
    }
    return wrongKind(key, "an integer", v);
}

Result<double> asReal(const Json& v, std::string_view key) {
    // is_number covers integers too; one beyond 2^53 may lose its last digits as a double.
    if (v.is_number()) return v.get<double>();
    return wrongKind(key, "a number", v);
}

Result<bool> asBool(const Json& v, std::string_view key) {
    if (v.is_boolean()) return v.get<bool>();
    return wrongKind(key, "a boolean", v);
}

Result<QString> asText(const Json& v, std::string_view key) {
    if (v.is_string()) return fromStdString(v.get_ref<const std::string&>());
    return wrongKind(key, "a text", v);
}

Result<QString> asId(const Json& v, std::string_view key) {
    if (v.is_string()) return fromStdString(v.get_ref<const std::string&>());
    // Unsigned is tested before integer, which would match it as well: an id above the signed
    // range, such as 18446744073709551615, keeps its digits.
    if (v.is_number_unsigned()) return QString::number(v.get<std::uint64_t>());
    if (v.is_number_integer()) return QString::number(v.get<std::int64_t>());
    return wrongKind(key, "a text or an integer", v);
}

Result<Json> asObject(const Json& v, std::string_view key) {
    // Returns a copy of the whole subtree, so the result does not depend on the parent staying
    // alive.
    if (v.is_object()) return v;
    return wrongKind(key, "an object", v);
}

Result<Json> asArray(const Json& v, std::string_view key) {
    if (v.is_array()) return v;
    return wrongKind(key, "a list", v);
}

// The value under `key`, or nullptr when it is missing or null.
Result<const Json*> lookUp(const Json& object, std::string_view key) {
    // Checked first because find on a non-object would just report the key as absent and hide the
    // wrong kind.
    if (!object.is_object()) {
        return Error::other(QStringLiteral("expected an object holding \"%1\", not %2").arg(keyText(key), kindOf(object)));
    }
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return static_cast<const Json*>(nullptr);
    // Points into `object`, so it holds only while that object lives and is not changed.
    return &*it;
}

template <typename T, typename Convert>
Result<std::optional<T>> readOptional(const Json& object, std::string_view key, Convert convert) {
    const auto found = lookUp(object, key);
    // There are two levels to test: no result means `object` is not an object, while a null
    // pointer in the result means there is no value to convert.
    if (!found) return found.error();
    if (!*found) return std::optional<T>();
    auto value = convert(**found, key);
    if (!value) return std::move(value).error();
    return std::optional<T>(*std::move(value));
}

template <typename T, typename Convert>
Result<T> readRequired(const Json& object, std::string_view key, Convert convert) {
    // An error from below, such as a wrong kind, is passed on as it is; only absence becomes
    // NotFound.
    auto value = readOptional<T>(object, key, convert);
    if (!value) return std::move(value).error();
    if (!*value) return Error::notFound(QStringLiteral("\"%1\" is missing").arg(keyText(key)));
    return **std::move(value);
}

template <typename T, typename Convert>
Result<T> readOr(const Json& object, std::string_view key, T fallback, Convert convert) {
    // The fallback stands in for a missing key or null, not for a bad value: with fallback 5,
    // {"n":null} gives 5 but {"n":"x"} is an error.
    auto value = readOptional<T>(object, key, convert);
    if (!value) return std::move(value).error();
    return value->value_or(std::move(fallback));
}

// The nesting depth of a JSON text, counted without parsing it.
int nestingDepth(QByteArrayView bytes) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        // Brackets inside strings do not count, and a backslash hides the next character, so an
        // escaped quote does not end the string. {"a":["]"]} has depth 2.
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Goes below zero on surplus closing brackets; the parser refuses such a text at the
            // first of them.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

Result<Json> parseJson(QByteArrayView bytes) {
    // Runs before parsing, so no deep tree is ever built here: 256 levels pass, 257 are refused.
    if (nestingDepth(bytes) > kMaxJsonDepth) {
        return Error::format(QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxJsonDepth));
    }
    try {
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception& e) {
        return Error::format(QStringLiteral("invalid JSON: %1").arg(QString::fromUtf8(e.what())));
    }
}

QByteArray encodeJson(const Json& value) {
    // An indent of -1 gives the compact form, and `false` leaves non-ASCII characters as UTF-8.
    // The replace handler writes U+FFFD for invalid UTF-8, where the default would throw.
    const auto text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString encodeJsonText(const Json& value) { return QString::fromUtf8(encodeJson(value)); }

Result<std::int64_t> readInt(const Json& object, std::string_view key) {
    return readRequired<std::int64_t>(object, key, asInt);
}
Result<std::int64_t> readInt(const Json& object, std::string_view key, std::int64_t fallback) {
    return readOr<std::int64_t>(object, key, fallback, asInt);
}
Result<std::optional<std::int64_t>> readOptionalInt(const Json& object, std::string_view key) {
    return readOptional<std::int64_t>(object, key, asInt);
}

Result<double> readReal(const Json& object, std::string_view key) { return readRequired<double>(object, key, asReal); }
Result<double> readReal(const Json& object, std::string_view key, double fallback) {
    return readOr<double>(object, key, fallback, asReal);
}
Result<std::optional<double>> readOptionalReal(const Json& object, std::string_view key) {
    return readOptional<double>(object, key, asReal);
}

std::optional<double> numberAt(const Json& object, std::string_view key) {
    // value_or turns an error into none, so a wrong kind and a missing key look the same to the
    // caller.
    return readOptionalReal(object, key).value_or(std::nullopt);
}

Result<bool> readBool(const Json& object, std::string_view key) { return readRequired<bool>(object, key, asBool); }
Result<bool> readBool(const Json& object, std::string_view key, bool fallback) {
    return readOr<bool>(object, key, fallback, asBool);
}
Result<std::optional<bool>> readOptionalBool(const Json& object, std::string_view key) {
    return readOptional<bool>(object, key, asBool);
}

// Unlike readInt without a fallback, this goes through readOr, so absence is no error; a value
// that is not a string still is.
Result<QString> readText(const Json& object, std::string_view key) { return readOr<QString>(object, key, {}, asText); }
Result<QString> readText(const Json& object, std::string_view key, const QString& fallback) {
    return readOr<QString>(object, key, fallback, asText);
}
Result<std::optional<QString>> readOptionalText(const Json& object, std::string_view key) {
    return readOptional<QString>(object, key, asText);
}

// 42 reads as "42", while 4.0 is refused, since asId takes no reals.
Result<QString> readId(const Json& object, std::string_view key) { return readOr<QString>(object, key, {}, asId); }
Result<std::optional<QString>> readOptionalId(const Json& object, std::string_view key) {
    return readOptional<QString>(object, key, asId);
}

std::optional<std::int64_t> wholeNumber(const Json& value, Rounding rounding) {
    // Comes before the integer test, which is also true for unsigned values and would skip the
    // range check.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (!value.is_number_float()) return std::nullopt;
    // Halves round away from zero: -2.5 gives -3 with Nearest and -2 with TowardZero. The range
    // test below is negated as a whole so that NaN, which fails both comparisons, is refused too.
    const double real = rounding == Rounding::Nearest ? std::round(value.get<double>()) : std::trunc(value.get<double>());
    // 2^63 is exactly representable; everything below it, and from -2^63 up, fits.
    if (!(real >= -9223372036854775808.0 && real < 9223372036854775808.0)) return std::nullopt;
    return static_cast<std::int64_t>(real);
}

Result<Json> readObject(const Json& object, std::string_view key) { return readRequired<Json>(object, key, asObject); }
Result<std::optional<Json>> readOptionalObject(const Json& object, std::string_view key) {
    return readOptional<Json>(object, key, asObject);
}

// Checks only that the value is a list; its elements are left for the caller to check.
Result<Json> readArray(const Json& object, std::string_view key) { return readRequired<Json>(object, key, asArray); }
Result<std::optional<Json>> readOptionalArray(const Json& object, std::string_view key) {
    return readOptional<Json>(object, key, asArray);
}

}  // namespace qm
