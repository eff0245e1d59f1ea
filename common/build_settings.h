#pragma once

#include "common/result.h"

#include <QByteArrayView>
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
    // Endpoint discovery: the initial base, the seed host's fixed labels, the built-in seeds
    // (comma-separated), the signposts and the name resolved when connectivity is unknown.
    QString initialApiBase = QStringLiteral("https://api.quillmoor.example/v1");
    QString seedHostFirstLabel = QStringLiteral("api");
    QString seedHostTopLevelDomain = QStringLiteral("quillmoor.example");
    QString builtInSeeds = QStringLiteral("ZWRnZS1hbHBoYQ==,ZWRnZS1iZXRh,ZWRnZS1nYW1tYQ==");
    QString traceBase = QStringLiteral("https://trace.quillmoor.example");
    QString shortLink = QStringLiteral("https://go.quillmoor.example/seeds");
    QString shortenerName = QStringLiteral("shortlink");
    QString rawContentBase = QStringLiteral("https://raw.quillmoor.example");
    QString seedRepoOrg = QStringLiteral("quillmoor");
    QString cdnBase = QStringLiteral("https://cdn.quillmoor.example");
    QString mirrors;  // comma-separated "base name" pairs
    QString wellKnownHost = QStringLiteral("example.com");
    QString roomId;  // sent as "X-Room-Id"; the deployment provides it
    QString storekitCatalogueFile;  // JSON file of the store stand-in's products and outcomes
    QString cardProcessorBase = QStringLiteral("https://cards.quillmoor.example");  // the card processor's token API
    QString serverDomain = QStringLiteral("quillmoor.example");  // the service's servers are "<zone>." under it
    // The maker's site root (no path) and where users are sent for help: placeholders that a
    // deployment replaces; ".example.invalid" marks a local demo that has no website.
    QString websiteUrl = QStringLiteral("https://quillmoor.example.invalid");
    QString supportEmail = QStringLiteral("support@quillmoor.example.invalid");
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
    BuildSettingKey{"initial_api_base", &BuildSettings::initialApiBase},
    BuildSettingKey{"seed_host_first_label", &BuildSettings::seedHostFirstLabel},
    BuildSettingKey{"seed_host_top_level_domain", &BuildSettings::seedHostTopLevelDomain},
    BuildSettingKey{"built_in_seeds", &BuildSettings::builtInSeeds},
    BuildSettingKey{"trace_base", &BuildSettings::traceBase},
    BuildSettingKey{"short_link", &BuildSettings::shortLink},
    BuildSettingKey{"shortener_name", &BuildSettings::shortenerName},
    BuildSettingKey{"raw_content_base", &BuildSettings::rawContentBase},
    BuildSettingKey{"seed_repo_org", &BuildSettings::seedRepoOrg},
    BuildSettingKey{"cdn_base", &BuildSettings::cdnBase},
    BuildSettingKey{"mirrors", &BuildSettings::mirrors},
    BuildSettingKey{"well_known_host", &BuildSettings::wellKnownHost},
    BuildSettingKey{"room_id", &BuildSettings::roomId},
    BuildSettingKey{"storekit_catalogue_file", &BuildSettings::storekitCatalogueFile},
    BuildSettingKey{"card_processor_base", &BuildSettings::cardProcessorBase},
    BuildSettingKey{"server_domain", &BuildSettings::serverDomain},
    BuildSettingKey{"website_url", &BuildSettings::websiteUrl},
    BuildSettingKey{"support_email", &BuildSettings::supportEmail},
};

// The settings a file holds over the defaults: a key of the wrong kind keeps its default
// and is logged; an error when the bytes are not a JSON object.
Result<BuildSettings> readBuildSettings(QByteArrayView json);

// Loaded once, on first use.
const BuildSettings& buildSettings();

// Reads QM_SETTINGS_FILE again (tests that change it).
void reloadBuildSettingsForTest();

}  // namespace qm
