#pragma once
// The choices the Shortcuts actions offer for their `mode` parameter. Each
// mirrors a preference enumeration case for case and raw text for raw text;
// an action turns the chosen case into that preference value.
#include <string_view>

#include "app/model/LowPowerModePolicy.h"
#include "app/model/MagSafeLEDMode.h"
#include "base/EnumText.h"

namespace kelvara::app {

enum class HighPowerModePolicyEntity { alwaysOff, alwaysOn, batteryOnly, adapterOnly };
enum class LowPowerModePolicyEntity { alwaysOff, alwaysOn, batteryOnly, adapterOnly };
enum class MagSafeLEDModeEntity { normal, alwaysOff, alwaysOn };

// What the Shortcuts app shows: the type's name and each case's title.
std::string_view typeDisplayName(HighPowerModePolicyEntity);
std::string_view typeDisplayName(LowPowerModePolicyEntity);
std::string_view typeDisplayName(MagSafeLEDModeEntity);
std::string_view caseTitle(HighPowerModePolicyEntity value);
std::string_view caseTitle(LowPowerModePolicyEntity value);
std::string_view caseTitle(MagSafeLEDModeEntity value);

// The preference value with the same raw text.
LowPowerModePolicy preferenceValue(HighPowerModePolicyEntity value);
LowPowerModePolicy preferenceValue(LowPowerModePolicyEntity value);
MagSafeLEDMode preferenceValue(MagSafeLEDModeEntity value);

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::HighPowerModePolicyEntity>
    : kelvara::app::PowerModePolicyTexts<kelvara::app::HighPowerModePolicyEntity> {};

template <>
struct kelvara::EnumTexts<kelvara::app::LowPowerModePolicyEntity>
    : kelvara::app::PowerModePolicyTexts<kelvara::app::LowPowerModePolicyEntity> {};

template <>
struct kelvara::EnumTexts<kelvara::app::MagSafeLEDModeEntity>
    : kelvara::app::MagSafeLEDModeTexts<kelvara::app::MagSafeLEDModeEntity> {};
