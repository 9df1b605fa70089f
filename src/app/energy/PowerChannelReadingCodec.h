#pragma once
// A classified channel as JSON: the keys "id", "name", "category", "watts",
// "state", "included", "selectionNote", "unit", "normalized", "die";
// "watts" only when present, category and state as their raw texts.
#include <optional>

#include <nlohmann/json.hpp>

#include "app/model/PowerChannelReading.h"

namespace kelvara::app {

nlohmann::ordered_json encodePowerChannelReading(const PowerChannelReading& reading);
// None when a required key is missing, of the wrong type, or a raw text
// names no case.
std::optional<PowerChannelReading> decodePowerChannelReading(const nlohmann::json& json);

}  // namespace kelvara::app
