#pragma once
// What the battery is doing, as the charge bar shows it.

namespace kelvara::app {

enum class MenuBarChargeState { charging, paused, discharging, disconnected };

}  // namespace kelvara::app
