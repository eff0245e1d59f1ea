/*
 * Decodes JSON messages into the typed structs, field by field, and stops at the first field that
 * does not read. The private helpers wrap the common JSON readers: take moves a value into a
 * field, and the others add ranges, defaults or nested types. A read overload fills the caller's
 * struct in order, so after an error earlier fields may already be set and the struct must not be
 * used. Several messages share readConfiguration, readOptionalError or protocolFromJson for their
 * nested parts, whose errors pass up unchanged or under the name of the key.
 */
#include "platform/netext/messages.h"

#include "common/json.h"

#include <limits>

namespace qm::netext::messages {

namespace {

// Reads `key` with `reader` into `out`; answers the reader's error.
template <typename T, typename Reader>
Result<void> take(const Json& object, std::string_view key, T& out, Reader reader) {
    auto value = reader(object, key);
    if (!value) return std::move(value).error();
    out = *std::move(value);
    return {};
}

Result<void> takeText(const Json& object, std::string_view key, QString& out) {
    return take(object, key, out, [](const Json& o, std::string_view k) { return readText(o, k); });
}

// Compares the 64-bit value before narrowing it: 4294967297 would otherwise become 1 and look
// valid. The limits are inclusive.
Result<int> readSmallInt(const Json& object, std::string_view key, std::int64_t fallback, int lowest, int highest) {
    const auto value = readInt(object, key, fallback);
    if (!value) return value.error();
    if (*value < lowest || *value > highest) {
        return Error::other(QStringLiteral("\"%1\" is out of range").arg(QLatin1String(key.data(), qsizetype(key.size()))));
    }
    return int(*value);
}

// An object, or null; anything else is refused.
Result<Json> readObjectOrNull(const Json& object, std::string_view key) {
    // Finding no object is turned into a JSON null, so the field has one form for "no options" and
    // the receiver needs no optional.
    auto value = readOptionalObject(object, key);
    if (!value) return std::move(value).error();
    return value->value_or(Json(nullptr));
}

// Keeps three cases apart: no error present is a success holding nullopt, a readable error is a
// success holding it, and an object that is not an error value makes the whole read fail. Without
// the last case a garbled failure would pass for none.
Result<std::optional<NetextError>> readOptionalError(const Json& object, std::string_view key) {
    const auto value = readOptionalObject(object, key);
    if (!value) return value.error();
    if (!*value) return std::optional<NetextError>();
    auto error = errorFromJson(**value);
    if (!error) return Error::other(QStringLiteral("\"%1\" is not an error value").arg(QLatin1String(key.data(), qsizetype(key.size()))));
    return error;
}

// Without a version object both strings stay empty and the read succeeds.
Result<ExtensionVersion> readVersion(const Json& object, std::string_view key) {
    const auto found = readOptionalObject(object, key);
    if (!found) return found.error();
    ExtensionVersion version;
    if (!*found) return version;
    if (auto r = takeText(**found, "shortVersion", version.shortVersion); !r) return r.error();
    if (auto r = takeText(**found, "bundleVersion", version.bundleVersion); !r) return r.error();
    return version;
}

}  // namespace

Result<qint64> readRequestId(const Json& message) {
    const auto id = readInt(message, "id");
    if (!id) return id.error();
    return qint64(*id);
}

Result<std::optional<QByteArray>> readOptionalBytes(const Json& object, std::string_view key) {
    const auto text = readOptionalText(object, key);
    if (!text) return text.error();
    if (!*text) return std::optional<QByteArray>();
    // fromBase64 skips characters outside the Base64 alphabet in its default mode, so odd text
    // yields bytes, not an error.
    return std::optional<QByteArray>(QByteArray::fromBase64(text->value().toLatin1()));
}

Result<void> read(const Json& message, Hello& out) {
    if (auto r = takeText(message, "bundleId", out.bundleId); !r) return r;
    // Configurations are filed under user and bundle identifier, so an empty name would identify
    // no app.
    if (out.bundleId.isEmpty()) return Error::other(QStringLiteral("\"bundleId\" is empty"));
    return {};
}

Result<void> read(const Json& message, ConfigurationRef& out) { return takeText(message, "configId", out.configId); }

Result<void> read(const Json& message, Save& out) {
    if (auto r = take(message, "configuration", out.configuration, [](const Json& o, std::string_view k) { return readObject(o, k); }); !r)
        return r;
    out.configuration.erase("status");  // the broker's to say, never the app's
    // Decoded only as a check; `out` keeps the JSON itself, including fields this reader does not
    // know. A missing protocol passes here and is refused later by validateConfiguration.
    const auto read = readConfiguration(out.configuration);
    if (!read) return read.error();
    return {};
}

Result<void> read(const Json& message, Start& out) {
    if (auto r = takeText(message, "configId", out.configId); !r) return r;
    return take(message, "options", out.options, readObjectOrNull);
}

Result<void> read(const Json& message, ProviderMessage& out) {
    if (auto r = takeText(message, "configId", out.configId); !r) return r;
    // No data is delivered as an empty array, so the receiver cannot tell it from an empty
    // message.
    const auto data = readOptionalBytes(message, "data");
    if (!data) return data.error();
    out.data = data->value_or(QByteArray());
    return {};
}

Result<void> read(const Json& message, Activate& out) {
    if (auto r = takeText(message, "identifier", out.identifier); !r) return r;
    if (auto r = takeText(message, "shortVersion", out.shortVersion); !r) return r;
    return takeText(message, "bundleVersion", out.bundleVersion);
}

// The request id has no fallback, while `replace` falls back to false, so a replacement has to be
// asked for explicitly.
Result<void> read(const Json& message, ReplacementAction& out) {
    if (auto r = take(message, "requestId", out.requestId, [](const Json& o, std::string_view k) { return readInt(o, k); }); !r)
        return r;
    return take(message, "replace", out.replace, [](const Json& o, std::string_view k) { return readBool(o, k, false); });
}

Result<void> read(const Json& message, ExtensionRef& out) { return takeText(message, "identifier", out.identifier); }

Result<void> read(const Json& message, FailActivation& out) {
    if (auto r = takeText(message, "identifier", out.identifier); !r) return r;
    // The range spans the whole of int: it refuses no particular code and serves to stop a wider
    // number from being cut down. The fallback is 1.
    if (auto r = take(message, "code", out.code, [](const Json& o, std::string_view k) {
            return readSmallInt(o, k, 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        });
        !r)
        return r;
    return takeText(message, "description", out.description);
}

Result<void> read(const Json& message, AutoApprove& out) {
    return take(message, "enabled", out.enabled, [](const Json& o, std::string_view k) { return readBool(o, k, false); });
}

// Lets a command without arguments decode through the same call as the others; extra fields are
// ignored.
Result<void> read(const Json&, NoArguments&) { return {}; }

Result<Configuration> readConfiguration(const Json& configuration) {
    // Callers pass arbitrary JSON, so the kind is settled before any key is looked up.
    if (!configuration.is_object()) return Error::other(QStringLiteral("the configuration is not an object"));
    Configuration out;
    if (auto r = takeText(configuration, "id", out.id); !r) return r.error();
    if (auto r = take(configuration, "enabled", out.enabled, [](const Json& o, std::string_view k) { return readBool(o, k, false); }); !r)
        return r.error();
    if (auto r = takeText(configuration, "localizedDescription", out.localizedDescription); !r) return r.error();
    // A configuration without a protocol is still readable and leaves the optional empty; whether
    // that is acceptable is for the caller to decide. A protocol that is present but malformed
    // fails the read.
    const auto protocol = readOptionalObject(configuration, "protocol");
    if (!protocol) return protocol.error();
    if (*protocol) {
        auto read = protocolFromJson(**protocol);
        if (!read) return std::move(read).error();
        out.protocol = *std::move(read);
    }
    return out;
}

Result<Reply> readReply(const Json& message) {
    Reply reply;
    if (auto r = take(message, "id", reply.id, [](const Json& o, std::string_view k) { return readInt(o, k); }); !r) return r.error();
    const auto result = readOptionalObject(message, "result");
    if (!result) return result.error();
    // Without a result the default empty object stays, so callers can look up keys without first
    // testing for null.
    if (*result) reply.result = **result;
    auto error = readOptionalError(message, "error");
    if (!error) return std::move(error).error();
    reply.error = *error;
    return reply;
}

// The status falls back to 1 and must lie in 0 to 5, so a 6 is an error instead of an unknown
// status reaching the app.
Result<StatusEvent> readStatusEvent(const Json& message) {
    StatusEvent event;
    if (auto r = takeText(message, "configId", event.configId); !r) return r.error();
    if (auto r = take(message, "status", event.status,
                      [](const Json& o, std::string_view k) { return readSmallInt(o, k, 1, kLowestStatus, kHighestStatus); });
        !r)
        return r.error();
    return event;
}

// One bad entry fails the whole list, unlike the stored configurations, where a bad entry is
// skipped. No list at all gives an empty one.
Result<QList<StatusEvent>> readStatuses(const Json& result) {
    const auto list = readOptionalArray(result, "statuses");
    if (!list) return list.error();
    QList<StatusEvent> statuses;
    for (const auto& item : list->value_or(Json::array())) {
        auto status = readStatusEvent(item);
        if (!status) return std::move(status).error();
        statuses.append(*std::move(status));
    }
    return statuses;
}

// Reads all fields whatever the event is called, and does not check the name. Those that belong to
// another kind of event keep their defaults: empty versions, result 0, no error. The caller picks
// the fields that fit the name.
Result<ActivationEvent> readActivationEvent(const Json& message) {
    ActivationEvent event;
    if (auto r = take(message, "requestId", event.requestId, [](const Json& o, std::string_view k) { return readInt(o, k); }); !r)
        return r.error();
    if (auto r = takeText(message, "event", event.event); !r) return r.error();
    if (auto r = take(message, "existing", event.existing, readVersion); !r) return r.error();
    if (auto r = take(message, "replacement", event.replacement, readVersion); !r) return r.error();
    if (auto r = take(message, "result", event.result, [](const Json& o, std::string_view k) {
            return readSmallInt(o, k, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        });
        !r)
        return r.error();
    auto error = readOptionalError(message, "error");
    if (!error) return std::move(error).error();
    event.error = *error;
    return event;
}

// Both parts may be absent: options then become null and the protocol stays empty, so the provider
// must test for it.
Result<void> read(const Json& message, StartTunnel& out) {
    if (auto r = take(message, "options", out.options, readObjectOrNull); !r) return r;
    const auto protocol = readOptionalObject(message, "protocol");
    if (!protocol) return protocol.error();
    if (*protocol) {
        auto read = protocolFromJson(**protocol);
        if (!read) return std::move(read).error();
        out.protocol = *std::move(read);
    }
    return {};
}

// The reason falls back to 0; other values pass as they are, as long as they fit an int.
Result<void> read(const Json& message, StopTunnel& out) {
    return take(message, "reason", out.reason, [](const Json& o, std::string_view k) {
        return readSmallInt(o, k, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    });
}

Result<void> read(const Json& message, AppMessage& out) {
    const auto data = readOptionalBytes(message, "data");
    if (!data) return data.error();
    out.data = data->value_or(QByteArray());
    return {};
}

Result<void> read(const Json& message, SetTunnelNetworkSettings& out) {
    const auto settings = readObject(message, "settings");
    if (!settings) return settings.error();
    auto read = networkSettingsFromJson(*settings);
    // The settings reader's failure is reported under the key's name, without saying which setting
    // was wrong.
    if (!read) return Error::other(QStringLiteral("\"settings\" are malformed"));
    out.settings = *std::move(read);
    return {};
}

}  // namespace qm::netext::messages
