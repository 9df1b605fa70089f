/*
 * Turns the engine's charge-limit settings and the plug state into the card's display state, and
 * sends the card's actions back to the engine. read takes one snapshot, and make derives every
 * shown value from that snapshot alone. sliderMoved and calibrate only forward to ChargeService,
 * so their effect shows up at the next read.
 */
#include "app/settings/ChargeLimitCardModel.h"

#include <algorithm>
#include <cmath>

#include "app/charge/ChargeService.h"
#include "app/ui/StringTable.h"
#include "base/Format.h"

namespace kelvara::app {

ChargeLimitCardInput ChargeLimitCardModel::read(const ChargeService& chargeService,
                                                const BatteryService& batteryService) {
    return {chargeService.chargeLimit(), chargeService.allowChargeLimitsBelow80(),
            chargeService.isNativeChargeLimitSupported(), chargeService.isCalibrating(),
            batteryService.status().isPluggedIn};
}

int ChargeLimitCardModel::sliderMinimum(bool nativeChargeLimitSupported, bool allowChargeLimitsBelow80) {
    if (nativeChargeLimitSupported) return 80;
    return allowChargeLimitsBelow80 ? 20 : 80;
}

ChargeLimitCardState ChargeLimitCardModel::make(const ChargeLimitCardInput& in) {
    ChargeLimitCardState s;
    // A limit of 65 gives "65%". The headline shows the stored limit even when the slider cannot
    // reach it.
    s.headline = format("%lld%%", static_cast<long long>(in.chargeLimit));
    s.sliderMinimum = sliderMinimum(in.nativeChargeLimitSupported, in.allowChargeLimitsBelow80);
    // A limit of 65 with a minimum of 80 puts the thumb at 80 while the headline still reads 65%.
    s.sliderValue = static_cast<int>(std::clamp<std::int64_t>(in.chargeLimit, s.sliderMinimum, kSliderMaximum));
    s.showsWarning = in.chargeLimit < kWarningBelow;
    if (s.showsWarning) s.warningText = ui::localizedFormat(kWarningFormat, {std::to_string(kWarningBelow)});
    // Calibration needs power and no run already in progress; otherwise the button dims to half
    // opacity.
    s.calibrateEnabled = in.isPluggedIn && !in.isCalibrating;
    s.calibrateOpacity = s.calibrateEnabled ? 1.0 : 0.5;
    s.showsAdapterHint = !in.isPluggedIn;
    return s;
}

void ChargeLimitCardModel::sliderMoved(ChargeService& chargeService, double value) {
    // NaN or infinite values are dropped. Others lose their fraction, so 79.9 sends 79.
    if (!std::isfinite(value)) return;
    chargeService.setChargeLimit(static_cast<std::int64_t>(std::trunc(value)));
}

void ChargeLimitCardModel::calibrate(ChargeService& chargeService) { chargeService.startCalibration(); }

}  // namespace kelvara::app
