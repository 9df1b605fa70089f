#pragma once
// The two small switch cards under the charge limit: limits below 80 %
// (a badge instead of the switch where the system holds the limit) and
// automatic discharge. Each switch shows what the engine publishes.
#include <string>

#include "app/settings/Tone.h"

namespace kelvara::app {

class ChargeService;

struct ChargeLimitBelow80CardState {
    bool showsBadge = false;  // no switch at all then
    bool switchOn = false;
    std::string note;
};

struct ChargeSwitchCardsModel {
    static constexpr const char* kBelow80Symbol = "percent";
    static constexpr Tone kBelow80Tone{Tint::purple};
    static constexpr const char* kBelow80Title = "低于 80% 充电限制";
    static constexpr const char* kBadge = "当前系统仅支持 80%+";
    static constexpr const char* kNativeNote =
        "macOS 26.4+ 的系统充电上限仅支持 80%-100%，低于 80% 的限制无法生效（与 Stavio 1.39 行为一致）。";
    static constexpr const char* kCautionNote =
        "为大多数用户的最佳体验考虑，低于 80% 的充电限制需要在此手动开启。长期让电池停在低电量会提高容量统计失准的概率（电量跳变、低电量突然关机），请谨慎使用。";

    static constexpr const char* kAutoDischargeSymbol = "bolt.slash.fill";
    static constexpr Tone kAutoDischargeTone{Tint::orange};
    static constexpr const char* kAutoDischargeTitle = "自动放电";
    static constexpr const char* kAutoDischargeNote =
        "超过充电上限时，主动放电至限制值；到达后自动停止放电并转入直通供电（电源直接给电脑供电，电池不充不放）。关闭则保持电量不充不放。";

    static ChargeLimitBelow80CardState below80(bool nativeChargeLimitSupported, bool allowChargeLimitsBelow80);
    static ChargeLimitBelow80CardState below80(const ChargeService& chargeService);
};

}  // namespace kelvara::app
