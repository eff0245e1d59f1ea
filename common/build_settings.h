#pragma once

#include <QString>

#include <array>

namespace qm {

// Values fixed per build or deployment. Defaults live here; tests and local runs override
// them from the JSON file named by the environment variable QM_SETTINGS_FILE, whose keys
// are listed in kBuildSettingKeys. No secret value belongs in this file.
struct BuildSettings {
    QString fixedApiBase;        // API base used instead of discovery when set
    QString extraCaFile;         // PEM file of a CA trusted besides the system store
    QString fakeServiceAddress;  // host:port of the local fake service
};

struct BuildSettingKey {
    const char* key;
    QString BuildSettings::*member;
};

// A new setting is a member above and one row here.
inline constexpr std::array kBuildSettingKeys{
    BuildSettingKey{"fixed_api_base", &BuildSettings::fixedApiBase},
    BuildSettingKey{"extra_ca_file", &BuildSettings::extraCaFile},
    BuildSettingKey{"fake_service_address", &BuildSettings::fakeServiceAddress},
};

// Loaded once, on first use.
const BuildSettings& buildSettings();

// Reads QM_SETTINGS_FILE again (tests that change it).
void reloadBuildSettingsForTest();

}  // namespace qm
