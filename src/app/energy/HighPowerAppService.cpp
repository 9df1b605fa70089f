/*
 * Samples per-process energy counters to list the applications or processes drawing the most
 * power. Counter snapshots are read and kept on a serial sample queue, and results are posted back
 * to the main executor, where the timers, flags and published list live. A baseline is read first
 * and each later sample is diffed against the one before it. `generation_` discards results from
 * before a stop, and settings changes clear the baseline.
 */
#include "app/energy/HighPowerAppService.h"

#include <algorithm>
#include <cstring>

#include "app/model/EnergyUsageThreshold.h"
#include "base/Log.h"

namespace kelvara::app {

HighPowerAppService::HighPowerAppService(Executor& main, std::shared_ptr<SettingsManager> settings,
                                         Dependencies dependencies)
    : main_(main),
      settings_(std::move(settings)),
      processes_(dependencies.processes ? dependencies.processes : platform::ProcessInfo::current()),
      workspace_(std::move(dependencies.workspace)),
      timer_(main),
      oneShot_(main),
      sampleQueue_(dependencies.queueExecutor
                       ? std::make_unique<SerialQueue>("EnergyUsageSampling", *dependencies.queueExecutor)
                       : std::make_unique<SerialQueue>("EnergyUsageSampling")) {
    // A changed threshold or mode starts over from a new baseline; the list
    // stays until the sample after it.
    cancellables_.push_back(settings_->appsEnergyThreshold.observeChanges(
        weakCapture(this, lifetime_, [](HighPowerAppService& self, const auto&) { self.invalidateBaseline(); })));
    // The second observer watches the per-process mode setting.
    cancellables_.push_back(settings_->showProcessesInHighUsage.observeChanges(
        weakCapture(this, lifetime_, [](HighPowerAppService& self, const auto&) { self.invalidateBaseline(); })));
}

// The queue is released first, ahead of the members its tasks read and write.
HighPowerAppService::~HighPowerAppService() { sampleQueue_.reset(); }

platform::Workspace* HighPowerAppService::workspace() const {
    // An injected workspace wins; otherwise the process's current one is used.
    if (workspace_) return workspace_.get();
    return platform::Workspace::current().get();
}

void HighPowerAppService::startMonitoring() {
    // A second start while monitoring does nothing.
    if (isMonitoring_) return;
    isMonitoring_ = true;
    // The baseline is read off the main thread. The first real sample follows after
    // kFirstSampleDelay.
    sampleQueue_->async([this] {
        lastSnapshot_ = readAll();
        lastSampleDate_ = main_.now();
        main_.post(weakCapture(this, lifetime_, [](HighPowerAppService& self) {
            // Closed again meanwhile: no sample.
            if (self.isMonitoring_) self.scheduleOneShot(kFirstSampleDelay);
        }));
    });
}

void HighPowerAppService::stopMonitoring() {
    isMonitoring_ = false;
    // Bumping the generation makes any sample already on the queue drop its list on return.
    ++generation_;
    timer_.stop();
    oneShot_.stop();
    topApps = std::vector<HighPowerApp>{};
    hasMeasurement = false;
    // The next start or refresh then begins from a new baseline.
    invalidateBaseline();
}

void HighPowerAppService::refreshOnce() {
    // A one-off refresh only runs when nothing is scheduled and monitoring is off.
    if (timer_.isActive() || oneShot_.isActive() || isMonitoring_) return;
    sampleQueue_->async([this] {
        const MonoTime now = main_.now();
        // With no baseline, or one older than kBaselineMaxAge, a baseline is taken and the sample
        // follows after a delay. Otherwise the sample runs at once against the kept baseline.
        const bool stale = lastSnapshot_.empty() || !lastSampleDate_ || now - *lastSampleDate_ > seconds(kBaselineMaxAge);
        if (stale) {
            lastSnapshot_ = readAll();
            lastSampleDate_ = now;
            main_.post(weakCapture(this, lifetime_,
                                   [](HighPowerAppService& self) { self.scheduleOneShot(kRefreshSampleDelay); }));
        } else {
            main_.post(weakCapture(this, lifetime_, [](HighPowerAppService& self) { self.sample(); }));
        }
    });
}

void HighPowerAppService::invalidateBaseline() {
    // The baseline is cleared on the sample queue, where it is also read and written, so the main
    // thread never touches these fields.
    sampleQueue_->async([this] {
        lastSnapshot_.clear();
        lastSampleDate_.reset();
    });
}

void HighPowerAppService::scheduleOneShot(double after) {
    oneShot_.start(seconds(after), false, weakCapture(this, lifetime_, [](HighPowerAppService& self) {
                       self.sample();
                   }));
}

void HighPowerAppService::schedulePeriodic() {
    timer_.start(seconds(kSampleInterval), false, weakCapture(this, lifetime_, [](HighPowerAppService& self) {
                     self.sample();
                 }));
}

void HighPowerAppService::sample() {
    // isSampling_ is cleared only on the main thread, when the queued work posts back.
    if (isSampling_) return;
    isSampling_ = true;
    // Settings are read on the main thread and passed to the queue by value.
    const double threshold = minimumWatts(settings_->appsEnergyThreshold());
    const bool byProcess = settings_->showProcessesInHighUsage();
    const std::uint64_t generation = generation_;
    sampleQueue_->async([this, threshold, byProcess, generation] {
        const MonoTime now = main_.now();
        Snapshot current = readAll();
        Snapshot previous = std::move(lastSnapshot_);
        const auto previousDate = lastSampleDate_;
        lastSnapshot_ = current;
        lastSampleDate_ = now;
        std::optional<std::vector<HighPowerApp>> apps;
        // Without a baseline this sample only becomes one. `apps` stays empty and the shown list
        // is left unchanged.
        if (previousDate && !previous.empty()) {
            // The elapsed time has a floor of kMinimumElapsed, so a very short gap cannot blow up
            // the computed power.
            const double elapsed = std::max(kMinimumElapsed, Duration(now - *previousDate).count());
            apps = build(current, previous, elapsed, threshold, byProcess, kMaxItems);
        }
        main_.post(weakCapture(this, lifetime_, [apps = std::move(apps), generation](HighPowerAppService& self) {
            self.isSampling_ = false;
            // A sample begun before the panel closed must not bring its list back.
            if (apps && generation == self.generation_) self.apply(*apps);
            if (self.isMonitoring_) self.schedulePeriodic();
        }));
    });
}

HighPowerAppService::Snapshot HighPowerAppService::readAll() {
    Snapshot out;
    if (!processes_) return out;
    std::vector<std::int32_t> pids(kPidCapacity, 0);
    const int listed = processes_->listAllPids(pids.data(), static_cast<int>(pids.size() * sizeof(std::int32_t)));
    if (listed < 1) return out;
    // The full-list warning is logged once for the life of the service.
    if (listed >= kPidCapacity && !toldCapacityReached_) {
        toldCapacityReached_ = true;
        Log::writef("EnergyUsage", "进程列表已满 %d 个，超出的进程不计入耗电采样", kPidCapacity);
    }
    const std::int32_t self = processes_->ownPid();
    out.reserve(static_cast<std::size_t>(std::min(listed, kPidCapacity)));
    unsigned char record[platform::RusageInfoV4::kSize];
    for (int i = 0; i < listed && i < kPidCapacity; ++i) {
        const std::int32_t pid = pids[static_cast<std::size_t>(i)];
        // This service's own process is never counted.
        if (pid <= 0 || pid == self) continue;
        std::memset(record, 0, sizeof record);
        if (processes_->pidRusage(pid, platform::RusageInfoV4::kFlavor, record, sizeof record) != 0) continue;
        // A process's energy is the sum of its billed and serviced counters.
        out.push_back({pid, platform::RusageInfoV4::read(record, platform::RusageInfoV4::kBilledEnergy) +
                                platform::RusageInfoV4::read(record, platform::RusageInfoV4::kServicedEnergy)});
    }
    auto byPid = [](const Reading& a, const Reading& b) { return a.pid < b.pid; };
    // build() walks both snapshots in pid order, so they must be sorted.
    if (!std::is_sorted(out.begin(), out.end(), byPid)) std::sort(out.begin(), out.end(), byPid);
    return out;
}

std::vector<HighPowerApp> HighPowerAppService::build(const Snapshot& snapshot, const Snapshot& previous,
                                                     double elapsed, double threshold, bool byProcess, int cap) {
    struct Bucket {
        std::string name;
        std::optional<std::string> bundlePath;
        double watts = 0;
    };
    std::vector<HighPowerApp> entries;
    std::vector<std::string> bucketOrder;
    std::map<std::string, Bucket> buckets;
    auto before = previous.begin();
    for (const auto& [pid, counter] : snapshot) {
        while (before != previous.end() && before->pid < pid) ++before;
        // New pids and counters that did not grow are skipped, and this also covers a counter that
        // went backwards.
        if (before == previous.end() || before->pid != pid || counter <= before->energy) continue;
        // A counter difference d over 2 s gives d × kJoulesPerCount / 2 W.
        const double power = static_cast<double>(counter - before->energy) * kJoulesPerCount / elapsed;
        // The threshold applies to each process before grouping. An app whose processes each fall
        // below it is not listed, even if their sum would pass.
        if (power < threshold) continue;
        auto bundle = locateBundle(pid);
        // Processes not inside an ".app" directory are never listed.
        if (!bundle) continue;
        if (byProcess) {
            entries.push_back({"pid:" + std::to_string(pid), bundle->executable, power, bundle->path, std::nullopt});
            continue;
        }
        // Buckets are keyed by bundle path and kept in first-seen order. The stable sort below
        // keeps that order among equal watts.
        auto [it, created] = buckets.try_emplace(bundle->path, Bucket{bundle->name, bundle->path, 0});
        if (created) bucketOrder.push_back(bundle->path);
        it->second.watts += power;
    }
    if (!byProcess) {
        for (const auto& key : bucketOrder) {
            const auto& b = buckets[key];
            entries.push_back({key, b.name, b.watts, b.bundlePath, std::nullopt});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.watts > b.watts; });
    // Only the top `cap` entries survive.
    if (static_cast<int>(entries.size()) > cap) entries.resize(static_cast<std::size_t>(cap));
    return entries;
}

std::optional<HighPowerAppService::Bundle> HighPowerAppService::locateBundle(std::int32_t pid) {
    char buffer[4096];
    if (processes_->pidPath(pid, buffer, sizeof buffer) <= 0) return std::nullopt;
    const std::string path(buffer);
    Bundle bundle;
    // With no '/', npos + 1 wraps to 0 and the whole path is the executable name.
    bundle.executable = path.substr(path.find_last_of('/') + 1);
    std::string soFar;
    std::size_t start = 0;
    // The first component ending in ".app" from the root wins.
    // "/Applications/A.app/Contents/B.app/Contents/MacOS/B" gives "/Applications/A.app" with name
    // "A".
    while (start < path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) {
            const std::string piece = path.substr(start, slash - start);
            soFar += "/" + piece;
            if (piece.size() >= 4 && piece.compare(piece.size() - 4, 4, ".app") == 0) {
                bundle.path = soFar;
                bundle.name = piece.substr(0, piece.size() - 4);
                return bundle;
            }
        }
        start = slash + 1;
    }
    return std::nullopt;
}

