/*
 * Turns a parsed JSON answer into an ApiResponse whose data is type-erased, and stops with an
 * Error at the first field of the wrong type. Such an Error can be turned back into a response, so
 * that callers deal with one shape for success and failure.
 */
#include "app/service/api_response.h"

#include "common/json.h"

namespace qm {

Result<ApiResponse<std::any>> readEnvelope(const nlohmann::ordered_json& object, const DataReader<std::any>& reader) {
    ApiResponse<std::any> response;
    if (const auto code = object.find("code"); code != object.end()) {
        // The integer test comes first, so 200.0 and "0" are refused instead of converted.
        const auto value = code->is_number_integer() ? wholeNumber(*code) : std::nullopt;
        if (!value) return Error::other(QStringLiteral("type error: \"code\" is not an integer in range"));
        response.code = *value;
    }
    if (const auto message = object.find("message"); message != object.end()) {
        if (!message->is_string()) return Error::other(QStringLiteral("type error: \"message\" is not a text"));
        response.message = QString::fromStdString(message->get<std::string>());
    }
    // A null is skipped here, so a reader does not have to handle it.
    if (const auto data = object.find("data"); data != object.end() && !data->is_null()) {
        if (reader) {
            auto read = reader(*data);
            if (!read) return read.error();
            response.data = std::move(*read);
        } else {
            // Without a reader the std::any holds a copy of the JSON value.
            response.data = *data;
        }
    }
    return response;
}

ApiResponse<std::any> failureResponse(const Error& error) {
    // Both cases share one code, so only the message tells them apart.
    if (error.kind == Error::Kind::Format) return {client_codes::kUnexpected, kInvalidFormat, std::nullopt};
    return {client_codes::kUnexpected, QStringLiteral("Unexpected error: ") + error.message, std::nullopt};
}

QString toString(const ApiResponse<nlohmann::ordered_json>& response) {
    return QStringLiteral("ApiResponse(code: ") + QString::number(response.code) + QStringLiteral(", message: ") + response.message +
           QStringLiteral(", data: ") + (response.data ? QString::fromStdString(response.data->dump()) : QStringLiteral("null")) +
           QLatin1Char(')');
}

}  // namespace qm
