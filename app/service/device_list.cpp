/*
 * Reads the device list in either of its two shapes and converts single devices to and from JSON.
 * The list reader first finds the array of devices, then passes its elements to Device::fromJson,
 * and the first bad element fails the whole list. The device limit is lenient by contrast: an
 * unusable one becomes none and the list is still returned.
 */
#include "app/service/device_list.h"

#include "app/service/model_json.h"

namespace qm {

using model::str;

Result<Device> Device::fromJson(const Json& json) {
    model::Reading r;
    Device device;
    device.id = model::anyText(json, "id");
    device.userId = model::anyText(json, "user_id");
    device.name = r.take(readText(json, "name"));
    device.serial = r.take(readText(json, "serial"));
    device.system = r.take(readText(json, "system"));
    device.createdAt = r.take(model::readDate(json, "created_at"));
    device.updatedAt = r.take(model::readDate(json, "updated_at"));
    if (!r.ok()) return r.error();
    return device;
}

Json Device::toJson() const {
    return Json{{"id", str(id)},         {"user_id", str(userId)},
                {"name", str(name)},     {"serial", str(serial)},
                {"system", str(system)}, {"created_at", model::isoText(createdAt)},
                {"updated_at", model::isoText(updatedAt)}};
}

std::optional<int> readDeviceLimit(const Json& value) {
    std::optional<std::int64_t> limit;
    if (value.is_number_integer()) {
        // Capping while the value is still unsigned keeps a huge number from turning negative in
        // the cast: 5000000000 becomes 2147483647. The same number sent as text is not capped and
        // gives none.
        limit = value.is_number_unsigned() ? std::int64_t(std::min<std::uint64_t>(value.get<std::uint64_t>(), INT32_MAX))
                                           : value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        const double real = value.get<double>();
        // The range is tested before the cast, because converting an out-of-range double to an
        // integer is undefined; NaN fails the test too. A fraction is cut off, so 3.7 gives 3.
        if (real >= 1 && real < INT32_MAX) limit = static_cast<std::int64_t>(real);
    } else if (value.is_string()) {
        bool ok = false;
        const qlonglong parsed = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) limit = parsed;
    }
    if (!limit || *limit < 1 || *limit > INT32_MAX) return std::nullopt;
    return static_cast<int>(*limit);
}

Result<DeviceList> DeviceList::fromJson(const Json& data) {
    DeviceList list;
    const Json* devices = &data;
    if (data.is_object()) {
        // "total" is only checked for its type; its value is not kept.
        if (auto total = readOptionalInt(data, "total"); !total) return total.error();
        if (const auto limit = data.find("device_limit"); limit != data.end()) list.limit = readDeviceLimit(*limit);
        const auto found = data.find("devices");
        // An object without devices still returns the limit read above.
        if (found == data.end() || found->is_null()) return list;
        if (!found->is_array()) return Error::other(QStringLiteral("\"devices\" should be a list"));
        devices = &*found;
    } else if (!data.is_array()) {
        // Any other value, null included, reads as an empty list without a limit.
        return list;
    }
    for (const auto& element : *devices) {
        if (!element.is_object()) return Error::other(QStringLiteral("a device should be an object"));
        auto device = Device::fromJson(element);
        if (!device) return device.error();
        list.devices.push_back(*device);
    }
    return list;
}

}  // namespace qm
