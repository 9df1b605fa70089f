/*
 * Turns ChargeService readings into the sailing card's display state and sends the card's switch
 * and slider back to the service. read snapshots the service into an input. make derives the
 * texts, the slider position and the 100-cell range bar from that input alone. The two setters
 * write the bounds or the mode back.
 */
#include "app/settings/SailingModeCardModel.h"

#include <algorithm>
#include <cmath>

#include "app/charge/ChargeService.h"
#include "app/ui/StringTable.h"
#include "base/Format.h"

namespace kelvara::app {

SailingModeCardInput SailingModeCardModel::read(const ChargeService& c) {
    return {c.isSailingModeEnabled(), c.isSailingPaused(), c.sailingPauseReason(), c.sailingPhase(),
            c.sailingUpperLimit(),    c.sailingLowerLimit(), c.chargeLimit()};
}

std::string SailingModeCardModel::sailingStatusText(SailingPhase phase, std::int64_t upper, std::int64_t lower) {
    switch (phase) {
        case SailingPhase::charging: return format("充电中 → 目标 %lld%%", static_cast<long long>(upper));
        case SailingPhase::discharging: return format("放电中 → 目标 %lld%%", static_cast<long long>(lower));
        case SailingPhase::idle: return "待机中";
    }
    // Reached only for a phase value outside the listed cases.
    return "待机中";
}

Tone SailingModeCardModel::rangeColor(int i, std::int64_t lower, std::int64_t upper) {
    // With lower 75 and upper 80, cells 0…74 are green, 75…80 are blue (both bounds inclusive) and
    // 81…99 are orange.
    if (i < lower) return {Tint::green, 0.3};
    if (i <= upper) return {Tint::blue, 0.5};
    return {Tint::orange, 0.3};
}

SailingModeCardState SailingModeCardModel::make(const SailingModeCardInput& in) {
    SailingModeCardState s;
    s.switchOn = in.enabled;
    s.showsStatus = in.enabled;
    s.dotTone = in.paused ? Tint::orange : Tint::green;
    if (in.paused) {
        // A missing reason leaves just the localized prefix.
        s.statusText = ui::localized(kPausedPrefix) + in.pauseReason.value_or("");
        s.statusTone = Tint::orange;
    } else {
        s.statusText = sailingStatusText(in.phase, in.upper, in.lower);
        s.statusTone = Tint::secondary;
    }
    s.difference = in.upper - in.lower;
    // A band of 40 puts the slider at 30 and a band of 0 puts it at 1, while differenceText still
    // shows the true 40 or 0.
    s.sliderValue = static_cast<int>(std::clamp<std::int64_t>(s.difference, kSliderMinimum, kSliderMaximum));
    s.differenceText = format("%lld %%", static_cast<long long>(s.difference));
    s.targetText = format("→ 将航海至 %lld %%.", static_cast<long long>(in.lower));
    for (int i = 0; i < kBarSegments; ++i) s.bar[static_cast<std::size_t>(i)] = rangeColor(i, in.lower, in.upper);
    return s;
}

void SailingModeCardModel::setEnabled(ChargeService& chargeService, bool on) {
    if (on) {
        chargeService.enableSailingMode();
    } else {
        chargeService.disableSailingMode();
    }
}

void SailingModeCardModel::differenceChanged(ChargeService& chargeService, double value) {
    if (!std::isfinite(value)) return;
    // Rounded, so 4.6 becomes a difference of 5.
    const auto d = static_cast<std::int64_t>(std::round(value));
    const std::int64_t limit = chargeService.chargeLimit();
    // Example: limit 70 with lower 75 takes this branch; lower becomes max(20, 70 − max(2, 5)) =
    // 65, and then upper becomes 70.
    if (limit < chargeService.sailingLowerLimit() + kMinimumBand) {
        chargeService.setSailingLowerLimit(std::max(kLowestBound, limit - std::max(kMinimumBand, d)));
        chargeService.setSailingUpperLimit(chargeService.chargeLimit());
        return;
    }
    chargeService.setSailingUpperLimit(limit);
    // Example: limit 80, lower 75 and slider 5 give upper 80 and lower 75; the lower bound never
    // goes under 20.
    chargeService.setSailingLowerLimit(std::max(kLowestBound, chargeService.chargeLimit() - std::max<std::int64_t>(1, d)));
}

}  // namespace kelvara::app
