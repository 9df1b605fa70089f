/*
 * Simulates an IOReport library whose energy counters come from a fixed table of channels. The
 * constructor copies the table once per system-on-chip die. advance() adds joules to each counter
 * from its part's watts times its share. sample(), channels() and toJson() report those joules in
 * whole units of each channel's label. Switches for presence, dropped symbols, freezing, queued
 * sample failures and counter resets all live under one mutex.
 */
#include "sim/MachineIOReport.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace kelvara::sim {

namespace {

// share is the fraction of its part's watts the channel accumulates. Format 1 marks an integer
// counter, and only those channels carry a value.
struct ChannelSpec {
    const char* subgroup;
    const char* name;
    const char* unit;
    std::int32_t format;
    int part;  // 0 soc, 1 display, 2 usb, 3 other
    double share;
};

// Roots carry the whole part; their clusters and sub-domains overlap them,
// so they advance too without adding to the totals.
constexpr ChannelSpec kAppleSiliconChannels[] = {
    {"CPU Stats", "CPU Energy", "mJ", 1, 0, 0.50},
    {"CPU Stats", "ECPU", "mJ", 1, 0, 0.12},
    {"CPU Stats", "PCPU", "mJ", 1, 0, 0.38},
    {"CPU Stats", "ECPU0", "mJ", 1, 0, 0.06},
    {"CPU Stats", "ECPU1", "mJ", 1, 0, 0.06},
    {"CPU Stats", "PCPU0", "mJ", 1, 0, 0.19},
    {"CPU Stats", "PCPU1", "mJ", 1, 0, 0.19},
    {"CPU Stats", "EACC_CPU", "mJ", 1, 0, 0.02},
    {"CPU Stats", "PACC_CPU", "mJ", 1, 0, 0.04},
    {"GPU Stats", "GPU Energy", "nJ", 1, 0, 0.25},
    {"GPU Stats", "GPU0", "nJ", 1, 0, 0.25},
    {"Energy Model", "ANE", "mJ", 1, 0, 0.05},
    {"Energy Model", "DRAM", "mJ", 1, 0, 0.20},
    {"Energy Model", "AMCC", "mJ", 1, 0, 0.04},
    {"Energy Model", "DCS", "mJ", 1, 0, 0.06},
    {"Energy Model", "DISP", "mJ", 1, 1, 1.0},
    {"Energy Model", "DISPEXT", "mJ", 1, 1, 0.0},
    {"Energy Model", "PCIe Port0", "mJ", 1, 2, 0.5},
    {"Energy Model", "PCIe Port1", "mJ", 1, 2, 0.5},
    {"Energy Model", "APCIEC", "mJ", 1, 2, 1.0},
    {"Energy Model", "ISP", "mJ", 1, 3, 0.05},
    {"Energy Model", "AVE", "mJ", 1, 3, 0.04},
    {"Energy Model", "VDEC", "mJ", 1, 3, 0.04},
    {"Energy Model", "MSR", "mJ", 1, 3, 0.02},
    {"Energy Model", "SOC_AON", "mJ", 1, 3, 0.10},
    {"Energy Model", "SOC_FABRIC", "mJ", 1, 3, 0.15},
    {"Energy Model", "SOC_SMC", "mJ", 1, 3, 0.03},
    {"Energy Model", "WIFI", "mJ", 1, 3, 0.08},
    {"Energy Model", "BLUETOOTH", "mJ", 1, 3, 0.02},
    {"Energy Model", "AUDIO", "mJ", 1, 3, 0.03},
    {"Energy Model", "ANS2", "mJ", 1, 3, 0.06},
    {"Energy Model", "PMP", "mJ", 1, 3, 0.02},
    {"Energy Model", "GPU SRAM", "mJ", 1, 3, 0.02},
    // A histogram channel: not a counter.
    {"Energy Model", "ANE Histogram", "", 3, 3, 0.0},
};

}  // namespace

MachineIOReport::MachineIOReport(const MachineProfile& profile) : present_(true) {
    // Other profiles keep the library present but get no counters, so hasGroup() is false and
    // sample() returns nothing.
    if (!profile.isAppleSilicon()) return;
    // A die count below one is treated as one.
    const int dies = std::max(1, profile.socDies);
    for (int die = 0; die < dies; ++die) {
        // With two dies, each row appears twice, as "DIE0_CPU Energy" and "DIE1_CPU Energy", each
        // with share 0.50 / 2 = 0.25. Together the two dies add up to one die's total.
        const std::string prefix = dies > 1 ? "DIE" + std::to_string(die) + "_" : "";
        for (const auto& row : kAppleSiliconChannels) {
            Counter c;
            c.channel = Channel{row.subgroup, prefix + row.name, row.unit, row.format, 0};
            c.part = static_cast<Part>(row.part);
            c.share = row.share / dies;
            counters_.push_back(std::move(c));
        }
    }
}

const std::vector<std::string>& MachineIOReport::exportedSymbols() {
    // This function-local static is built once on first use and never changed, so dropSymbol() can
    // search it before taking the lock.
    static const std::vector<std::string> names{
        "IOReportCopyChannelsInGroup",   "IOReportCreateSubscription",    "IOReportCreateSamples",
        "IOReportIterate",               "IOReportChannelGetChannelName", "IOReportChannelGetSubGroup",
        "IOReportChannelGetUnitLabel",   "IOReportChannelGetFormat",      "IOReportSimpleGetIntegerValue",
        "IOReportChannelGetGroup",       "IOReportStateGetCount",
    };
    return names;
}

