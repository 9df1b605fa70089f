// The modes that take over parts of the decision (system limit, sailing,
// heat, calibration, power modes). The loop already calls into them; their
// own steps are not built yet, so each does nothing for now.
#include "app/charge/ChargeService.h"

namespace kelvara::app {

void ChargeService::initializeNativeChargeControl() {}
void ChargeService::applyNativeChargeLimitIfNeeded() {}
void ChargeService::performEnableChargingNative() {}
void ChargeService::performDisableChargingNative() {}
void ChargeService::reconcileNativeChargeLimitIfNeeded() {}
void ChargeService::setNativeLimitDirect(std::int64_t, std::function<void(bool, std::string)>) {}
void ChargeService::refreshLowPowerModeStatus() {}
void ChargeService::applyHighPowerModeForCurrentSource() {}

}  // namespace kelvara::app
