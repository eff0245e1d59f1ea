#include "common/build_settings.h"

#include "common/json.h"
#include "common/log.h"

#include <QFile>

namespace qm {

namespace {

const Logger kLog(QStringLiteral("[BuildSettings] "));

// A file that is missing or unreadable keeps every default; a key of the wrong kind keeps
// its own default. Either is logged, since a run against the wrong service is hard to spot.
BuildSettings load() {
    BuildSettings settings;
    const QString path = qEnvironmentVariable("QM_SETTINGS_FILE");
    if (path.isEmpty()) return settings;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        kLog.warning(QStringLiteral("cannot read %1; using the defaults").arg(path));
        return settings;
    }
    auto read = readBuildSettings(file.readAll());
    if (!read) {
        kLog.warning(QStringLiteral("%1 is not a JSON object; using the defaults").arg(path));
        return settings;
    }
    return *std::move(read);
}

BuildSettings& storage() {
    static BuildSettings settings = load();
    return settings;
}

}  // namespace

Result<BuildSettings> readBuildSettings(QByteArrayView json) {
    const auto document = parseJson(json);
    if (!document) return document.error();
    if (!document->is_object()) return Error::format(QStringLiteral("the settings are not a JSON object"));
    BuildSettings settings;
    for (const auto& [key, member] : kBuildSettingKeys) {
        auto value = readText(*document, key, settings.*member);
        if (!value) {
            kLog.warning(value.error().message);
            continue;
        }
        settings.*member = *std::move(value);
    }
    return settings;
}

const BuildSettings& buildSettings() { return storage(); }

void reloadBuildSettingsForTest() { storage() = load(); }

}  // namespace qm
