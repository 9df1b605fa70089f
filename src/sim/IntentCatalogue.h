#pragma once
// Reading the catalogue of Shortcuts actions an application registers with
// the simulated Mac, as the Shortcuts host and kelvara-sim both do.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace kelvara::sim {

class IntentCatalogue {
public:
    // The catalogue's action of that type, or null.
    static const nlohmann::json* actionOf(const nlohmann::json& catalogue, const std::string& type);
    // Decimal digits with an optional leading minus, at most maxLength
    // characters in all.
    static bool isWholeNumber(const std::string& text, std::size_t maxLength);
};

}  // namespace kelvara::sim
