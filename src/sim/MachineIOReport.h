#pragma once
// The simulated Mac's IOReport library: present or absent, its exported
// functions, and on Apple silicon the "Energy Model" group, whose energy
// counters advance so that the root channels add up to the machine's split
// of the system load into system-on-chip, display and USB. Switches for
// tests and the command-line tool: freeze the counters, fail the next
// samples, wind a counter back. Thread-safe.
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sim/MachineProfile.h"

namespace kelvara::sim {

class MachineIOReport {
public:
    static constexpr const char* kEnergyGroup = "Energy Model";
    // While the Mac sleeps the counters advance at this share of the rate.
    static constexpr double kSleepingRate = 0.01;

    struct Channel {
        std::string subgroup;
        std::string name;
        std::string unit;
        std::int32_t format = 1;
        std::int64_t value = 0;
    };
    // Watts of the three parts the root channels add up to; the rest of
    // the load ticks the channels outside them.
    struct Split {
        double soc = 0;
        double display = 0;
        double usb = 0;
        double other = 0;
    };

    explicit MachineIOReport(const MachineProfile& profile);

    bool libraryPresent() const;
    void setLibraryPresent(bool present);
    bool hasSymbol(const std::string& name) const;
    // False for a name the library does not export.
    bool dropSymbol(const std::string& name);
    static const std::vector<std::string>& exportedSymbols();

    bool hasGroup(const std::string& group) const;
    // The group's channels now; none when the group is missing or a failure
    // was asked for (each call uses one).
    std::optional<std::vector<Channel>> sample(const std::string& group);
    std::vector<Channel> channels() const;

    void setFrozen(bool frozen);
    bool frozen() const;
    void failNextSamples(int count);
    // Winds the named channel's counter back to zero; false when unknown.
    bool resetChannel(const std::string& name);

    void advance(double seconds, const Split& split, bool sleeping);

    nlohmann::json toJson() const;

private:
    enum class Part { soc, display, usb, other };
    struct Counter {
        Channel channel;
        Part part;
        double share;
        double joules = 0;
    };
    static std::int64_t toUnits(double joules, const std::string& unit);

    mutable std::mutex mutex_;
    bool present_;
    std::set<std::string> dropped_;
    bool frozen_ = false;
    int failures_ = 0;
    std::vector<Counter> counters_;
};

}  // namespace kelvara::sim
