// The modes that take over parts of the decision (system limit, sailing,
// heat, calibration, power modes). The loop already calls into them; their
// own steps are not built yet, so each does nothing for now.
#include "app/charge/ChargeService.h"

namespace kelvara::app {

void ChargeService::checkOverheatProtection() {}
void ChargeService::checkCalibrationControl() {}
void ChargeService::checkSailingControl() {}
void ChargeService::setSailingUpperLimit(std::int64_t) {}
void ChargeService::checkOverchargeOnLaunchIfNeeded() {}

}  // namespace kelvara::app
