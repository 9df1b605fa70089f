#pragma once
// The step a calibration run is at.

namespace kelvara::app {

enum class CalibrationPhase { idle, charging, holding, discharging, chargingBack, completed };

}  // namespace kelvara::app
