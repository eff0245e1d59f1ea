/*
 * Reads the account and its device from the service's JSON and writes them back. Small helpers
 * fetch one key each and return a value or an error naming the key; both fromJson methods give up
 * on an error, so a caller gets a complete struct or none. Ids are the exception: they take any
 * kind of value as text. User::fromJson passes the nested device to UserDevice::fromJson.
 */
#include "app/service/user.h"

#include "common/iso_time.h"

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

// wrongKind("email", "a text") gives the message: type error: "email" is not a text.
Error wrongKind(const char* key, const char* kind) {
    return Error::other(QStringLiteral("type error: \"%1\" is not %2").arg(QLatin1String(key), QLatin1String(kind)));
}

// Any value in its text form; missing or null gives the empty text.
QString idText(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // A numeric id 42 becomes "42"; a string is taken directly above because dump() would put
    // quotes around it.
    return QString::fromStdString(it->dump());
}

// Missing and null both succeed with no value, while an empty string is kept as a value; other
// kinds are errors.
Result<std::optional<QString>> optionalText(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return std::optional<QString>();
    if (!it->is_string()) return wrongKind(key, "a text");
    return std::optional<QString>(QString::fromStdString(it->get<std::string>()));
}

// The fall-back covers a missing or null key only: a status of "" stays empty and does not become
// "active".
Result<QString> text(const Json& json, const char* key, const QString& fallback = {}) {
    auto value = optionalText(json, key);
    if (!value) return value.error();
    return value->value_or(fallback);
}

Result<qint64> time(const Json& json, const char* key) {
    auto value = optionalText(json, key);
    if (!value) return value.error();
    // A missing key reaches the parser as empty text, so the parser decides whether that is an
    // error.
    auto parsed = parseIsoTime(value->value_or(QString()));
    if (!parsed) return Error::format(QStringLiteral("\"%1\": %2").arg(QLatin1String(key), parsed.error().message));
    return *parsed;
}

std::string isoText(qint64 ms) { return formatIsoUtc(ms).toStdString(); }

}  // namespace

Result<UserDevice> UserDevice::fromJson(const Json& json) {
    if (!json.is_object()) return wrongKind("device", "an object");
    UserDevice device;
    device.id = idText(json, "id");
    // Pairs each key with the member it fills. The braced list needs one element type, so only
    // plain QString members fit in it.
    for (const auto& [key, field] : {std::pair{"name", &UserDevice::name}, std::pair{"serial", &UserDevice::serial},
                                     std::pair{"system", &UserDevice::system}, std::pair{"status", &UserDevice::status},
                                     std::pair{"address", &UserDevice::address}, std::pair{"user_id", &UserDevice::userId}}) {
        auto value = text(json, key);
        if (!value) return value.error();
        device.*field = *value;
    }
    auto created = time(json, "created_at");
    if (!created) return created.error();
    auto updated = time(json, "updated_at");
    if (!updated) return updated.error();
    device.createdAt = *created;
    device.updatedAt = *updated;
    return device;
}

Json UserDevice::toJson() const {
    return Json{{"id", id.toStdString()},         {"name", name.toStdString()},          {"serial", serial.toStdString()},
                {"system", system.toStdString()}, {"status", status.toStdString()},      {"address", address.toStdString()},
                {"user_id", userId.toStdString()}, {"created_at", isoText(createdAt)}, {"updated_at", isoText(updatedAt)}};
}

Result<User> User::fromJson(const Json& json) {
    if (!json.is_object()) return wrongKind("user", "an object");
    User user;
    user.profile = json;
    user.id = idText(json, "id");
    auto email = text(json, "email");
    auto username = optionalText(json, "username");
    auto code = optionalText(json, "code");
    auto status = text(json, "status", QStringLiteral("active"));
    auto created = time(json, "created_at");
    auto updated = time(json, "updated_at");
    // All six reads are checked before any is dereferenced. The first error in this order is
    // returned: with both email and status wrong, the email is reported.
    for (const Error* error : {email ? nullptr : &email.error(), username ? nullptr : &username.error(), code ? nullptr : &code.error(),
                               status ? nullptr : &status.error(), created ? nullptr : &created.error(),
                               updated ? nullptr : &updated.error()}) {
        if (error) return *error;
    }
    user.email = *email;
    user.username = *username;
    user.code = *code;
    user.status = *status;
    user.createdAt = *created;
    user.updatedAt = *updated;
    // Missing or null leaves the user without a device, but a malformed device fails the whole
    // user.
    if (const auto it = json.find("device"); it != json.end() && !it->is_null()) {
        auto device = UserDevice::fromJson(*it);
        if (!device) return device.error();
        user.device = *device;
    }
    return user;
}

Json User::toJson() const {
    Json json{{"id", id.toStdString()}, {"email", email.toStdString()}};
    // An absent username, code or device leaves its key out instead of writing null.
    if (username) json["username"] = username->toStdString();
    if (code) json["code"] = code->toStdString();
    json["status"] = status.toStdString();
    if (device) json["device"] = device->toJson();
    json["created_at"] = isoText(createdAt);
    json["updated_at"] = isoText(updatedAt);
    return json;
}

}  // namespace qm
