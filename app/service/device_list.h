#pragma once

#include "common/json.h"
#include "common/result.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace qm {

// One device signed in to the account.
struct Device {
    QString id;
    QString userId;
    QString name;
    QString serial;
    QString system;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;

    static Result<Device> fromJson(const Json& json);
    Json toJson() const;
};

// The answer of the device list: a bare list (no limit) or {"devices", "device_limit", "total"}.
struct DeviceList {
    QList<Device> devices;
    std::optional<int> limit;

    static Result<DeviceList> fromJson(const Json& data);
};

// A positive whole device limit from a number or a text holding an integer; else none.
std::optional<int> readDeviceLimit(const Json& value);

}  // namespace qm
