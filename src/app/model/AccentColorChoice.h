#pragma once
// The accent colour of the panel and the dashboard.
#include <array>

#include "base/EnumText.h"

namespace kelvara::app {

enum class AccentColorChoice { system, black, blue };

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::AccentColorChoice> {
    using E = kelvara::app::AccentColorChoice;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 3> cases{{
        {E::system, "system"},
        {E::black, "black"},
        {E::blue, "blue"},
    }};
};
