#pragma once

#include "tests/fakes/service/fake_service.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <string>

// The small readers and answers every part of the demo backend writes its routes with.
namespace qm::test::demo {

using Json = nlohmann::ordered_json;

inline std::string str(const QString& text) { return text.toStdString(); }

// A string field of a request body; empty when the body or the field is of another kind.
inline QString text(const Json& body, const char* key) {
    if (!body.is_object()) return {};
    const auto value = body.find(key);
    if (value == body.end() || !value->is_string()) return {};
    return QString::fromStdString(value->get<std::string>());
}

inline Answer ok(Json data = nullptr, const QString& message = QStringLiteral("ok")) {
    return FakeService::json(0, message, std::move(data));
}
inline Answer fail(int code, const QString& message) { return FakeService::json(code, message); }

}  // namespace qm::test::demo
