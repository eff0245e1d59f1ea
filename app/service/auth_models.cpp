/*
 * Builds the JSON bodies for the account endpoints and reads the token answer. The builders share
 * two helpers: one always writes the three descriptor values, the other leaves out a key whose
 * value is absent.
 */
#include "app/service/auth_models.h"

#include "app/service/device_descriptor.h"
#include "app/service/model_json.h"

namespace qm {
namespace {

using model::str;

void putDescriptor(Json& body, const std::optional<Json>& descriptor) {
    for (const char* key : {"name", "serial", "system"}) {
        body[key] = descriptor ? str(model::anyText(*descriptor, key)) : std::string();
    }
}

// Only an absent value is left out; an empty string that was given is still written.
void putIfGiven(Json& body, const char* key, const std::optional<QString>& value) {
    if (value) body[key] = str(*value);
}

}  // namespace

// A token that cannot be read fails the whole answer. The id is read outside the collected
// reading, so it adds no error to it.
Result<AuthToken> AuthToken::fromJson(const Json& json) {
    model::Reading reading;
    AuthToken token{model::anyText(json, "id"), reading.take(readText(json, "token"))};
    if (!reading.ok()) return reading.error();
    return token;
}

Json AuthToken::toJson() const { return Json{{"id", str(id)}, {"token", str(token)}}; }

Json loginRequest(const QString& account, const QString& password, const std::optional<Json>& descriptor) {
    const QString trimmed = account.trimmed();
    Json body = Json::object();
    // The trimmed text is what gets sent: " ann " becomes the username "ann". The password keeps
    // its blanks.
    body[isEmailLike(trimmed) ? "email" : "username"] = str(trimmed);
    body["password"] = str(password);
    putDescriptor(body, descriptor);
    return body;
}

Json RegisterRequest::toJson() const {
    Json body = Json::object();
    // A username takes precedence: when both are given, the e-mail is dropped.
    if (!username) putIfGiven(body, "email", email);
    putIfGiven(body, "username", username);
    putIfGiven(body, "password", password);
    putDescriptor(body, descriptor);
    putIfGiven(body, "code", code);
    putIfGiven(body, "referrer", referrer);
    return body;
}

// The presence of "code" matters beyond the body, since AuthApi::reset marks a request that has
// the key as not repeatable.
Json passwordResetRequest(const QString& email, const QString& password, const std::optional<Json>& descriptor,
                          const std::optional<QString>& code) {
    Json body{{"email", str(email)}, {"password", str(password)}};
    putDescriptor(body, descriptor);
    putIfGiven(body, "code", code);
    return body;
}

// Unlike a registration, this sends both the e-mail and the username when both are given.
Json accountDeletionRequest(const std::optional<QString>& email, const std::optional<QString>& username, const QString& password,
                            const std::optional<Json>& descriptor, const std::optional<QString>& code) {
    Json body = Json::object();
    putIfGiven(body, "email", email);
    putIfGiven(body, "username", username);
    body["password"] = str(password);
    putDescriptor(body, descriptor);
    putIfGiven(body, "code", code);
    return body;
}

}  // namespace qm
