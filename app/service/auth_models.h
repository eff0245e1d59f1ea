#pragma once

#include "common/json.h"
#include "common/result.h"

#include <QString>

#include <optional>

// Bodies and answers of the account endpoints under "/auth".
namespace qm {

// The answer of sign-in and registration.
struct AuthToken {
    QString id;
    QString token;

    static Result<AuthToken> fromJson(const Json& json);
    Json toJson() const;
};

// "email" or "username" by the presence of "@" in the trimmed account text, the password
// and the descriptor's three values.
Json loginRequest(const QString& account, const QString& password, const std::optional<Json>& descriptor);

struct RegisterRequest {
    std::optional<QString> email;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<Json> descriptor;
    std::optional<QString> code;
    std::optional<QString> referrer;

    // Absent values are left out; the descriptor's values are always written.
    Json toJson() const;
};

Json passwordResetRequest(const QString& email, const QString& password, const std::optional<Json>& descriptor,
                          const std::optional<QString>& code);

Json accountDeletionRequest(const std::optional<QString>& email, const std::optional<QString>& username, const QString& password,
                            const std::optional<Json>& descriptor, const std::optional<QString>& code);

}  // namespace qm

namespace qm {

// What a registration asks for: a username account, or an e-mail account in two steps
// (without a code the service e-mails one).
struct Registration {
    std::optional<QString> email;
    QString password;
    std::optional<QString> code;
    std::optional<QString> referrer;
    std::optional<QString> username;
};

}  // namespace qm
