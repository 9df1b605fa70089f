#pragma once
// The simulated Mac: SMC key table and driver, battery and adapter physics,
// the registry entries derived from them, sysctl values, sleep, wake, lid
// and the power notifications. Thread-safe: the daemon serves several
// clients at once. Observers are called on the thread that caused the
// event, after the machine's lock is released.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/Signal.h"
#include "platform/IOKit.h"
#include "platform/PropertyValue.h"
#include "platform/SystemEvents.h"
#include "sim/BatteryPhysics.h"
#include "sim/MachineDisplays.h"
#include "sim/MachineIOReport.h"
#include "sim/MachineLoginItems.h"
#include "sim/MachineClock.h"
#include "sim/MachineNotices.h"
#include "sim/MachinePasteboard.h"
#include "sim/MachinePorts.h"
#include "sim/MachinePower.h"
#include "sim/MachineProcesses.h"
#include "sim/MachineProfile.h"
#include "sim/MachineSmartCharge.h"
#include "sim/MachineStatus.h"
#include "sim/MachineWorkspace.h"
#include "sim/SmcKeyTable.h"

namespace kelvara::sim {

class Machine {
public:
    // The SMC's instant-power keys move with every step, as a Mac's do; the
    // battery entry's power figures ("PowerTelemetryData") refresh only when
    // simulated time has run this long since their last refresh, or at once
    // when external power comes or goes. An immediate change (a new load, an
    // adapter's wattage) thus shows in the SMC before the registry.
    static constexpr double kRegistryPowerInterval = 5.0;  // simulated seconds

    struct Options {
        bool hasBattery = true;
        double hardwarePercent = 70;   // the battery's level at start
        bool adapterConnected = true;
    };

    Machine();
    explicit Machine(MachineProfile profile);
    Machine(MachineProfile profile, Options options);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineProfile& profile() const { return profile_; }
    bool hasBattery() const { return hasBattery_; }

    // sysctl by name: "hw.machine", "hw.model", "kern.osproductversion",
    // "kern.bootsessionuuid" (this boot's own, strings), "hw.optional.arm64" (1 on Apple silicon, absent on Intel).
    std::optional<std::string> sysctlString(const std::string& name) const;
    std::optional<std::int64_t> sysctlInt(const std::string& name) const;

    // The AppleSMC user client's structure method. Selector 2 with 80-byte
    // blocks, else kIOReturnBadArgument; writes from an unprivileged caller
    // get kIOReturnNotPrivileged. The SMC's own answer is the result byte.
    platform::kern_return_t smcCall(bool privileged, std::uint32_t selector, const void* input,
                                    std::size_t inputSize, void* output, std::size_t* outputSize);

    // The key table, for tests and the daemon's tools.
    std::optional<SmcKey> smcKey(const std::string& key) const;
    void setSmcKey(const std::string& key, SmcKey value);
    // False when the key is absent. Control keys take effect at once.
    bool setSmcBytes(const std::string& key, std::vector<std::uint8_t> bytes);
    void removeSmcKey(const std::string& key);
    std::vector<std::string> smcKeyNames() const;

    // Properties of every registry entry of the class: "AppleSmartBattery"
    // (none without a battery) and "AppleSMC".
    std::vector<platform::PropertyDict> registryEntries(const std::string& serviceClass) const;

    // Driving the machine. Each may announce a power-source change.
    void setAdapterConnected(bool connected);
    void setAdapterWatts(double watts);
    void setHardwarePercent(double percent);  // also snaps the macOS percentage
    void setTemperature(double celsius);
    void setAmbientTemperature(double celsius);
    void setSystemLoad(double watts);
    // How much of the system load the display and USB take; the system-on-chip
    // takes a share of the rest (kSocShareOfRest), the remainder is other.
    void setLoadSplit(double displayWatts, double usbWatts);
    static constexpr double kSocShareOfRest = 0.75;
    MachineIOReport::Split loadSplit() const;
    void setCycleCount(int cycles);
    void setCapacities(double designMah, double fullChargeMah);
    void sleep();   // sleeping at once, announced as will-sleep
    void wake();    // did-wake, then has-powered-on to the power clients
    // Asks power management to sleep: idle sleep stops at a system-sleep
    // assertion, a forced one does not; both wait for the clients' answers.
    MachinePower::SleepOutcome requestSleep(bool forced);
    // Sleeps unless clamshell sleep is switched off in the root domain.
    void closeLid();
    void openLid();

