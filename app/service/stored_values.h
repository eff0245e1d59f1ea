#pragma once

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Readers of what the preferences and the secret file keep between runs. The bytes may come
// from an older build or a damaged file, so each answers a value or none and never throws.
namespace qm {

enum class StoredShape { List, Object };

// A text list as the preferences keep it: a JSON array of texts; none when any item is not one.
std::optional<QStringList> readStoredTextList(QByteArrayView json);
// A kept copy of server data; none unless it is JSON of the expected shape.
std::optional<nlohmann::ordered_json> readStoredJson(QByteArrayView json, StoredShape shape);
// When each support ticket was last seen, by id; a time that is not a text keeps its JSON form.
QMap<QString, QString> readTicketLastSeen(const nlohmann::ordered_json& seen);
// The secret file's object of key to secret; an empty object for anything else.
nlohmann::ordered_json readSecretFile(QByteArrayView json);

}  // namespace qm
