#pragma once
// The simulated Mac's process table: each process has a Mac executable path,
// a name, a start time, and processor-time and energy counters that advance
// with simulated time from its own power and processor share. Process ids
// are handed out in rising order and reused after exit once the range wraps
// (or at once, when a test asks for a given free id). Thread-safe.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kelvara::sim {

struct SimProcess {
    std::int32_t pid = 0;
    std::string path;  // empty: no executable path (kernel_task)
    std::string name;
    double startTime = 0;  // seconds since 1970
    double watts = 0;
    double cpuPercent = 0;  // of one core
    std::uint64_t userTimeNs = 0;
    std::uint64_t systemTimeNs = 0;
    std::uint64_t billedEnergyNj = 0;
    std::uint64_t servicedEnergyNj = 0;
};

class MachineProcesses {
public:
    static constexpr std::int32_t kFirstPid = 100;
    static constexpr std::int32_t kMaxPid = 99999;
    // A share of the energy is serviced on the process's behalf by others.
    static constexpr double kServicedShare = 0.2;
    static constexpr double kSystemTimeShare = 0.3;

    // With the default set: kernel, window server, loginwindow, daemons
    // outside any application, a few applications (one with a second
    // executable inside its Frameworks) and Kelvara itself.
    explicit MachineProcesses(bool withDefaults = true);

    std::vector<SimProcess> list() const;
    std::optional<SimProcess> process(std::int32_t pid) const;
    // The new process's id; `pid` asks for that free id (a reuse), none when
    // it is taken.
    std::optional<std::int32_t> add(const std::string& path, const std::string& name, double watts, double cpuPercent,
                                    double startTime, std::optional<std::int32_t> pid = std::nullopt);
    bool set(std::int32_t pid, double watts, double cpuPercent);
    bool kill(std::int32_t pid);
    // Kelvara's own process.
    std::int32_t kelvaraPid() const;

    void advance(double seconds, bool sleeping);

    static nlohmann::json toJson(const std::vector<SimProcess>& processes);
    static std::string describe(const std::vector<SimProcess>& processes);

private:
    std::optional<std::int32_t> nextPidLocked();

    mutable std::mutex mutex_;
    std::map<std::int32_t, SimProcess> table_;
    std::int32_t nextPid_ = kFirstPid;
    std::int32_t kelvaraPid_ = 0;
};

}  // namespace kelvara::sim
