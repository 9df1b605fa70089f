#pragma once
// The application's observable battery telemetry: polls the battery's
// registry entry, decides whether the battery is feeding the Mac, and
// publishes a snapshot on the main thread whenever it differs visibly from
// the published one. Reads once a second while someone can see the figures,
// every 30 s otherwise, and not at all while the system sleeps. Keeps
// histories of the published figures, saved at most once a minute.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/model/BatteryHistory.h"
#include "app/model/BatteryStatus.h"
#include "app/model/EnergyBreakdownSource.h"
#include "app/model/InstantPowerReader.h"
#include "app/model/PowerDisplayPipeline.h"
#include "app/model/PowerDisplayState.h"
#include "app/model/SettingsManager.h"
#include "app/model/TypeCPortInfo.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "base/SerialQueue.h"
#include "base/Signal.h"
#include "base/Timer.h"
#include "platform/ApplicationEvents.h"
#include "platform/Platform.h"
#include "shared/HelperProtocol.h"

namespace kelvara::app {

class BatteryHistoryFile;

// What the histories read from the sleep and display behaviour service.
struct ReferenceBehaviorState {
    // Its preferences object; null until it has one.
    std::shared_ptr<const SettingsManager> settings;
    bool dashboardVisible = false;
};

// What the service takes from its neighbours; every default does nothing.
struct BatteryServiceHooks {
    // Runs the battery and history queues on this executor instead of
    // threads of their own.
    Executor* queueExecutor = nullptr;
    // The split of the system load and the energy baseline; none: no breakdown.
    std::shared_ptr<EnergyBreakdownSource> energy;
    // Where the histories are kept between runs; empty: in memory only.
    std::filesystem::path historyFile;
    // The sleep and display behaviour service; none: it has no preferences
    // yet, so every history series records.
    std::function<ReferenceBehaviorState()> referenceBehavior;
    // The USB-C ports; none: no ports.
    std::function<std::vector<TypeCPortInfo>()> readPorts;
    // Instant power straight from the SMC, called on the instant-read queue
    // (blocking); none: no direct reading.
    std::function<std::optional<InstantPowerReader::Telemetry>()> readInstantPower;
    // The helper's instant power, asked on the main thread when the direct
    // read gives nothing; the reply may come on any thread. None: no helper.
    std::function<void(shared::TelemetryReply)> readHelperInstantPower;
};

class BatteryService {
public:
    static constexpr double kRefreshInterval = 1.0;
    static constexpr double kSlowRefreshInterval = 30.0;
    static constexpr double kInstantInterval = 1.0;
    static constexpr double kInstantSampleLifetime = 5.0;
    static constexpr double kPortCacheAge = 5.0;
    static constexpr double kEmptyPortGrace = 30.0;
    static constexpr double kQuietWatchdog = 1.0;
    static constexpr double kSupplyingEnterWatts = -0.8;
    static constexpr double kSupplyingLeaveWatts = -0.15;
    static constexpr std::int64_t kSupplyingSamples = 2;
    static constexpr double kBreakdownMinimumLoad = 0.05;
    static constexpr double kInstantRequestTimeout = 2.0;
    static constexpr double kRegistryPowerStandIn = 2.0;

    // One merged instant-power reading: adapter input W, adapter V and A,
    // battery W (positive into the battery).
    struct InstantPower {
        double adapter = 0;
        double volts = 0;
        double amps = 0;
        double battery = 0;
    };

    using Hooks = BatteryServiceHooks;

    // settings null: the application's store, else the shared one.
    // applicationEvents may be null (nothing reports activation). Starts one
    // asynchronous refresh and observes the system; starts no timer.
    BatteryService(Executor& main, platform::Platform& platform, platform::ApplicationEvents* applicationEvents,
                   std::shared_ptr<SettingsManager> settings, Hooks hooks = {});
    ~BatteryService();
    BatteryService(const BatteryService&) = delete;
    BatteryService& operator=(const BatteryService&) = delete;

    // The first service made in this process, null before and after it.
    static BatteryService* shared();
    // Between the system's will-sleep and did-wake.
    bool isSystemSleeping() const { return isSystemSleeping_; }

    // (Re)creates the refresh timer at the rate the state asks for, and the
    // instant timer if there is none.
    void start();
    // Drops the refresh timer only.
    void stop();
    // Reads on the battery queue and publishes on the main thread.
    void refresh();
    // Reads and publishes on the calling (main) thread.
    void refreshNow();
    void setPanelOpen(bool open);
    // Bracket the panel's show and hide animations: publication waits.
    void beginPresentationTransition();
    void endPresentationTransition();

    Published<BatteryStatus> status;
    // What the power-flow views draw: the instant figures after smoothing
    // and holding. Not deferred by quiet mode.
    Published<PowerDisplayState> powerDisplay;

