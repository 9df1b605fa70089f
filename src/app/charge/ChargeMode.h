#pragma once
// The charge engine's one-word summary of what it is doing with the battery.
// Compared only, never stored.

namespace kelvara::app {

enum class ChargeMode {
    normal,           // charging allowed
    limited,          // held at the limit, charging off
    discharging,      // active discharge on adapter power
    sailing,          // drifting between the sailing bounds
    calibration,      // a calibration run owns the battery
    overheatProtect,  // charging held because the battery is hot
};

}  // namespace kelvara::app
