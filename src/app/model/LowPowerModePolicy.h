#pragma once
// When a power mode (low or high) is wanted: never, always, on battery only, on the adapter only.
#include <array>

#include "base/EnumText.h"

namespace kelvara::app {

enum class LowPowerModePolicy { alwaysOff, alwaysOn, batteryOnly, adapterOnly };

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::LowPowerModePolicy> {
    using E = kelvara::app::LowPowerModePolicy;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 4> cases{{
        {E::alwaysOff, "alwaysOff"},
        {E::alwaysOn, "alwaysOn"},
        {E::batteryOnly, "batteryOnly"},
        {E::adapterOnly, "adapterOnly"},
    }};
};
