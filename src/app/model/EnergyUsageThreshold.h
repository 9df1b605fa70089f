#pragma once
// The minimum power an application must draw to enter the energy-use list.
#include <array>

#include "base/EnumText.h"

namespace kelvara::app {

enum class EnergyUsageThreshold { low, medium, high };

// Watts an application must reach at this threshold.
constexpr double minimumWatts(EnergyUsageThreshold threshold) {
    switch (threshold) {
        case EnergyUsageThreshold::low: return 0.2;
        case EnergyUsageThreshold::medium: return 1.0;
        case EnergyUsageThreshold::high: return 3.0;
    }
    return 1.0;
}

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::EnergyUsageThreshold> {
    using E = kelvara::app::EnergyUsageThreshold;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 3> cases{{
        {E::low, "low"},
        {E::medium, "medium"},
        {E::high, "high"},
    }};
};