    // pmset's low-power mode, one switch per power source.
    struct LowPowerMode {
        bool battery = false;
        bool adapter = false;
    };
    LowPowerMode lowPowerMode() const;
    // What the system tells a process: the switch of the power source in use.
    bool isLowPowerModeEnabled() const;
    // Sets the switch of each chosen source (pmset -a is both).
    void setLowPowerMode(bool forBattery, bool forAdapter, bool enabled);

    // Advances the physics by simulated time and derives the SMC telemetry
    // keys and the registry from the new state. The energy counters and the
    // processes' processor times advance by `observed`, the time an observer
    // of the machine saw pass, so that energy over an observer's interval is
    // the simulated load at any speed of simulated time.
    void step(Duration simulated, Duration observed);
    void step(Duration simulated) { step(simulated, simulated); }

    // PowerUI's smart-charge client (offered by the profile or not) and the
    // user notifications; each keeps its own lock.
    MachineSmartCharge& smartCharge() { return smartCharge_; }
    const MachineSmartCharge& smartCharge() const { return smartCharge_; }
    MachineNotices& notices() { return notices_; }
    MachinePower& power() { return power_; }
    const MachinePower& power() const { return power_; }
    const MachineNotices& notices() const { return notices_; }
    MachinePasteboard& pasteboard() { return pasteboard_; }
    // Opened addresses and running applications.
    MachineWorkspace& workspace() { return workspace_; }
    const MachineWorkspace& workspace() const { return workspace_; }
    MachineLoginItems& loginItems() { return loginItems_; }
    // The time zone and the movable wall clock; a change is announced as
    // ClockChanged.
    MachineClock& clock() { return clock_; }
    const MachineClock& clock() const { return clock_; }
    // The USB-C and MagSafe ports; the inlet follows the adapter.
    MachinePorts& ports() { return ports_; }
    // The IOReport library with its energy counters, and the processes;
    // both advance with step()'s observed time.
    MachineIOReport& ioreport() { return ioreport_; }
    MachineProcesses& processes() { return processes_; }
    MachineDisplays& displays() { return displays_; }
    const MachinePorts& ports() const { return ports_; }

    MachineStatus status() const;
    BatteryState batteryState() const;
    PowerInputs powerInputs() const;

    // Thread-safe; the subscription may be dropped from any thread, also
    // after the machine is gone.
    [[nodiscard]] Subscription observe(std::function<void(platform::SystemEvent)> fn);

private:
    struct Observers;
    struct PowerSignature;
    using Events = std::vector<platform::SystemEvent>;

    PowerSignature signatureLocked() const;
    void stepLocked(double dtSeconds, Events& events);
    void deriveLocked();
    void refreshRegistryPowerLocked(double dtSeconds);
    void readControlKeysLocked();
    void applyControlChangeLocked(Events& events);
    void handleBlockLocked(const std::uint8_t* in, std::uint8_t* out, Events& events);
    // Runs change under the lock, recomputes the flows and announces what changed.
    void mutate(const std::function<void()>& change);
    void setLid(bool closed);
    void emit(const Events& events);
    bool isLowPowerModeEnabledLocked() const;
    platform::PropertyDict batteryPropertiesLocked() const;
    std::string magSafeLightLocked() const;

    MachineProfile profile_;
    bool hasBattery_;
    mutable std::mutex mutex_;
    SmcKeyTable keys_;
    BatteryState battery_;
    PowerInputs inputs_;
    int magSafeMode_ = 0;
    LowPowerMode lowPowerMode_;
    // The registry's power figures as of their last refresh.
    struct RegistryPower {
        double inputWatts;
        double loadWatts;
        double batteryWatts;
        bool externalPower;
    };
    std::optional<RegistryPower> registryPower_;
    double registryPowerAge_ = 0;  // simulated seconds since that refresh
    std::shared_ptr<Observers> observers_;
    MachineSmartCharge smartCharge_;
    MachineNotices notices_;
    MachinePasteboard pasteboard_;
    MachineWorkspace workspace_;
    MachineLoginItems loginItems_;
    MachinePorts ports_;
    MachinePower power_;
    double displayWatts_ = 1.5;
    double usbWatts_ = 0;
    MachineIOReport ioreport_;
    MachineProcesses processes_;
    MachineDisplays displays_;
    MachineClock clock_;
    const std::string bootSession_;
};

}  // namespace kelvara::sim
