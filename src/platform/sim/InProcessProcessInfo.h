#pragma once
// The process's view of the simulated Mac in this process. Listing the
// processes takes a copy of the table; the per-process calls answer from
// that copy, as from one moment of the system.
#include <mutex>

#include "platform/ProcessInfo.h"
#include "platform/sim/SimProcessRecords.h"
#include "sim/Machine.h"

namespace kelvara::platform::sim {

class InProcessProcessInfo final : public ProcessInfo {
public:
    explicit InProcessProcessInfo(kelvara::sim::Machine& machine) : machine_(machine) {}
    bool isLowPowerModeEnabled() override { return machine_.isLowPowerModeEnabled(); }

    int listAllPids(std::int32_t* buffer, int bufferBytes) override {
        std::lock_guard lock(mutex_);
        records_.replace(machine_.processes().list());
        return records_.listAllPids(buffer, bufferBytes);
    }
    int pidRusage(std::int32_t pid, int flavor, void* buffer, std::size_t size) override {
        std::lock_guard lock(mutex_);
        return records_.pidRusage(pid, flavor, buffer, size);
    }
    int pidPath(std::int32_t pid, char* buffer, std::uint32_t size) override {
        std::lock_guard lock(mutex_);
        return records_.pidPath(pid, buffer, size);
    }
    int name(std::int32_t pid, char* buffer, std::uint32_t size) override {
        std::lock_guard lock(mutex_);
        return records_.name(pid, buffer, size);
    }
    std::int32_t ownPid() override { return machine_.processes().kelvaraPid(); }

private:
    kelvara::sim::Machine& machine_;
    std::mutex mutex_;
    SimProcessRecords records_;
};

}  // namespace kelvara::platform::sim
