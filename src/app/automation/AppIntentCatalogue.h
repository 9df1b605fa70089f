#pragma once
// The actions and ready-made shortcuts in the form the platform's intents
// host registers: what the Shortcuts app lists and offers.
#include <nlohmann/json.hpp>

namespace kelvara::app {

nlohmann::json appIntentCatalogue();

}  // namespace kelvara::app
