#pragma once

#include <QVariant>

#include <nlohmann/json.hpp>

namespace qm::foundation {

// Converts the value kinds that cross processes here (null, bool, integers, reals, text, bytes
// as base64 text, lists, text-keyed maps). Other kinds become null.
nlohmann::ordered_json toJson(const QVariant& value);
QVariant fromJson(const nlohmann::ordered_json& value);

QVariantMap mapFromJson(const nlohmann::ordered_json& value);  // empty unless an object

}  // namespace qm::foundation
