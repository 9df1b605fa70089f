#pragma once
// The process's view of the simulated Mac through kelvara-simd. The state is
// asked once and kept until the machine announces a power-state change, so
// the engine's read on every battery status costs no round trip.
#include <memory>
#include <mutex>
#include <optional>

#include "platform/ProcessInfo.h"
#include "platform/sim/RemoteLink.h"
#include "platform/sim/SimProcessRecords.h"

namespace kelvara::platform::sim {

class RemoteProcessInfo final : public ProcessInfo {
public:
    explicit RemoteProcessInfo(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    bool isLowPowerModeEnabled() override;
    // One round trip for the whole table; the per-process calls answer from
    // the copy it brought. A count query and the listing right after it
    // share one copy. A daemon that does not answer in time: no processes.
    int listAllPids(std::int32_t* buffer, int bufferBytes) override;
    int pidRusage(std::int32_t pid, int flavor, void* buffer, std::size_t size) override;
    int pidPath(std::int32_t pid, char* buffer, std::uint32_t size) override;
    int name(std::int32_t pid, char* buffer, std::uint32_t size) override;
    std::int32_t ownPid() override;
    static constexpr double kTableTimeout = 2.0;
    // Called on SystemEvent::PowerStateChanged: the next read asks again.
    void powerStateChanged();

private:
    std::shared_ptr<RemoteLink> link_;
    std::mutex mutex_;
    std::optional<bool> lowPowerMode_;
    std::mutex tableMutex_;
    SimProcessRecords records_;
    bool counted_ = false;
    std::optional<std::int32_t> ownPid_;
    bool fetchLocked();
};

}  // namespace kelvara::platform::sim