bool MachineIOReport::libraryPresent() const {
    std::lock_guard lock(mutex_);
    return present_;
}

void MachineIOReport::setLibraryPresent(bool present) {
    std::lock_guard lock(mutex_);
    present_ = present;
}

bool MachineIOReport::hasSymbol(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto& all = exportedSymbols();
    // A symbol counts only while it is exported and not dropped. Whether the library is present is
    // not consulted.
    return std::find(all.begin(), all.end(), name) != all.end() && !dropped_.count(name);
}

bool MachineIOReport::dropSymbol(const std::string& name) {
    const auto& all = exportedSymbols();
    if (std::find(all.begin(), all.end(), name) == all.end()) return false;
    std::lock_guard lock(mutex_);
    dropped_.insert(name);
    return true;
}

bool MachineIOReport::hasGroup(const std::string& group) const {
    std::lock_guard lock(mutex_);
    return group == kEnergyGroup && !counters_.empty();
}

std::int64_t MachineIOReport::toUnits(double joules, const std::string& unit) {
    // The value is floored, so it never runs ahead of the energy: 1.2345 J reads 1234 in mJ and
    // 1234500000 in nJ. Any other label keeps whole joules.
    const double factor = unit == "nJ" ? 1e9 : unit == "mJ" ? 1e3 : 1;
    return static_cast<std::int64_t>(std::floor(joules * factor));
}

std::optional<std::vector<MachineIOReport::Channel>> MachineIOReport::sample(const std::string& group) {
    std::lock_guard lock(mutex_);
    // A queued failure is spent before the group is checked, so even a call for the wrong group
    // uses one up.
    if (failures_ > 0) {
        --failures_;
        return std::nullopt;
    }
    if (group != kEnergyGroup || counters_.empty()) return std::nullopt;
    std::vector<Channel> out;
    out.reserve(counters_.size());
    for (const auto& c : counters_) {
        out.push_back(c.channel);
        // Only format-1 counters carry a value; the histogram channel reports zero.
        out.back().value = c.channel.format == 1 ? toUnits(c.joules, c.channel.unit) : 0;
    }
    return out;
}

// Gives the same values as sample(), but consumes no failures and checks no group.
std::vector<MachineIOReport::Channel> MachineIOReport::channels() const {
    std::lock_guard lock(mutex_);
    std::vector<Channel> out;
    for (const auto& c : counters_) {
        out.push_back(c.channel);
        out.back().value = c.channel.format == 1 ? toUnits(c.joules, c.channel.unit) : 0;
    }
    return out;
}

void MachineIOReport::setFrozen(bool frozen) {
    std::lock_guard lock(mutex_);
    frozen_ = frozen;
}

bool MachineIOReport::frozen() const {
    std::lock_guard lock(mutex_);
    return frozen_;
}

void MachineIOReport::failNextSamples(int count) {
    std::lock_guard lock(mutex_);
    // Replaces any pending count rather than adding to it. A negative count clears it.
    failures_ = std::max(0, count);
}

bool MachineIOReport::resetChannel(const std::string& name) {
    std::lock_guard lock(mutex_);
    for (auto& c : counters_) {
        // Matches the full name, die prefix included, and resets only the first match.
        if (c.channel.name == name) {
            c.joules = 0;
            return true;
        }
    }
    return false;
}

void MachineIOReport::advance(double seconds, const Split& split, bool sleeping) {
    // The negated test rejects NaN as well as zero and negative spans.
    if (!(seconds > 0)) return;
    std::lock_guard lock(mutex_);
    // Energy that arrives while frozen is dropped, not kept for later, so counters resume from
    // their frozen values.
    if (frozen_) return;
    const double rate = sleeping ? kSleepingRate : 1.0;
    for (auto& c : counters_) {
        double watts = 0;
        switch (c.part) {
            case Part::soc: watts = split.soc; break;
            case Part::display: watts = split.display; break;
            case Part::usb: watts = split.usb; break;
            case Part::other: watts = split.other; break;
        }
        // Negative watts count as zero, so only resetChannel() moves a counter down. For example,
        // 10 W of soc at share 0.50 over 2 s awake adds 10 J, which reads as 10000 mJ. Asleep, the
        // same span adds 0.1 J.
        c.joules += std::max(0.0, watts) * c.share * seconds * rate;
    }
}

nlohmann::json MachineIOReport::toJson() const {
    std::lock_guard lock(mutex_);
    nlohmann::json channels = nlohmann::json::array();
    for (const auto& c : counters_) {
        nlohmann::json j{{"subgroup", c.channel.subgroup}, {"name", c.channel.name}, {"unit", c.channel.unit},
                         {"format", c.channel.format}};
        // Channels that are not counters get no value key.
        if (c.channel.format == 1) j["value"] = toUnits(c.joules, c.channel.unit);
        channels.push_back(std::move(j));
    }
    // Dropped names come out in std::set's sorted order.
    return {{"library", present_}, {"frozen", frozen_}, {"failNext", failures_},
            {"droppedSymbols", std::vector<std::string>(dropped_.begin(), dropped_.end())},
            {"groups", counters_.empty() ? nlohmann::json::array() : nlohmann::json::array({kEnergyGroup})},
            {"channels", std::move(channels)}};
}

}  // namespace kelvara::sim
