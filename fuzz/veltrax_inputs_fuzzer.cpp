// The engine stand-in's outside input: any bytes, read as its configuration and as its script
// file, end in typed values or an error text, and the tunnel options of a configuration it
// accepts are JSON the extension reads back.
#include "common/json.h"
#include "platform/veltrax/engine_configuration.h"
#include "platform/veltrax/script_file.h"
#include "platform/veltrax/tunnel_options.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto configuration = veltrax::decodeConfiguration(text);
    if (const auto* decoded = std::get_if<veltrax::EngineConfiguration>(&configuration); decoded && decoded->tun) {
        const auto options = qm::parseJson(qm::encodeJson(veltrax::tunnelOptionsOf(*decoded->tun, true)));
        if (!options || qm::readInt(*options, "mtu") != decoded->tun->mtu) std::abort();
    } else if (const auto* error = std::get_if<veltrax::EngineError>(&configuration); error && error->message.empty()) {
        std::abort();
    }

    const auto script = veltrax::decodeScriptFile(text);
    if (const auto* error = std::get_if<veltrax::EngineError>(&script); error && error->message.empty()) std::abort();
    return 0;
}