    // Histories, oldest first, each recorded from the published status and
    // kept between runs.
    using LevelSample = app::LevelSample;
    using MetricSample = app::MetricSample;
    static constexpr std::size_t kHistoryLimit = 1800;
    static constexpr double kHistorySaveSpacing = 60.0;
    Published<std::vector<LevelSample>> levelHistory;
    Published<std::vector<MetricSample>> temperatureHistory;
    Published<std::vector<MetricSample>> wattsHistory;
    Published<std::vector<MetricSample>> capacityHistory;
    Published<std::vector<MetricSample>> cycleHistory;
    // One last write of the histories whatever the spacing, as the
    // application quits; ready once it is written or has failed.
    std::future<void> saveHistoryNow();

    // For tests and diagnostics.
    std::optional<Duration> refreshTimerInterval() const;
    bool isInstantTimerRunning() const { return instantTimer_.isActive(); }
    bool isPresentationQuiet() const { return isPresentationQuiet_; }

    // Applies one instant reading to a snapshot, as both the instant merge
    // and the periodic refresh do.
    static void patchWithInstantPower(BatteryStatus& status, const InstantPower& sample);

private:
    // The state the battery queue shares with the main thread; held by the
    // queued blocks so that it outlives a service destroyed meanwhile.
    struct Shared;
    struct ReadResult {
        bool readSucceeded = false;
        BatteryStatus snapshot;
        std::optional<BatteryStatus> registryPower;
        MonoTime readAt{};
    };

    void refreshBatteryStatus();
    void finishRefresh(ReadResult result, std::uint64_t generation);
    bool acceptRead(bool succeeded);
    void applyPowerBreakdown(BatteryStatus& status);
    void applyBatterySupplyingDecision(BatteryStatus& status);
    void publish(BatteryStatus snapshot);
    void publishIfDifferent(BatteryStatus snapshot);
    // Instant power.
    using InstantDelivery = std::function<void(std::optional<InstantPowerReader::Telemetry>)>;
    void updateInstantTimer();
    void fetchInstantPowerTelemetry();
    void askHelperForInstantPower(InstantDelivery deliver);
    void handleInstantDelivery(std::int64_t token, bool wasPluggedIn,
                               std::optional<InstantPowerReader::Telemetry> reading);
    void mergeInstantPower(double adapter, double volts, double amps, double battery);
    void storeInstantPower(const InstantPower& sample);
    void updatePowerDisplay(const std::optional<BatteryStatus>& sample, const BatteryStatus& context);
    void handleSystemEvent(platform::SystemEvent event);
    void handleApplicationEvent(platform::ApplicationEvent event);
    bool isIdle() const { return !isPanelOpen_ && !isAppActive_; }

    // Histories.
    void loadLevelHistory();
    void recordLevelSample();
    bool dashboardSeriesWanted() const;
    void scheduleLevelHistorySave();
    BatteryHistories historyCopy() const;

    Executor& main_;
    platform::IOKit& iokit_;
    std::shared_ptr<SettingsManager> settings_;
    Hooks hooks_;
    std::shared_ptr<Shared> shared_;

    Timer updateTimer_;
    Timer instantTimer_;
    bool isAppActive_ = true;
    bool isSystemSleeping_ = false;
    bool isPanelOpen_ = false;
    bool isPresentationQuiet_ = false;
    std::optional<BatteryStatus> deferredStatus_;
    std::optional<TaskId> quietWatchdog_;
    std::optional<BatteryStatus> latestRegistryPower_;
    bool isBatterySupplyingStable_ = false;
    std::int64_t batterySupplyingCandidateCount_ = 0;

    // A read answered after a newer synchronous one is stale: it carries the
    // generation it was asked under.
    std::uint64_t syncGeneration_ = 0;
    bool hadGoodRead_ = false;
    bool readFailureLogged_ = false;

    // Instant power. The registry power's age runs on the monotonic clock.
    std::optional<MonoTime> latestRegistryPowerAt_;
    std::int64_t instantReadToken_ = 0;
    PowerDisplayPipeline displayPipeline_;

    // Histories: saves run one at a time, at most once a minute.
    std::shared_ptr<BatteryHistoryFile> historyFile_;
    std::optional<MonoTime> lastHistorySaveAt_;  // none: the distant past
    bool historySaveInFlight_ = false;

    std::vector<Subscription> observers_;
    Subscription preferenceSubscription_;
    Lifetime lifetime_;
    // Last, so that they drain before the rest of the service goes.
    std::unique_ptr<SerialQueue> historyQueue_;
    std::unique_ptr<SerialQueue> updateQueue_;
    std::unique_ptr<SerialQueue> telemetryQueue_;
};

}  // namespace kelvara::app
