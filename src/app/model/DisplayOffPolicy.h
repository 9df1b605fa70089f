#pragma once
// Whether the display sleeps as macOS decides or is kept on.
#include <array>

#include "base/EnumText.h"

namespace kelvara::app {

enum class DisplayOffPolicy { mirrorMacOS, keepOn };

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::DisplayOffPolicy> {
    using E = kelvara::app::DisplayOffPolicy;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 2> cases{{
        {E::mirrorMacOS, "mirrorMacOS"},
        {E::keepOn, "keepOn"},
    }};
};
