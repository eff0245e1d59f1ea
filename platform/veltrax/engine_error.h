#pragma once

#include <string>

namespace veltrax {

// A failure as the engine reports it: the text its C interface answers.
struct EngineError {
    std::string message;

    bool operator==(const EngineError&) const = default;
};

}  // namespace veltrax
