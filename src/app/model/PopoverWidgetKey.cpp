/*
 * Maps each panel widget key to its Bool preference and lists the keys' raw texts. One template
 * returns a reference to the preference member, so reads through const settings and writes through
 * mutable settings share one mapping.
 */
#include "app/model/PopoverWidgetKey.h"

#include "app/model/SettingsManager.h"

namespace kelvara::app {

namespace {

template <class Settings>
auto& switchFor(PopoverWidgetKey key, Settings& s) {
    switch (key) {
        case PopoverWidgetKey::highUsage: return s.showHighUsageInPopover;
        case PopoverWidgetKey::specs: return s.showSpecsInPopover;
        case PopoverWidgetKey::powerMode: return s.popoverShowPowerMode;
        case PopoverWidgetKey::health: return s.showHealthInPopover;
        case PopoverWidgetKey::ports: return s.showPortsInPopover;
        case PopoverWidgetKey::levelGraph: return s.showLevelGraphInPopover;
        case PopoverWidgetKey::tempGraph: return s.popoverShowTempGraph;
        case PopoverWidgetKey::wattsGraph: return s.popoverShowWattsGraph;
        case PopoverWidgetKey::capacityGraph: return s.popoverShowCapacityGraph;
    }
    // A value outside the enumeration gets the highUsage switch.
    return s.showHighUsageInPopover;
}

}  // namespace

const std::vector<std::string>& allKeys() {
    // Built once on the first call; every call returns the same vector.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (auto key : allCases<PopoverWidgetKey>()) out.emplace_back(rawText(key));
        return out;
    }();
    return keys;
}

bool isEnabled(PopoverWidgetKey key, const SettingsManager& settings) { return switchFor(key, settings).get(); }

void setEnabled(PopoverWidgetKey key, bool enabled, SettingsManager& settings) { switchFor(key, settings) = enabled; }

}  // namespace kelvara::app
