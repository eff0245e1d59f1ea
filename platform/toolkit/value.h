#pragma once

#include <QString>

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace qm::toolkit {

// A value that crosses a channel: null, bool, 64-bit integer, double, text, list or
// text-keyed map. Each side of a channel holds its own copy; nothing is shared across.
class Value {
public:
    enum class Type { Null, Bool, Int, Double, String, List, Map };
    using List = std::vector<Value>;
    using Map = std::map<QString, Value>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value) : m_data(value) {}
    // Every integer type that fits a signed 64-bit integer (int, qint64, qsizetype, ...).
    template <std::integral T>
        requires(!std::same_as<T, bool> && (std::is_signed_v<T> || sizeof(T) < sizeof(std::int64_t)))
    Value(T value) : m_data(static_cast<std::int64_t>(value)) {}
    Value(double value) : m_data(value) {}
    Value(QString value) : m_data(std::move(value)) {}
    Value(const char* utf8) : m_data(QString::fromUtf8(utf8)) {}
    Value(List value) : m_data(std::move(value)) {}
    Value(Map value) : m_data(std::move(value)) {}
    // Any other pointer would silently become a bool.
    template <class T>
    Value(const T*) = delete;

    Type type() const { return static_cast<Type>(m_data.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Each accessor answers nothing when the value is of another type; an integer is
    // never read as a double or the other way round.
    std::optional<bool> boolean() const;
    std::optional<std::int64_t> integer() const;
    std::optional<double> real() const;
    std::optional<QString> string() const;
    const List* list() const { return std::get_if<List>(&m_data); }
    const Map* map() const { return std::get_if<Map>(&m_data); }

    // The entry under `key` of a map; null when this is not a map or has no such key.
    Value value(const QString& key) const;

    // Two NaNs are equal here, so that every value equals its own round trip.
    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<std::monostate, bool, std::int64_t, double, QString, List, Map> m_data;
};

}  // namespace qm::toolkit
