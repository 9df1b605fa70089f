#pragma once
// How a scheduled task repeats, stored by its raw text (the case name).
#include <array>
#include <string_view>

#include "base/EnumText.h"

namespace kelvara::app {

enum class TaskRepeatType { none, daily, weekdays, weekend, weekly, biweekly, monthly, yearly };

std::string_view displayName(TaskRepeatType repeat);

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::TaskRepeatType> {
    using E = kelvara::app::TaskRepeatType;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 8> cases{{
        {E::none, "none"},
        {E::daily, "daily"},
        {E::weekdays, "weekdays"},
        {E::weekend, "weekend"},
        {E::weekly, "weekly"},
        {E::biweekly, "biweekly"},
        {E::monthly, "monthly"},
        {E::yearly, "yearly"},
    }};
};
