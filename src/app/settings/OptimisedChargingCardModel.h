#pragma once
// The optimised-charging card: a switch that shows the stored choice and
// asks the engine to switch the system feature, the operation's message and
// the system's current state.
#include <optional>
#include <string>

#include "app/settings/Tone.h"

namespace kelvara::app {

class ChargeService;
class SettingsManager;

struct OptimisedChargingCardState {
    bool switchOn = false;
    bool switchEnabled = true;
    std::optional<std::string> message;     // verbatim, orange
    std::optional<std::string> statusLine;  // "系统当前状态：已开启"
};

struct OptimisedChargingCardModel {
    static constexpr const char* kSymbol = "battery.max";
    static constexpr Tone kSymbolTone{Tint::green};
    static constexpr const char* kTitle = "优化电池充电";
    static constexpr const char* kDescription = "系统按使用习惯延缓充满；禁用后由 Kelvara 完全接管充电行为";
    static constexpr const char* kSwitchLabel = "禁用优化电池充电";

    static OptimisedChargingCardState make(const ChargeService& chargeService, const SettingsManager& settings);

    // The user flipped the switch to disabled. The choice is stored once the
    // system accepted it, whether or not the page is still there: the reply
    // holds the preferences store, which lives as long as the application.
    static void switchFlipped(ChargeService& chargeService, SettingsManager& settings, bool disabled);
    static void appeared(ChargeService& chargeService);
};

}  // namespace kelvara::app
