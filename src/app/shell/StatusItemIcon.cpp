/*
 * Derives the battery picture's flags and cache key from the status, the charge mode and two
 * preferences. Drawn pictures are kept in a small cache ordered by insertion.
 */
#include "app/shell/StatusItemIcon.h"

#include <algorithm>
#include <cmath>

#include "base/Format.h"

namespace kelvara::app {

namespace {
const char* word(bool b) { return b ? "true" : "false"; }
}  // namespace

StatusItemIconState StatusItemIconState::make(const BatteryStatus& s, ChargeMode mode, bool lowPowerColorEnabled,
                                              bool showPercentageInIcon) {
    StatusItemIconState state;
    state.percentage = s.percentage;
    // Charging is either reported, or inferred from live telemetry showing a charge power above
    // 0.5.
    const bool charging = s.isCharging || (s.hasLivePowerTelemetry && s.batteryChargePower > 0.5);
    const bool lowPower = s.percentage <= 20 && lowPowerColorEnabled;
    // Plugged-idle means not charging, yet plugged in, or in limited mode with an adapter input
    // above 5.
    const bool pluggedIdle =
        !charging && (s.isPluggedIn || (mode == ChargeMode::limited && s.adapterInputVoltage > 5));
    state.flags.isCharging = charging;
    state.flags.isPluggedIdle = pluggedIdle;
    // The low-power color needs 20 percent or less and the preference on, and never shows while
    // charging.
    state.flags.isLowPower = lowPower && !charging;
    state.flags.isDischarging = mode == ChargeMode::discharging;
    state.flags.showsPercentage = showPercentageInIcon;
    // The key rounds the percentage, so 42.4 and 41.6 share a picture; a non-finite percentage
    // keys as 0.
    const long long rounded = std::isfinite(s.percentage) ? static_cast<long long>(std::round(s.percentage)) : 0;
    state.cacheKey = format("glyph_iOS_%lld_%s_%s_%s_%s_%s", rounded, word(charging), word(pluggedIdle),
                            word(state.flags.isLowPower), word(state.flags.isDischarging), word(showPercentageInIcon));
    return state;
}

StatusItemImagePtr StatusItemIconCache::find(const std::string& key) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
    return it == entries_.end() ? nullptr : it->second;
}

bool StatusItemIconCache::contains(const std::string& key) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
}

void StatusItemIconCache::insert(const std::string& key, StatusItemImagePtr image) {
    // Re-inserting a key moves it to the newest end. At 20 entries, the oldest 10 go before the
    // new one is added, which leaves 11.
    std::erase_if(entries_, [&](const auto& e) { return e.first == key; });
    if (entries_.size() >= kMaxSize) {
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(kEvictCount));
    }
    entries_.emplace_back(key, std::move(image));
}

}  // namespace kelvara::app
