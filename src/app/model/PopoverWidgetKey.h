#pragma once
// The panel's widgets. The stored widget order holds their raw texts; each
// widget is shown or hidden by one Bool preference, its switch.
#include <array>
#include <string>
#include <vector>

#include "base/EnumText.h"

namespace kelvara::app {

class SettingsManager;

enum class PopoverWidgetKey { highUsage, specs, powerMode, health, ports, levelGraph, tempGraph, wattsGraph, capacityGraph };

// The raw texts of every widget key, in declaration order.
const std::vector<std::string>& allKeys();

// The widget's switch preference.
bool isEnabled(PopoverWidgetKey key, const SettingsManager& settings);
// Assigns the switch (published and persisted); the order is not touched.
void setEnabled(PopoverWidgetKey key, bool enabled, SettingsManager& settings);

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::PopoverWidgetKey> {
    using E = kelvara::app::PopoverWidgetKey;
    static constexpr bool identifiable = false;
    static constexpr std::array<EnumCase<E>, 9> cases{{
        {E::highUsage, "highUsage"},
        {E::specs, "specs"},
        {E::powerMode, "powerMode"},
        {E::health, "health"},
        {E::ports, "ports"},
        {E::levelGraph, "levelGraph"},
        {E::tempGraph, "tempGraph"},
        {E::wattsGraph, "wattsGraph"},
        {E::capacityGraph, "capacityGraph"},
    }};
};
