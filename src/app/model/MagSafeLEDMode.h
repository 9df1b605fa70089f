#pragma once
// What the MagSafe connector's light shows.
#include <array>

#include "base/EnumText.h"

namespace kelvara::app {

enum class MagSafeLEDMode { normal, alwaysOff, alwaysOn };

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::MagSafeLEDMode> {
    using E = kelvara::app::MagSafeLEDMode;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 3> cases{{
        {E::normal, "normal"},
        {E::alwaysOff, "alwaysOff"},
        {E::alwaysOn, "alwaysOn"},
    }};
};
