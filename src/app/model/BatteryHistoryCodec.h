#pragma once
// The history file's text: one compact UTF-8 JSON object whose members
// "level", "temperature", "watts", "capacity" and "cycles" are lists of
// samples ("at" in seconds since 2001-01-01 UTC, and "percentage" or
// "value"). Reading accepts any member order and white space, a missing or
// null list, and the older form: a bare array of level samples.
//
// Written by hand rather than through a JSON library: the file is read on
// the main thread before the first refresh, and a full one (5 × 1800
// samples) must not hold up start-up.
#include <optional>
#include <string>
#include <string_view>

#include "app/model/BatteryHistory.h"

namespace kelvara::app {

struct BatteryHistoryCodec {
    // All five members, oldest sample first, no added white space.
    static std::string encode(const BatteryHistories& histories);
    // None for anything that is not one of the two forms, including a
    // member of the wrong type or a time no clock can hold.
    static std::optional<BatteryHistories> decode(std::string_view text);
};

}  // namespace kelvara::app
