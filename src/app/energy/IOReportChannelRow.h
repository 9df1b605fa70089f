#pragma once
// One channel of one IOReport sample with its integer energy counter.
#include <cstdint>
#include <optional>
#include <string>

namespace kelvara::app {

struct IOReportChannelRow {
    std::string group;
    std::string subgroup;
    std::string name;
    std::string unit;
    std::int32_t format = 0;
    // Present only for the simple integer format.
    std::optional<std::int64_t> raw;
    // "energy_counter", "unknown_unit" or "unsupported_format".
    std::string formatNote;

    // Names one channel across samples.
    std::string identity() const { return group + "|" + subgroup + "|" + name; }
};

}  // namespace kelvara::app
