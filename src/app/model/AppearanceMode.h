/*
 * Names the three appearance modes and, through the EnumTexts specialization below, the raw text
 * each one is written and read as.
 */
#pragma once
// The look of the windows and panels.
#include <array>

#include "base/EnumText.h"

namespace kelvara::app {

enum class AppearanceMode { system, light, dark };

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::AppearanceMode> {
    using E = kelvara::app::AppearanceMode;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 3> cases{{
        {E::system, "system"},
        {E::light, "light"},
        {E::dark, "dark"},
    }};
};
