#pragma once

#include "common/result.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <any>
#include <functional>
#include <optional>

namespace qm {

// Turns an answer's "data" value into an endpoint's model. A Format error answers as
// "Invalid response format from server"; any other error as "Unexpected error: ".
template <typename T>
using DataReader = std::function<Result<T>(const nlohmann::ordered_json&)>;

// The answer of every API call: code 0 is success.
template <typename T>
struct ApiResponse {
    qint64 code = 0;
    QString message;
    std::optional<T> data;

    bool isRateLimited() const { return code == 429 || message.toLower().contains(QLatin1String("rate limit")); }
    bool isUnauthorized() const { return code == 401; }
};

// Client-side answers of the transport.
namespace client_codes {
inline constexpr qint64 kUnauthorized = 401;
inline constexpr qint64 kTimeout = 408;
inline constexpr qint64 kNetwork = -1;
inline constexpr qint64 kUnexpected = 500;
}  // namespace client_codes

inline const QString kAuthenticationRequired = QStringLiteral("Authentication required");
inline const QString kRequestTimeout = QStringLiteral("Request timeout");
inline const QString kInvalidFormat = QStringLiteral("Invalid response format from server");

// Reads the envelope {"code", "message", "data"}: "code" an integer (0 when absent),
// "message" a text (empty when absent), "data" through the reader unless absent or null.
Result<ApiResponse<std::any>> readEnvelope(const nlohmann::ordered_json& object, const DataReader<std::any>& reader);

// The transport's answer for a failure raised while reading or sending.
ApiResponse<std::any> failureResponse(const Error& error);

// The reader for list answers: the list under `key` of an object, or the data itself when it
// is a list; anything else reads as an empty list. Elements must be objects.
template <typename T>
DataReader<QList<T>> listReader(QString key, DataReader<T> itemReader) {
    return [key = key.toStdString(), itemReader = std::move(itemReader)](const nlohmann::ordered_json& data) -> Result<QList<T>> {
        const nlohmann::ordered_json* list = &data;
        if (data.is_object()) {
            const auto it = data.find(key);
            if (it == data.end() || !it->is_array()) return QList<T>();
            list = &*it;
        } else if (!data.is_array()) {
            return QList<T>();
        }
        QList<T> items;
        for (const auto& element : *list) {
            if (!element.is_object()) return Error::other(QStringLiteral("List element is not an object"));
            auto item = itemReader(element);
            if (!item) return item.error();
            items.push_back(std::move(*item));
        }
        return items;
    };
}

// "ApiResponse(code: ..., message: ..., data: ...)"
QString toString(const ApiResponse<nlohmann::ordered_json>& response);

}  // namespace qm
