#pragma once
// When a power mode (low or high) is wanted: never, always, on battery only, on the adapter only.
#include <array>

#include "base/EnumText.h"

namespace kelvara::app {

enum class LowPowerModePolicy { alwaysOff, alwaysOn, batteryOnly, adapterOnly };

// The raw texts of the policy's four cases, for every enumeration that lists
// them in the same order.
template <class E>
struct PowerModePolicyTexts {
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 4> cases{{
        {E::alwaysOff, "alwaysOff"},
        {E::alwaysOn, "alwaysOn"},
        {E::batteryOnly, "batteryOnly"},
        {E::adapterOnly, "adapterOnly"},
    }};
};

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::LowPowerModePolicy>
    : kelvara::app::PowerModePolicyTexts<kelvara::app::LowPowerModePolicy> {};
