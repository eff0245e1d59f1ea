#pragma once

#include "common/json.h"
#include "common/result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Readings the service's models share beyond the common readers: values taken in their text
// form, whole numbers from any number, and dates through the one ISO-8601 reader.
namespace qm::model {

// A text as it is, a number in its decimal form, anything else as compact JSON.
QString textForm(const Json& value);
// The text form of the value under `key`; `fallback` when it is missing or null.
QString anyText(const Json& object, std::string_view key, const QString& fallback = {});
std::optional<QString> optionalAnyText(const Json& object, std::string_view key);

// A text that must be present.
Result<QString> requiredText(const Json& object, std::string_view key);

// Any number, a real with its fraction dropped; another kind fails.
Result<std::int64_t> readWhole(const Json& object, std::string_view key, std::int64_t fallback);
Result<std::optional<std::int64_t>> readOptionalWhole(const Json& object, std::string_view key);

// The value's text form read with parseIsoTime: missing or empty is now, a text that does
// not parse is a Format error naming the key.
Result<std::int64_t> readDate(const Json& object, std::string_view key);
// A text read as an ISO-8601 time; none when missing or unreadable. Another kind fails.
Result<std::optional<std::int64_t>> readOptionalTime(const Json& object, std::string_view key);

std::string isoText(std::int64_t utcMs);
std::string str(const QString& text);
Json textList(const QStringList& texts);

// Collects the first failure of several readings, so a model reads its keys in one pass.
class Reading {
public:
    template <typename T>
    T take(Result<T> value) {
        if (!value) {
            if (!m_error) m_error = value.error();
            return T{};
        }
        return *std::move(value);
    }
    void fail(Error error) {
        if (!m_error) m_error = std::move(error);
    }
    bool ok() const { return !m_error; }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

}  // namespace qm::model
