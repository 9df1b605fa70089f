/*
 * Gives the Shortcuts parameter choices their shown names and maps each one to its preference
 * value through raw text. The two power-mode entities share one title table indexed by case
 * position. Their enumerator order must therefore match the table.
 */
#include "app/automation/IntentParameterEnums.h"

namespace kelvara::app {

namespace {

// Both power-mode choices share their titles, case for case.
std::string_view policyTitle(std::size_t index) {
    // Indexed by the enumerator's position, so the order here must stay alwaysOff, alwaysOn,
    // batteryOnly, adapterOnly.
    static constexpr std::array<std::string_view, 4> titles{"始终关闭", "始终开启", "仅使用电池时", "仅使用电源适配器时"};
    return titles[index];
}

// Precondition: every raw text of From must also be a raw text of To, because the lookup's
// optional result is dereferenced without a check.
template <class To, class From>
To sameRawText(From value) {
    return *fromRawText<To>(rawText(value));
}

}  // namespace

std::string_view typeDisplayName(HighPowerModePolicyEntity) { return "高功率模式策略"; }
std::string_view typeDisplayName(LowPowerModePolicyEntity) { return "低电量模式策略"; }
std::string_view typeDisplayName(MagSafeLEDModeEntity) { return "MagSafe LED 模式"; }

std::string_view caseTitle(HighPowerModePolicyEntity value) { return policyTitle(static_cast<std::size_t>(value)); }
std::string_view caseTitle(LowPowerModePolicyEntity value) { return policyTitle(static_cast<std::size_t>(value)); }
std::string_view caseTitle(MagSafeLEDModeEntity value) {
    switch (value) {
        case MagSafeLEDModeEntity::normal: return "正常（跟随充电状态）";
        case MagSafeLEDModeEntity::alwaysOff: return "始终关闭";
        case MagSafeLEDModeEntity::alwaysOn: return "始终开启";
    }
    return {};
}

// The high-power choice also yields a LowPowerModePolicy, through the shared raw texts.
LowPowerModePolicy preferenceValue(HighPowerModePolicyEntity value) { return sameRawText<LowPowerModePolicy>(value); }
LowPowerModePolicy preferenceValue(LowPowerModePolicyEntity value) { return sameRawText<LowPowerModePolicy>(value); }
MagSafeLEDMode preferenceValue(MagSafeLEDModeEntity value) { return sameRawText<MagSafeLEDMode>(value); }

}  // namespace kelvara::app
