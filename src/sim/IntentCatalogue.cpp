/*
 * Looks up actions in a JSON catalogue of intents by their "type" field, and checks whether text
 * is a bounded decimal whole number.
 */
#include "sim/IntentCatalogue.h"

namespace kelvara::sim {

using nlohmann::json;

const json* IntentCatalogue::actionOf(const json& catalogue, const std::string& type) {
    auto actions = catalogue.find("actions");
    if (actions == catalogue.end() || !actions->is_array()) return nullptr;
    for (const auto& action : *actions) {
        if (action.is_object() && action.value("type", std::string()) == type) return &action;
    }
    return nullptr;
}

bool IntentCatalogue::isWholeNumber(const std::string& text, std::size_t maxLength) {
    // A leading minus is skipped before the digit scan but still counts toward maxLength, so "-"
    // alone and "" fail, and "-12" passes with maxLength 3.
    std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() <= start || text.size() > maxLength) return false;
    return text.find_first_not_of("0123456789", start) == std::string::npos;
}

}  // namespace kelvara::sim
