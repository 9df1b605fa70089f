#pragma once
// What a scheduled task does, stored by its raw text ("pause", "calibrate"
// and "setLimit" differ from the case names), with the one title and
// symbol every page and notice shows for it.
#include <array>
#include <string_view>

#include "base/EnumText.h"

namespace kelvara::app {

enum class TaskActionType {
    topUp,
    pauseCharging,
    startCalibration,
    setChargeLimit,
    dischargeTo,
    enableLowPower,
    disableLowPower,
};

std::string_view displayName(TaskActionType action);
std::string_view iconName(TaskActionType action);
// Only these two read the task's percentage.
bool takesValue(TaskActionType action);

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::TaskActionType> {
    using E = kelvara::app::TaskActionType;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 7> cases{{
        {E::topUp, "topUp"},
        {E::pauseCharging, "pause"},
        {E::startCalibration, "calibrate"},
        {E::setChargeLimit, "setLimit"},
        {E::dischargeTo, "dischargeTo"},
        {E::enableLowPower, "enableLowPower"},
        {E::disableLowPower, "disableLowPower"},
    }};
};
