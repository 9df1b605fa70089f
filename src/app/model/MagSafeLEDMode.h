#pragma once
// What the MagSafe connector's light shows.
#include <array>

#include "base/EnumText.h"

namespace kelvara::app {

enum class MagSafeLEDMode { normal, alwaysOff, alwaysOn };

// The raw texts of the light's three cases, for every enumeration that lists
// them in the same order.
template <class E>
struct MagSafeLEDModeTexts {
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 3> cases{{
        {E::normal, "normal"},
        {E::alwaysOff, "alwaysOff"},
        {E::alwaysOn, "alwaysOn"},
    }};
};

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::MagSafeLEDMode>
    : kelvara::app::MagSafeLEDModeTexts<kelvara::app::MagSafeLEDMode> {};
