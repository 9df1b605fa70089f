/*
 * Keeps a mutex-guarded map from pid to SimProcess, seeded by the constructor with kernel_task,
 * launchd and eleven default executables. add takes a free id from nextPidLocked or uses one the
 * caller asks for, and set and kill change or drop entries. advance turns each entry's watts and
 * CPU share into energy and CPU-time counters. list and process hand out copies, which toJson and
 * describe then format.
 */
#include "sim/MachineProcesses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace kelvara::sim {

namespace {

// An empty or slash-free path comes back unchanged.
std::string lastComponent(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only finite, non-negative values pass, so advance never converts a bad product into the unsigned
// counters.
bool valid(double watts, double cpu) { return std::isfinite(watts) && watts >= 0 && std::isfinite(cpu) && cpu >= 0; }

}  // namespace

MachineProcesses::MachineProcesses(bool withDefaults) {
    if (!withDefaults) return;
    const double boot = 1.78e9;
    // Pids 0 and 1 sit below kFirstPid, so nextPidLocked never hands them out.
    table_[0] = SimProcess{0, "", "kernel_task", boot, 0.6, 4, 0, 0, 0, 0};
    table_[1] = SimProcess{1, "/sbin/launchd", "launchd", boot, 0.05, 0.3, 0, 0, 0, 0};
    struct Default {
        const char* path;
        double watts;
        double cpu;
    };
    const Default defaults[] = {
        {"/System/Library/PrivateFrameworks/SkyLight.framework/Resources/WindowServer", 1.4, 9},
        {"/System/Library/CoreServices/loginwindow.app/Contents/MacOS/loginwindow", 0.1, 0.5},
        {"/usr/libexec/powerd", 0.05, 0.2},
        {"/usr/sbin/mDNSResponder", 0.08, 0.4},
        {"/usr/libexec/logd", 0.15, 1.0},
        {"/System/Library/CoreServices/Finder.app/Contents/MacOS/Finder", 0.2, 0.8},
        {"/Applications/Safari.app/Contents/MacOS/Safari", 1.6, 6},
        {"/Applications/Safari.app/Contents/Frameworks/WebKit.framework/Versions/A/XPCServices/WebContent", 1.1, 5},
        {"/Applications/Music.app/Contents/MacOS/Music", 0.4, 1.5},
        {"/Applications/Mail.app/Contents/MacOS/Mail", 0.25, 1.0},
        {"/Applications/Kelvara.app/Contents/MacOS/Kelvara", 0.3, 1.2},
    };
    for (const auto& d : defaults) {
        add(d.path, lastComponent(d.path), d.watts, d.cpu, boot + 30);
    }
    // Kelvara is added last: the eleven defaults take pids 100 to 110, so kelvaraPid_ becomes 110.
    kelvaraPid_ = nextPid_ - 1;
}

// Caller holds mutex_. Tries each id at most once, from nextPid_ up to kMaxPid and then wrapping
// to kFirstPid. A freed id is reused only when the counter comes round to it. Returns nullopt when
// every id is taken.
std::optional<std::int32_t> MachineProcesses::nextPidLocked() {
    for (std::int32_t tried = 0; tried <= kMaxPid - kFirstPid; ++tried) {
        const std::int32_t pid = nextPid_;
        nextPid_ = nextPid_ >= kMaxPid ? kFirstPid : nextPid_ + 1;
        if (!table_.count(pid)) return pid;
    }
    return std::nullopt;
}

std::vector<SimProcess> MachineProcesses::list() const {
    std::lock_guard lock(mutex_);
    std::vector<SimProcess> out;
    out.reserve(table_.size());
    for (const auto& [pid, p] : table_) out.push_back(p);
    return out;
}

std::optional<SimProcess> MachineProcesses::process(std::int32_t pid) const {
    std::lock_guard lock(mutex_);
    auto it = table_.find(pid);
    if (it == table_.end()) return std::nullopt;
    return it->second;
}

// An explicit pid must be positive and free. It bypasses nextPidLocked, so nextPid_ does not move.
std::optional<std::int32_t> MachineProcesses::add(const std::string& path, const std::string& name, double watts,
                                                  double cpuPercent, double startTime, std::optional<std::int32_t> pid) {
    if (!valid(watts, cpuPercent)) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (pid && (*pid <= 0 || table_.count(*pid))) return std::nullopt;
    auto id = pid ? pid : nextPidLocked();
    if (!id) return std::nullopt;
    table_[*id] = SimProcess{*id, path, name.empty() ? lastComponent(path) : name, startTime, watts, cpuPercent, 0, 0, 0, 0};
    return id;
}

// Counters already accrued stay as they are.
bool MachineProcesses::set(std::int32_t pid, double watts, double cpuPercent) {
    if (!valid(watts, cpuPercent)) return false;
    std::lock_guard lock(mutex_);
    auto it = table_.find(pid);
    if (it == table_.end()) return false;
    it->second.watts = watts;
    it->second.cpuPercent = cpuPercent;
    return true;
}

bool MachineProcesses::kill(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    return table_.erase(pid) > 0;
}

std::int32_t MachineProcesses::kelvaraPid() const {
    std::lock_guard lock(mutex_);
    return kelvaraPid_;
}

// Skips zero, negative and NaN spans; while asleep, processes accrue at 1% of their rate. Example:
// 2 W awake for 10 s is 2e10 nJ, split into 4e9 serviced and 1.6e10 billed. 50% CPU over the same
// span is 5e9 ns, split into 1.5e9 system and 3.5e9 user.
void MachineProcesses::advance(double seconds, bool sleeping) {
    if (!(seconds > 0)) return;
    const double rate = sleeping ? 0.01 : 1.0;
    std::lock_guard lock(mutex_);
    for (auto& [pid, p] : table_) {
        const double energyNj = p.watts * seconds * rate * 1e9;
        const double cpuNs = p.cpuPercent / 100.0 * seconds * rate * 1e9;
        const auto serviced = static_cast<std::uint64_t>(energyNj * kServicedShare);
        p.servicedEnergyNj += serviced;
        // Subtracting the truncated serviced part keeps billed plus serviced equal to the
        // truncated total.
        p.billedEnergyNj += static_cast<std::uint64_t>(energyNj) - serviced;
        const auto system = static_cast<std::uint64_t>(cpuNs * kSystemTimeShare);
        p.systemTimeNs += system;
        p.userTimeNs += static_cast<std::uint64_t>(cpuNs) - system;
    }
}

nlohmann::json MachineProcesses::toJson(const std::vector<SimProcess>& processes) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& p : processes) {
        out.push_back({{"pid", p.pid},
                       {"path", p.path},
                       {"name", p.name},
                       {"startTime", p.startTime},
                       {"watts", p.watts},
                       {"cpu", p.cpuPercent},
                       {"userTime", p.userTimeNs},
                       {"systemTime", p.systemTimeNs},
                       {"billedEnergy", p.billedEnergyNj},
                       {"servicedEnergy", p.servicedEnergyNj}});
    }
    return out;
}

// Fixed-width columns; snprintf cuts any line longer than 159 characters.
std::string MachineProcesses::describe(const std::vector<SimProcess>& processes) {
    std::string out;
    char line[160];
    for (const auto& p : processes) {
        std::snprintf(line, sizeof line, "%6d  %6.2f W  %5.1f%%  %s\n", p.pid, p.watts, p.cpuPercent, p.name.c_str());
        out += line;
    }
    return out;
}

}  // namespace kelvara::sim
