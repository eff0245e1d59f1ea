/*
 * Reads a variant-backed value by exact type, and compares two values so that NaN equals NaN.
 */
#include "platform/toolkit/value.h"

#include <cmath>

namespace qm::toolkit {

namespace {

template <class T, class Variant>
std::optional<T> optionalOf(const Variant& data) {
    if (const T* value = std::get_if<T>(&data)) return *value;
    return std::nullopt;
}

}  // namespace

std::optional<bool> Value::boolean() const { return optionalOf<bool>(m_data); }
std::optional<std::int64_t> Value::integer() const { return optionalOf<std::int64_t>(m_data); }
std::optional<double> Value::real() const { return optionalOf<double>(m_data); }
std::optional<QString> Value::string() const { return optionalOf<QString>(m_data); }

// Returns a copy, so a null stored under the key and a missing key look the same to the caller.
Value Value::value(const QString& key) const {
    const Map* entries = map();
    if (!entries) return {};
    const auto it = entries->find(key);
    return it == entries->end() ? Value() : it->second;
}

bool operator==(const Value& a, const Value& b) {
    const auto* x = std::get_if<double>(&a.m_data);
    const auto* y = std::get_if<double>(&b.m_data);
    // Lists and maps compare their elements through this operator too, so a nested NaN also
    // matches. Integer 1 and real 1.0 stay unequal.
    if (x && y) return *x == *y || (std::isnan(*x) && std::isnan(*y));
    return a.m_data == b.m_data;
}

}  // namespace qm::toolkit
