#pragma once
// One-click sets of panel widget switches.
#include <array>

#include "base/EnumText.h"

namespace kelvara::app {

class SettingsManager;

enum class PopoverStylePreset { minimalist, powerUser, healthFocused };

// Assigns the preset's five widget switches and records it in
// popoverStylePreset, each through the normal assignment.
void apply(PopoverStylePreset preset, SettingsManager& settings);

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::PopoverStylePreset> {
    using E = kelvara::app::PopoverStylePreset;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 3> cases{{
        {E::minimalist, "minimalist"},
        {E::powerUser, "powerUser"},
        {E::healthFocused, "healthFocused"},
    }};
};
