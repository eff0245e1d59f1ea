/*
 * Changes single settings in an encoded configuration by decoding it, editing the tree and
 * encoding it again. Both steps return the original text when they cannot read what they need.
 * Otherwise the text is encoded anew even if no setting matched, so it may differ from the input
 * in layout.
 */
#include "app/connection/config_rewrite.h"

#include "common/base64.h"
#include "common/utf8.h"

namespace qm {

Result<Json> decodeConfig(QStringView encoded) {
    const auto bytes = decodeBase64(encoded);
    if (!bytes) return bytes.error();
    // Only a check that the bytes are valid UTF-8; the parser then reads the bytes themselves.
    if (const auto text = decodeUtf8(*bytes); !text) return text.error();
    return parseJson(*bytes);
}

QString encodeConfig(const Json& tree) {
    return QString::fromLatin1(encodeBase64(encodeJson(tree)));
}

QString setSelectorDefault(const QString& config, const std::optional<QString>& zone) {
    const QString selected = zone && !zone->isEmpty() ? *zone : QStringLiteral("auto");
    auto tree = decodeConfig(config);
    if (!tree || !tree->is_object()) return config;
    // Asked first because operator[] would add the missing key as null.
    if (tree->contains("outbounds")) {
        Json& outbounds = (*tree)["outbounds"];
        if (!outbounds.is_array()) return config;
        for (Json& outbound : outbounds) {
            // An element that is not an object cannot be asked for its tag.
            if (!outbound.is_object()) return config;
            // A missing tag or type reads as null and simply does not match. Only the first match
            // is changed.
            if (outbound.value("tag", Json()) == "Proxy" && outbound.value("type", Json()) == "selector") {
                outbound["default"] = toStdString(selected);
                break;
            }
        }
    }
    return encodeConfig(*tree);
}

QString withCacheFileDisabled(const QString& config) {
    auto tree = decodeConfig(config);
    if (!tree || !tree->is_object()) return config;
    if (tree->contains("experimental")) {
        Json& experimental = (*tree)["experimental"];
        // A null section is accepted and left as it is; any other non-object returns the input.
        if (!experimental.is_object() && !experimental.is_null()) return config;
        if (experimental.is_object() && experimental.contains("cache_file")) {
            Json& cacheFile = experimental["cache_file"];
            if (!cacheFile.is_object() && !cacheFile.is_null()) return config;
            if (cacheFile.is_object()) cacheFile["enabled"] = false;
        }
    }
    return encodeConfig(*tree);
}

}  // namespace qm
