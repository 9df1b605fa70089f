/*
 * Produces an energy breakdown of the system load, either from live IOReport channels or from
 * process CPU-time shares. It keeps the last breakdown and its monotonic time under one mutex.
 * `currentBreakdown` picks the path. `measured` copies the channel components and falls back to a
 * recent measured cache. `estimated` resamples at most once per interval, and `sample` diffs
 * per-process CPU time between two enumerations and smooths the split into the cache.
 */
#include "app/energy/EnergyBreakdownReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace kelvara::app {

namespace {

// These two lines hold the process-wide reader set by setShared. All access goes through this
// mutex.
std::mutex g_breakdownReaderMutex;
std::shared_ptr<EnergyBreakdownReader> g_breakdownReader;

std::string lower(std::string text) {
    // The unsigned char cast keeps std::tolower defined for bytes above 127. Only single bytes are
    // changed.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

EnergyBreakdownReader::EnergyBreakdownReader(Executor& clock, std::shared_ptr<IOReportEnergyReader> ioreport,
                                             platform::ProcessInfo* processes)
    : clock_(clock), ioreport_(std::move(ioreport)), processes_(processes ? processes : platform::ProcessInfo::current()) {}

std::shared_ptr<EnergyBreakdownReader> EnergyBreakdownReader::shared() {
    std::lock_guard lock(g_breakdownReaderMutex);
    return g_breakdownReader;
}

void EnergyBreakdownReader::setShared(std::shared_ptr<EnergyBreakdownReader> reader) {
    std::lock_guard lock(g_breakdownReaderMutex);
    g_breakdownReader = std::move(reader);
}

const std::set<std::string>& EnergyBreakdownReader::displayProcessNames() {
    // The names are stored lowercased, so "skyLight" becomes "skylight", to match the lower()
    // comparison in sample().
    static const std::set<std::string> names{lower("windowserver"), lower("windowrecorder"), lower("loginwindow"),
                                             lower("skyLight")};
    return names;
}

bool EnergyBreakdownReader::cacheFresh(MonoTime now) const {
    // The age limit is inclusive: a cache exactly 15 s old still counts as fresh.
    return cached_ && cachedAt_ && now - *cachedAt_ <= seconds(kReuseSeconds);
}

std::optional<EnergyBreakdownReader::Breakdown> EnergyBreakdownReader::currentBreakdown(double systemLoadWatts) {
    // Infinity would pass every comparison below and a NaN kept in the
    // cache would spread through the smoothing into every later estimate.
    if (!std::isfinite(systemLoadWatts)) return std::nullopt;
    ioreport_->startProbeIfNeeded();
    // Availability is checked after the probe is started. Until it reports live, every call takes
    // the estimate.
    if (ioreport_->availability() == IOReportEnergyReader::Availability::live) return measured(systemLoadWatts);
    return estimated(systemLoadWatts);
}

std::optional<EnergyBreakdownReader::Breakdown> EnergyBreakdownReader::measured(double load) {
    // Taken before the lock, so the two readers' locks never nest.
    auto snapshot = ioreport_->readPower();
    std::lock_guard lock(lock_);
    const MonoTime now = clock_.now();
    if (!snapshot) {
        const bool recent = lastRealSampleAt_ && now - *lastRealSampleAt_ <= seconds(kReuseSeconds);
        // Only a measured breakdown is reused here. An estimated cache is never passed off as
        // measurement.
        if (recent && cached_ && !cached_->isEstimated) return cached_;
        return std::nullopt;
    }
    Breakdown b;
    b.channels = snapshot->channels;
    b.channelsSampledAt = snapshot->sampledAt;
    b.sampledAt = snapshot->sampledAt;
    b.isEstimated = false;
    // Components are used only if the snapshot reports some. Otherwise the whole load is "other".
    if (snapshot->soc > 0 || snapshot->hasDisplay || snapshot->hasUSB) {
        const double sum = snapshot->display + snapshot->soc + snapshot->usb;
        // The parts must be finite, non-negative and fit inside the load. For load 10 with display
        // 2, SoC 3 and USB 1, "other" is 4. For load 5 with parts summing to 6, the parts are
        // dropped and "other" is 5.
        if (std::isfinite(sum) && sum >= 0 && load >= sum) {
            b.hasAvailableComponents = true;
            b.display = snapshot->display;
            b.soc = snapshot->soc;
            b.usb = snapshot->usb;
            b.hasDisplay = snapshot->hasDisplay;
            b.hasUSB = snapshot->hasUSB;
            b.other = load - sum;
        } else {
            b.other = load;
        }
    } else {
        b.other = load;
    }
    cached_ = b;
    cachedAt_ = now;
    // A fresh measurement also extends the window in which it may be reused when a later snapshot
    // fails.
    lastRealSampleAt_ = now;
    return b;
}

std::optional<EnergyBreakdownReader::Breakdown> EnergyBreakdownReader::estimated(double load) {
    std::lock_guard lock(lock_);
    const MonoTime now = clock_.now();
    // The very first call only records a baseline, because a CPU-time difference needs two
    // enumerations.
    if (!lastSampleAt_) {
        sample(load);
        lastSampleAt_ = now;
        return std::nullopt;
    }
    // Between resamples, the cache is returned for as long as it stays fresh.
    if (now - *lastSampleAt_ >= seconds(kMinInterval)) {
        sample(load);
        lastSampleAt_ = now;
    }
    if (cacheFresh(now)) return cached_;
    return std::nullopt;
}

void EnergyBreakdownReader::sample(double load) {
    // At near-zero load nothing is enumerated. The stored process list is kept, so the next
    // difference spans a longer time.
    if (load <= kMinimumLoad) return;
    auto current = listProcessCPUTimes();
    if (!lastProcesses_.empty() && !current.empty()) {
        double total = 0, displayCpu = 0, otherCpu = 0;
        const auto& displayNames = displayProcessNames();
        for (const auto& [pid, now] : current) {
            auto before = lastProcesses_.find(pid);
            // A process that appeared since the last enumeration has no earlier counter and adds
            // nothing this time.
            if (before == lastProcesses_.end()) continue;
            // A reused id can show a smaller counter: it counts nothing.
            const double cpuSeconds =
                now.cpu >= before->second.cpu ? static_cast<double>(now.cpu - before->second.cpu) / 1e9 : 0;
            // This also drops zero and any NaN.
            if (!(cpuSeconds > 0)) continue;
            total += cpuSeconds;
            // Classification uses the process name from the earlier enumeration.
            if (displayNames.count(lower(before->second.name))) {
                displayCpu += cpuSeconds;
            } else {
                otherCpu += cpuSeconds;
            }
        }
        if (total > kMinimumCpuSeconds) {
            Breakdown b;
            // The load is split by CPU share. For load 10 W with 0.2 s of display CPU and 0.8 s of
            // other CPU, display is 2 W and SoC is 8 W. "Other" is then about zero and is clamped
            // at zero.
            b.display = load * displayCpu / total;
            b.soc = load * otherCpu / total;
            b.other = load - b.display - b.soc;
            if (b.other <= 0) b.other = 0;
            b.usb = 0;
            b.hasDisplay = true;
            b.hasUSB = false;
            b.hasAvailableComponents = true;
            b.isEstimated = true;
            b.sampledAt = clock_.wallNow();
            if (cached_) {
                // Each new value moves 35% of the way from the cached one. A cached display of 4 W
                // with a new 2 W gives 4 + 0.35 × (2 − 4) = 3.3 W. The cache may be a measured
                // breakdown.
                auto smooth = [](double c, double n) { return c + kEmaAlpha * (n - c); };
                b.display = smooth(cached_->display, b.display);
                b.soc = smooth(cached_->soc, b.soc);
                b.other = smooth(cached_->other, b.other);
            }
            cached_ = b;
            cachedAt_ = clock_.now();
        }
    }
    // The baseline is replaced even when too little CPU time passed to make a breakdown.
    lastProcesses_ = std::move(current);
}

std::map<std::int32_t, EnergyBreakdownReader::ProcessCPU> EnergyBreakdownReader::listProcessCPUTimes() {
    std::map<std::int32_t, ProcessCPU> out;
    if (!processes_) return out;
    // With no buffer, the call returns the process count. Sixteen spare slots leave room for
    // processes started before the second call.
    const int count = processes_->listAllPids(nullptr, 0);
    if (count < 1) return out;
    std::vector<std::int32_t> pids(static_cast<std::size_t>(count) + 16, 0);
    const int listed =
        processes_->listAllPids(pids.data(), static_cast<int>(pids.size() * sizeof(std::int32_t)));
    if (listed < 1) return out;
    unsigned char record[platform::RusageInfoV4::kSize];
    char path[2048];
    char name[256];
    // Both bounds are checked, in case more ids are listed than the buffer holds.
    for (int i = 0; i < listed && i < static_cast<int>(pids.size()); ++i) {
        const std::int32_t pid = pids[static_cast<std::size_t>(i)];
        if (pid <= 0) continue;
        std::memset(record, 0, sizeof record);
        if (processes_->pidRusage(pid, platform::RusageInfoV4::kFlavor, record, sizeof record) != 0) continue;
        const std::uint64_t cpu = platform::RusageInfoV4::read(record, platform::RusageInfoV4::kUserTime) +
                                  platform::RusageInfoV4::read(record, platform::RusageInfoV4::kSystemTime);
        // Processes with no recorded CPU time are left out of the map.
        if (cpu == 0) continue;
        std::string processName;
        if (processes_->pidPath(pid, path, sizeof path) > 0) {
            std::string full(path);
            std::vector<std::string> pieces;
            std::size_t start = 0;
            // The path is split on '/' and the last non-empty piece is kept. "/usr/bin/foo" gives
            // "foo", and "/a/b/" gives "b".
            while (start <= full.size()) {
                auto slash = full.find('/', start);
                if (slash == std::string::npos) slash = full.size();
                if (slash > start) pieces.push_back(full.substr(start, slash - start));
                start = slash + 1;
            }
            if (!pieces.empty()) processName = pieces.back();
        }
        if (processName.empty() && processes_->name(pid, name, sizeof name) > 0) processName = name;
        // If neither a path nor a name is found, the entry is still named, for example "pid123".
        if (processName.empty()) processName = "pid" + std::to_string(pid);
        out[pid] = ProcessCPU{std::move(processName), cpu};
    }
    return out;
}

}  // namespace kelvara::app
