#pragma once
// The helper's policy object: the charging state the application last asked
// for and the sleep configuration it pushed, kept in sleep-behavior.plist.
// The sleep and wake handling that acts on them (assertion, timer,
// re-applying after wake) joins this class later; until then an evaluation
// does nothing.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>

#include "helper/SleepBehaviorFile.h"

namespace kelvara::helper {

class SMCController;

class PowerBehaviorController {
public:
    enum class DesiredChargingState : int { charging = 0, passthrough = 1, discharging = 2 };

    using Config = SleepBehaviorConfig;

    // Charge inhibit and forced discharge are separate keys in the SMC, so
    // they are kept apart here too: ending a discharge must not forget that
    // charging was inhibited, and the reverse.
    struct DesiredCharging {
        bool chargeInhibited = false;
        bool dischargeForced = false;
        bool operator==(const DesiredCharging&) const = default;
    };

    // Loads the configuration from configDirectory's sleep-behavior.plist.
    PowerBehaviorController(SMCController& smc, std::filesystem::path configDirectory);
    PowerBehaviorController(const PowerBehaviorController&) = delete;
    PowerBehaviorController& operator=(const PowerBehaviorController&) = delete;

    // The process-wide controller over the shared SMC controller; never destroyed.
    static PowerBehaviorController& shared();

    SMCController& smc() { return smc_; }

    Config config() const;
    // Puts the configuration in force and saves it. Concurrent calls are
    // taken one at a time, so the file never holds an older configuration
    // than memory. A failed save only reaches the log.
    void configure(const Config& config);

    DesiredCharging desiredCharging() const;
    // The summary the sleep handling acts on: a forced discharge wins.
    DesiredChargingState desiredState() const;
    // Applies change to the desired charging in one step; when that changed
    // anything, re-evaluates sleep prevention. True when it changed.
    bool updateDesired(const std::function<void(DesiredCharging&)>& change);

    void evaluateSleepPrevention();
    // Evaluations asked for since start, for diagnostics.
    std::uint64_t evaluationCount() const { return evaluations_.load(); }
    bool isSleepPreventionActive() const { return sleepPreventionActive_.load(); }

    // Kept in clamshell-state.plist with the boot it belongs to, so a
    // restarted helper still gives the setting back; a new boot forgets it.
    bool clamshellSleepDisabledByUs() const { return clamshellDisabledByUs_.load(); }
    // Asks the power root domain to keep the Mac awake with the lid closed
    // (true) or to give that back; true when the root domain accepted.
    bool setClamshellSleepDisabled(bool disabled);

private:
    void loadConfig();
    void loadClamshellState();
    std::string bootSession() const;

    SMCController& smc_;
    const std::filesystem::path configDirectory_;
    std::mutex configureMutex_;
    std::mutex clamshellMutex_;  // the flag and its file change together  // one configuration call at a time, memory and file together
    mutable std::mutex mutex_;
    Config config_;
    DesiredCharging desired_;
    std::atomic<std::uint64_t> evaluations_{0};
    std::atomic<bool> sleepPreventionActive_{false};
    std::atomic<bool> clamshellDisabledByUs_{false};
};

}  // namespace kelvara::helper
