#pragma once

#include "common/result.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace qm {

// A device of the account as the service describes it.
struct UserDevice {
    QString id, name, serial, system, status, address, userId;
    qint64 createdAt = 0;  // ms since the epoch, UTC
    qint64 updatedAt = 0;

    static Result<UserDevice> fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const UserDevice&, const UserDevice&) = default;
};

// The signed-in user. Writing keeps only the known keys; `profile` keeps the answer whole,
// since screens read keys of it that the model does not know (balance, role, referral code).
struct User {
    QString id;
    QString email;
    std::optional<QString> username;
    std::optional<QString> code;
    QString status = QStringLiteral("active");
    std::optional<UserDevice> device;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    nlohmann::ordered_json profile;

    static Result<User> fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const User&, const User&) = default;
};

}  // namespace qm
