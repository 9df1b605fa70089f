#pragma once
// The language of the user interface; raw texts are language codes.
#include <array>

#include "base/EnumText.h"

namespace kelvara::app {

enum class AppLanguage { system, english, chinese };

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::AppLanguage> {
    using E = kelvara::app::AppLanguage;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 3> cases{{
        {E::system, "system"},
        {E::english, "en"},
        {E::chinese, "zh-Hans"},
    }};
};
