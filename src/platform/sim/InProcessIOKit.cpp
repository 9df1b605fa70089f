#include "platform/sim/InProcessIOKit.h"

#include "sim/SmcBlock.h"

namespace kelvara::platform::sim {

namespace smc = kelvara::sim::smc;

kern_return_t InProcessIOKit::serviceOpen(const std::string& serviceClass, std::uint32_t type, io_connect_t* connect) {
    if (!connect) return kIOReturnBadArgument;
    *connect = 0;
    if (machine_.registryEntries(serviceClass).empty()) return kIOReturnNotFound;
    // Only the SMC has a user client here.
    if (serviceClass != "AppleSMC" || type != 0) return kIOReturnUnsupported;
    std::lock_guard lock(mutex_);
    io_connect_t handle = next_++;
    open_[handle] = serviceClass;
    *connect = handle;
    return kIOReturnSuccess;
}

kern_return_t InProcessIOKit::serviceClose(io_connect_t connect) {
    std::lock_guard lock(mutex_);
    return open_.erase(connect) ? kIOReturnSuccess : kIOReturnNotOpen;
}

kern_return_t InProcessIOKit::callStructMethod(io_connect_t connect, std::uint32_t selector, const void* input,
                                               std::size_t inputSize, void* output, std::size_t* outputSize) {
    {
        std::lock_guard lock(mutex_);
        if (!open_.count(connect)) return kIOReturnNotOpen;
    }
    if (selector != smc::kStructMethodSelector || inputSize != smc::kBlockSize || !outputSize ||
        *outputSize != smc::kBlockSize || !input || !output) {
        return kIOReturnBadArgument;
    }
    return machine_.smcCall(privileged_, selector, input, inputSize, output, outputSize);
}

std::vector<PropertyDict> InProcessIOKit::matchingEntryProperties(const std::string& serviceClass) {
    return machine_.registryEntries(serviceClass);
}

// Only the ports are in the iterable registry.
std::optional<std::vector<io_registry_entry_t>> InProcessIOKit::matchingEntries(const std::string& serviceClass) {
    return machine_.ports().registry()->matching(serviceClass);
}

std::optional<io_registry_entry_t> InProcessIOKit::parentEntry(io_registry_entry_t entry, const std::string& plane) {
    if (plane != kIOServicePlane) return std::nullopt;
    return machine_.ports().registry()->parent(entry);
}

std::vector<io_registry_entry_t> InProcessIOKit::childEntries(io_registry_entry_t entry, const std::string& plane) {
    if (plane != kIOServicePlane) return {};
    return machine_.ports().registry()->children(entry);
}

bool InProcessIOKit::conformsTo(io_registry_entry_t entry, const std::string& className) {
    return machine_.ports().registry()->conformsTo(entry, className);
}

std::optional<PropertyDict> InProcessIOKit::entryProperties(io_registry_entry_t entry) {
    return machine_.ports().registry()->properties(entry);
}

std::size_t InProcessIOKit::openConnectionCount() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

}  // namespace kelvara::platform::sim
