#pragma once

#include "app/service/api_response.h"
#include "common/json.h"

#include <QString>

#include <string>

// The result maps of the service's data operations: {"code", "message", "data"}.
namespace qm::service_result {

inline Json make(qint64 code, const QString& message, Json data = nullptr) {
    return Json{{"code", code}, {"message", message.toStdString()}, {"data", std::move(data)}};
}

// The same with "status" "success" for code 0, else "error", before the other keys.
inline Json withStatus(qint64 code, const QString& message, Json data = nullptr) {
    return Json{{"code", code}, {"status", code == 0 ? "success" : "error"}, {"message", message.toStdString()}, {"data", std::move(data)}};
}

template <typename T>
QString messageOr(const ApiResponse<T>& answer, const char* fallback) {
    return answer.message.isEmpty() ? QString::fromLatin1(fallback) : answer.message;
}

inline qint64 codeOf(const Json& result) {
    const auto code = result.find("code");
    return code != result.end() && code->is_number_integer() ? code->get<qint64>() : 500;
}

inline QString messageOf(const Json& result) {
    const auto message = result.find("message");
    return message != result.end() && message->is_string() ? QString::fromStdString(message->get<std::string>()) : QString();
}

inline QString messageOr(const Json& result, const char* fallback) {
    const QString message = messageOf(result);
    return message.isEmpty() ? QString::fromLatin1(fallback) : message;
}

inline const Json* dataOf(const Json& result) {
    const auto data = result.find("data");
    return data == result.end() || data->is_null() ? nullptr : &*data;
}

// The data moved out of `result` (null when it has none): a long list is not copied.
inline Json takeData(Json& result) {
    const auto data = result.find("data");
    return data == result.end() ? Json(nullptr) : std::move(*data);
}

inline bool isRateLimited(qint64 code, const QString& message) {
    return code == 429 || message.toLower().contains(QLatin1String("rate limit"));
}

inline const QString kRateLimited = QStringLiteral("Rate limit exceeded. Using cached data.");

}  // namespace qm::service_result

namespace qm::service_result {

// Whether a code is the service's own verdict rather than a failure to reach it (network,
// time-out, rate limit, a server error): only a verdict may clear what the client holds.
inline bool isServiceVerdict(qint64 code) {
    return !(code == client_codes::kNetwork || code == client_codes::kTimeout || code == 429 || (code >= 500 && code < 600));
}

}  // namespace qm::service_result