void HighPowerAppService::apply(std::vector<HighPowerApp> apps) {
    std::map<std::string, std::string> names;
    auto* ws = workspace();
    if (ws) {
        for (const auto& app : ws->runningApplications()) {
            // Running applications supply localized names, keyed by bundle path.
            if (!app.bundlePath.empty() && !app.localizedName.empty()) names[app.bundlePath] = app.localizedName;
        }
    }
    for (auto& app : apps) {
        if (!app.bundlePath) continue;
        const std::string& path = *app.bundlePath;
        if (auto name = names.find(path); name != names.end()) app.name = name->second;
        // Icons are cached per bundle path, and nothing here removes an entry.
        auto cached = iconCache_.find(path);
        if (cached == iconCache_.end()) {
            // Without a workspace, a default icon is stored with the fixed size.
            platform::FileIcon icon = ws ? ws->iconForFile(path) : platform::FileIcon{};
            icon.width = kIconSize;
            icon.height = kIconSize;
            cached = iconCache_.emplace(path, icon).first;
        }
        app.icon = cached->second;
    }
    hasMeasurement = true;
    // The comparison uses HighPowerApp's tolerant equality, so changes under 0.05 W do not
    // republish the list.
    if (apps != topApps()) topApps = std::move(apps);
}

}  // namespace kelvara::app
