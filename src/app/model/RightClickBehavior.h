#pragma once
// What a secondary click on the status item does.
#include <array>

#include "base/EnumText.h"

namespace kelvara::app {

enum class RightClickBehavior { openMenu, quickToggle, showApp };

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::RightClickBehavior> {
    using E = kelvara::app::RightClickBehavior;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 3> cases{{
        {E::openMenu, "openMenu"},
        {E::quickToggle, "quickToggle"},
        {E::showApp, "showApp"},
    }};
};
