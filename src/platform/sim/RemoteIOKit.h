#pragma once
// IOKit of the simulated Mac through kelvara-simd. User-client handles are
// the daemon's, bound to this process's connection; a lost link answers
// kIOReturnNoDevice.
#include <memory>

#include "platform/IOKit.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemoteIOKit final : public IOKit {
public:
    explicit RemoteIOKit(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    kern_return_t serviceOpen(const std::string& serviceClass, std::uint32_t type, io_connect_t* connect) override;
    kern_return_t serviceClose(io_connect_t connect) override;
    kern_return_t callStructMethod(io_connect_t connect, std::uint32_t selector, const void* input,
                                   std::size_t inputSize, void* output, std::size_t* outputSize) override;
    kern_return_t callScalarMethod(io_connect_t connect, std::uint32_t selector,
                                   std::span<const std::uint64_t> input) override;
    std::vector<PropertyDict> matchingEntryProperties(const std::string& serviceClass) override;

private:
    std::shared_ptr<RemoteLink> link_;
};

}  // namespace kelvara::platform::sim
