#pragma once
// The feedback category chosen in the support card. Its raw text is also
// the segment label and the word in the title and body.
#include <array>

#include "base/EnumText.h"

namespace kelvara::app {

enum class SupportCategory { general, bug, feature };

// The line under the category picker.
const char* descriptionLine(SupportCategory category);
// The case's name ("general", "bug", "feature"), for typed commands.
const char* categoryWord(SupportCategory category);

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::SupportCategory> {
    using E = kelvara::app::SupportCategory;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 3> cases{{
        {E::general, "一般性问题"},
        {E::bug, "错误报告"},
        {E::feature, "功能建议"},
    }};
};
