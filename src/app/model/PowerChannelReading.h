/*
 * Carries one channel's identity, category, optional wattage and counter state. A default reading
 * is unknown, invalid and not included, with a default selection note. Equality compares every
 * field.
 */
#pragma once
// One classified energy channel, as the battery status carries it.
#include <optional>
#include <string>

#include "app/model/PowerChannelCategory.h"
#include "app/model/PowerChannelState.h"

namespace kelvara::app {

struct PowerChannelReading {
    std::string id;
    std::string name;
    PowerChannelCategory category = PowerChannelCategory::unknown;
    std::optional<double> watts;
    PowerChannelState state = PowerChannelState::invalid;
    bool included = false;
    std::string selectionNote = "仅分类，测量范围尚未确认";
    std::string unit;
    std::string normalized;
    std::string die;

    bool operator==(const PowerChannelReading&) const = default;
};

}  // namespace kelvara::app
