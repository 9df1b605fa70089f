#pragma once
// The simulated Mac's displays through kelvara-simd: asking for the count
// fetches the list once; the listing right after it and the per-display
// questions answer from that copy. A daemon that does not answer in time
// counts as a failed call.
#include <memory>
#include <mutex>

#include "platform/Displays.h"
#include "platform/sim/RemoteLink.h"
#include "platform/sim/SimDisplayList.h"

namespace kelvara::platform::sim {

class RemoteDisplays final : public Displays {
public:
    static constexpr double kTimeout = 2.0;

    explicit RemoteDisplays(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    int getActiveDisplayList(std::uint32_t maxDisplays, std::uint32_t* displays, std::uint32_t* count) override;
    bool isBuiltin(std::uint32_t display) override;
    bool isMain(std::uint32_t display) override;

private:
    bool fetchLocked();

    std::shared_ptr<RemoteLink> link_;
    std::mutex mutex_;
    SimDisplayList list_;
    bool fetched_ = false;
    bool counted_ = false;
};

}  // namespace kelvara::platform::sim
