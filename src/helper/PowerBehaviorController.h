#pragma once
// The helper's policy object: the charging state the application last asked
// for and the sleep configuration it pushed, kept in sleep-behavior.plist.
// With power services it also acts on them: charging inhibited over sleep
// and put back after wake, and a system-sleep assertion held while a forced
// discharge runs or the battery sits at or above the limit on adapter power.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/SerialQueue.h"
#include "base/Timer.h"
#include "helper/SleepBehaviorFile.h"
#include "platform/PowerAssertions.h"
#include "platform/SystemPower.h"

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

    // What sleep and wake handling needs. mainLoop delivers power messages
    // and runs the evaluation timer; assertion work runs on a queue of its
    // own thread, or on assertionExecutor when one is given (tests).
    struct PowerServices {
        Executor& mainLoop;
        platform::SystemPower& systemPower;
        platform::PowerAssertions& assertions;
        Executor* assertionExecutor = nullptr;
    };

    // Loads the configuration from configDirectory's sleep-behavior.plist;
    // with power services, then registers for sleep and wake and starts the
    // evaluation timer.
    PowerBehaviorController(SMCController& smc, std::filesystem::path configDirectory,
                            std::optional<PowerServices> power = std::nullopt);
    PowerBehaviorController(const PowerBehaviorController&) = delete;
    PowerBehaviorController& operator=(const PowerBehaviorController&) = delete;

    // The process-wide controller over the shared SMC controller; never
    // destroyed. Power services installed before the first call are used.
    static PowerBehaviorController& shared();
    static void setSharedPowerServices(PowerServices power);

    static constexpr double kEvalInterval = 20;
    static constexpr double kAssertionMaxHoldDuration = 43200;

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

    // Decides whether the assertion is wanted and queues its creation or
    // release; the registry read runs on the caller's thread.
    void evaluateSleepPrevention();
    // Evaluations asked for since start, for diagnostics.
    std::uint64_t evaluationCount() const { return evaluations_.load(); }
    bool isSleepPreventionActive() const { return sleepPreventionActive_.load(); }
    // Writes the SMC keys for the desired state; true when the deciding write succeeded.
    bool reapplyDesiredState();

    // Kept in clamshell-state.plist with the boot it belongs to, so a
    // restarted helper still gives the setting back; a new boot forgets it.
    bool clamshellSleepDisabledByUs() const { return clamshellDisabledByUs_.load(); }
    // Asks the power root domain to keep the Mac awake with the lid closed
    // (true) or to give that back; true when the root domain accepted.
    bool setClamshellSleepDisabled(bool disabled);

private:
    struct BatterySnapshot {
        double level = 0;
        bool externalConnected = false;
    };

    void loadConfig();
    void registerForSystemPower();
    void startEvaluationTimer();
    void powerEvent(std::uint32_t message, std::uint32_t notificationId);
    void acknowledge(std::uint32_t notificationId);
    void handleSystemWillSleep();
    void handleSystemDidWake();
    void checkAssertionWatchdog();
    void createSleepAssertionIfNeeded(const std::string& reason);
    void releaseSleepAssertion();
    void forgetSleepAssertion();
    std::optional<BatterySnapshot> readBatterySnapshot();
    bool systemSeesOurAssertion();
    void ensureSMCConnected();
    MonoTime now() const;
    void loadClamshellState();
    // The root domain's own word on whether the lid closing sleeps the Mac;
    // nothing when it does not say.
    std::optional<bool> systemClamshellSleepDisabled();
    std::string bootSession() const;

    SMCController& smc_;
    const std::filesystem::path configDirectory_;
    std::mutex configureMutex_;  // one configuration call at a time, memory and file together
    std::mutex clamshellMutex_;  // the flag and its file change together
    mutable std::mutex mutex_;
    Config config_;
    DesiredCharging desired_;
    std::atomic<std::uint64_t> evaluations_{0};
    std::atomic<bool> sleepPreventionActive_{false};
    std::atomic<bool> clamshellDisabledByUs_{false};

    std::optional<PowerServices> power_;
    std::unique_ptr<platform::SystemPowerRegistration> registration_;
    bool stoppedChargingForSleep_ = false;  // main loop only
    // Written only on the assertion queue.
    platform::IOPMAssertionID sleepAssertionID_ = 0;
    std::optional<MonoTime> sleepAssertionCreatedAt_;
    int assertionVerifyCounter_ = 0;
    Lifetime lifetime_;
    std::unique_ptr<Timer> evalTimer_;
    // Last, so it is drained and stopped before anything its blocks touch goes.
    std::unique_ptr<SerialQueue> assertionQueue_;
};

}  // namespace kelvara::helper
