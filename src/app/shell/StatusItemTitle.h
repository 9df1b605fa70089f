#pragma once
// The status item's title: telemetry segments chosen by the preferences,
// put in the user's order and joined by the chosen spacing.
#include <string>
#include <vector>

#include "app/model/BatteryStatus.h"
#include "app/model/MenubarSegment.h"
#include "app/model/SettingsManager.h"

namespace kelvara::app {

class StatusItemTitle {
public:
    StatusItemTitle() = delete;

    // Every enabled segment in its fixed build order, before the user's order.
    static std::vector<MenubarSegment> segments(const BatteryStatus& status, const SettingsManager& settings);
    // The texts of the enabled segments in the user's order.
    static std::vector<std::string> orderedTexts(const BatteryStatus& status, const SettingsManager& settings);
    // Texts joined by spacing spaces (fewer than 2 give one); none gives "".
    static std::string join(const std::vector<std::string>& texts, std::int64_t spacing);
    static std::string make(const BatteryStatus& status, const SettingsManager& settings);
};

}  // namespace kelvara::app
