/*
 * Keeps a pid-keyed copy of the simulated process records and answers the process-information
 * calls from it, in the shapes those calls use: counts, fixed-layout rusage buffers and
 * NUL-terminated strings. replace swaps in a whole new table, and a later record with the same pid
 * overwrites an earlier one.
 */
#pragma once
// The process-information calls answered from a copy of the simulated
// Mac's process table, as both the in-process and the remote platform do.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/ProcessInfo.h"
#include "sim/MachineProcesses.h"

namespace kelvara::platform::sim {

class SimProcessRecords {
public:
    void replace(const std::vector<kelvara::sim::SimProcess>& processes) {
        table_.clear();
        for (const auto& p : processes) table_[p.pid] = p;
    }
    std::size_t size() const { return table_.size(); }

    int listAllPids(std::int32_t* buffer, int bufferBytes) const {
        // A null buffer asks for the count of all pids. Otherwise pids go out in ascending order
        // until the buffer is full; for example, 10 bytes hold 2 pids.
        if (!buffer) return static_cast<int>(table_.size());
        const int room = bufferBytes / static_cast<int>(sizeof(std::int32_t));
        int written = 0;
        for (auto it = table_.begin(); it != table_.end() && written < room; ++it) buffer[written++] = it->first;
        return written;
    }

    int pidRusage(std::int32_t pid, int flavor, void* buffer, std::size_t size) const {
        auto it = table_.find(pid);
        // Fails on an unknown pid, on any flavor other than V4, or on a buffer smaller than the V4
        // size.
        if (it == table_.end() || flavor != RusageInfoV4::kFlavor || size < RusageInfoV4::kSize || !buffer) return -1;
        auto* bytes = static_cast<unsigned char*>(buffer);
        // Only the V4 size is cleared, so every field not set below reads zero.
        std::memset(bytes, 0, RusageInfoV4::kSize);
        auto put = [&](std::size_t offset, std::uint64_t value) { std::memcpy(bytes + offset, &value, sizeof value); };
        const auto& p = it->second;
        put(RusageInfoV4::kUserTime, p.userTimeNs);
        put(RusageInfoV4::kSystemTime, p.systemTimeNs);
        // startTime is scaled by 1e9 before the conversion to an unsigned 64-bit count.
        put(RusageInfoV4::kStartTime, static_cast<std::uint64_t>(p.startTime * 1e9));
        put(RusageInfoV4::kBilledEnergy, p.billedEnergyNj);
        put(RusageInfoV4::kServicedEnergy, p.servicedEnergyNj);
        return 0;
    }

    int pidPath(std::int32_t pid, char* buffer, std::uint32_t size) const {
        auto it = table_.find(pid);
        // An unknown pid returns 0, the same as an empty string.
        return it == table_.end() ? 0 : copy(it->second.path, buffer, size);
    }

    int name(std::int32_t pid, char* buffer, std::uint32_t size) const {
        auto it = table_.find(pid);
        return it == table_.end() ? 0 : copy(it->second.name, buffer, size);
    }

private:
    static int copy(const std::string& text, char* buffer, std::uint32_t size) {
        if (!buffer || size == 0) return 0;
        // Truncates to leave room for the terminator: "launchd" into 4 bytes gives "lau" and
        // returns 3, the length without the NUL.
        const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    }

    std::map<std::int32_t, kelvara::sim::SimProcess> table_;
};

}  // namespace kelvara::platform::sim
