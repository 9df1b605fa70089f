#pragma once
// The battery and adapter as a small physical model stepped in simulated
// time. Plain values and pure functions; the Machine owns and guards them.
#include "sim/MachineProfile.h"

namespace kelvara::sim {

// What the rest of the machine asks of the power system.
struct PowerInputs {
    bool adapterConnected = true;
    double adapterWatts = 70;
    bool chargeInhibited = false;   // a charge-control key is non-zero
    bool dischargeForced = false;   // a discharge-control key is non-zero
    // The system's own charge limit, held by the firmware; 0: none.
    int nativeLimitPercent = 0;
    double systemLoadWatts = 8;     // what the machine draws while awake, lid open
    bool sleeping = false;
    bool lidClosed = false;
};

struct BatteryState {
    double designCapacityMah = 4400;
    double fullChargeCapacityMah = 4180;
    double nominalCapacityMah = 4250;
    double levelMah = 3000;
    int macPercent = 72;             // what macOS shows, smoothed
    double macPercentCredit = 0;     // simulated seconds toward the next point
    double voltage = 12.2;           // V
    double amperageMa = 0;           // positive while charging
    double temperatureC = 30;
    double ambientC = 25;
    int cycleCount = 120;
    double dischargedSinceCycleMah = 0;
    bool charging = false;
    bool fullyCharged = false;
    // The firmware stopped charging at its native limit and waits for the
    // level to fall a little below it.
    bool heldAtNativeLimit = false;
    // The adapter's side of the last step.
    double adapterInputWatts = 0;    // drawn from the wall, after losses
    double loadWatts = 0;            // what the system drew
    double batteryWatts = 0;         // positive while charging

    double hardwarePercent() const;  // level / full charge, 0..100
    double healthPercent() const;    // full charge / design
};

class BatteryPhysics {
public:
    static constexpr int kCells = 3;
    static constexpr double kAdapterVoltage = 20.0;
    static constexpr double kPackResistanceOhm = 0.15;
    static constexpr double kMaxChargeRateC = 0.7;     // of the full-charge capacity per hour
    static constexpr double kTaperFloor = 0.03;         // of the top rate, in the last percent
    static constexpr double kSleepLoadWatts = 0.4;
    static constexpr double kBacklightWatts = 2.5;
    static constexpr double kThermalTimeConstant = 600;  // seconds
    static constexpr double kLongestSubstep = 10;        // seconds
    static constexpr double kTaperStartFraction = 0.8;
    // Points below the native limit at which the firmware charges again.
    static constexpr double kNativeLimitResumeBand = 2.0;
    // Seconds per point the macOS percentage may move toward the hardware's.
    static constexpr double kMacPercentSecondsPerPoint = 20.0;

    static BatteryState initialState(const BatterySpec& battery, double hardwarePercent);
    // Advances the state by dt simulated seconds (0 recomputes flows only).
    static void step(BatteryState& state, const PowerInputs& in, double dtSeconds);

    // The battery's open-circuit voltage at a state of charge 0..1.
    static double openCircuitVoltage(double stateOfCharge);  // of the pack
    // What the system draws for these inputs.
    static double effectiveLoadWatts(const PowerInputs& in);
    // The highest charge current the charger allows at this state of charge.
    static double maxChargeCurrentMa(const BatteryState& state);
    // The percentage macOS would settle on for this hardware level.
    static int macTargetPercent(const BatteryState& state);
};

}  // namespace kelvara::sim
