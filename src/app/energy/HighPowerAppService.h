#pragma once
// Finds the applications that currently draw the most power: reads every
// process's energy counter, turns the growth between two readings into a
// mean power, groups the processes by the outermost application bundle
// they run from (or lists them one by one), drops what is below the user's
// threshold, keeps the six largest and publishes them with their
// applications' names and icons. Samples every 3 s while the panel is open;
// the dashboard and energy-use pages ask for single refreshes. Ages are
// monotonic. Entry points and published state belong to the main thread;
// the sampling runs on a serial queue of its own.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/energy/HighPowerApp.h"
#include "app/model/SettingsManager.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "base/SerialQueue.h"
#include "base/Signal.h"
#include "base/Timer.h"
#include "platform/ProcessInfo.h"
#include "platform/Workspace.h"

namespace kelvara::app {

// What the service reads besides the preferences; null members are the
// process-wide ones.
struct HighPowerAppServiceDependencies {
    platform::ProcessInfo* processes = nullptr;
    std::shared_ptr<platform::Workspace> workspace;
    // Runs the sampling queue on this executor instead of a thread (tests).
    Executor* queueExecutor = nullptr;
};

class HighPowerAppService {
public:
    static constexpr int kMaxItems = 6;
    static constexpr double kSampleInterval = 3.0;
    static constexpr double kFirstSampleDelay = 1.0;
    static constexpr double kRefreshSampleDelay = 2.0;
    static constexpr double kBaselineMaxAge = 20.0;
    static constexpr double kMinimumElapsed = 0.2;
    static constexpr int kPidCapacity = 8192;
    static constexpr double kIconSize = 32;
    // The simulated Mac's energy counters count nanojoules.
    static constexpr double kJoulesPerCount = 1e-9;

    using Dependencies = HighPowerAppServiceDependencies;

    HighPowerAppService(Executor& main, std::shared_ptr<SettingsManager> settings, Dependencies dependencies = {});
    ~HighPowerAppService();
    HighPowerAppService(const HighPowerAppService&) = delete;
    HighPowerAppService& operator=(const HighPowerAppService&) = delete;

    Published<std::vector<HighPowerApp>> topApps;
    Published<bool> hasMeasurement{false};

    // The panel opened: a baseline now, the first list about 1 s later,
    // then every 3 s after each result.
    void startMonitoring();
    // The panel closed: timers cancelled, list emptied, baseline dropped.
    // A sample still running is not applied.
    void stopMonitoring();
    // A page's 5 s tick; does nothing while the panel samples.
    void refreshOnce();

    bool isMonitoring() const { return isMonitoring_; }
    bool isSampling() const { return isSampling_; }

private:
    // Each process's energy counter, by rising process id, so two snapshots
    // pair up in one pass.
    struct Reading {
        std::int32_t pid;
        std::uint64_t energy;
    };
    using Snapshot = std::vector<Reading>;
    struct Bundle {
        std::string path;
        std::string name;
        std::string executable;
    };

    void invalidateBaseline();
    void scheduleOneShot(double after);
    void schedulePeriodic();
    void sample();
    Snapshot readAll();
    std::vector<HighPowerApp> build(const Snapshot& snapshot, const Snapshot& previous, double elapsed,
                                    double threshold, bool byProcess, int cap);
    std::optional<Bundle> locateBundle(std::int32_t pid);
    void apply(std::vector<HighPowerApp> apps);
    platform::Workspace* workspace() const;

    Executor& main_;
    std::shared_ptr<SettingsManager> settings_;
    platform::ProcessInfo* processes_;
    std::shared_ptr<platform::Workspace> workspace_;
    std::vector<Subscription> cancellables_;
    Timer timer_;
    Timer oneShot_;
    bool isMonitoring_ = false;
    bool isSampling_ = false;
    // Moves on at every stop, so a sample begun before it is not applied.
    std::uint64_t generation_ = 0;
    std::map<std::string, platform::FileIcon> iconCache_;

    // Queue-owned.
    Snapshot lastSnapshot_;
    std::optional<MonoTime> lastSampleDate_;
    bool toldCapacityReached_ = false;

    Lifetime lifetime_;
    // Last, so that it drains before anything it uses goes.
    std::unique_ptr<SerialQueue> sampleQueue_;
};

}  // namespace kelvara::app
