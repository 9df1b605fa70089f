/*
 * Maps a preset onto panel switches: powerUser turns all five on, healthFocused only health, and
 * minimalist none. The power-mode switch and the other graph switches stay untouched.
 */
#include "app/model/PopoverStylePreset.h"

#include "app/model/SettingsManager.h"

namespace kelvara::app {

void apply(PopoverStylePreset preset, SettingsManager& settings) {
    const bool all = preset == PopoverStylePreset::powerUser;
    const bool health = preset != PopoverStylePreset::minimalist;
    settings.showSpecsInPopover = all;
    settings.showHighUsageInPopover = all;
    settings.showHealthInPopover = health;
    settings.showPortsInPopover = all;
    settings.showLevelGraphInPopover = all;
    settings.popoverStylePreset = std::string(rawText(preset));
}

}  // namespace kelvara::app
