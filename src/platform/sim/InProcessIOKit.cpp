/*
 * Maps IOKit calls onto the Machine. Opening a service requires registry entries for the class, a
 * user client for it and type 0, and records the connection in open_. Struct calls go only to
 * AppleSMC connections, with fixed block sizes. Scalar calls go only to IOPMrootDomain
 * connections. Both pass the privileged flag to the machine. Registry walking delegates to the
 * ports registry.
 */
#include "platform/sim/InProcessIOKit.h"

#include "sim/SmcBlock.h"

namespace kelvara::platform::sim {

namespace smc = kelvara::sim::smc;

kern_return_t InProcessIOKit::serviceOpen(const std::string& serviceClass, std::uint32_t type, io_connect_t* connect) {
    if (!connect) return kIOReturnBadArgument;
    *connect = 0;
    // *connect was zeroed above, so every failure below leaves it 0. A missing service answers
    // NotFound before an unsupported class or nonzero type answers Unsupported.
    if (machine_.registryEntries(serviceClass).empty()) return kIOReturnNotFound;
    if (!kelvara::sim::UserClientTable::hasUserClient(serviceClass) || type != 0) return kIOReturnUnsupported;
    *connect = open_.open(serviceClass);
    return kIOReturnSuccess;
}

kern_return_t InProcessIOKit::serviceClose(io_connect_t connect) {
    return open_.close(connect) ? kIOReturnSuccess : kIOReturnNotOpen;
}

kern_return_t InProcessIOKit::callStructMethod(io_connect_t connect, std::uint32_t selector, const void* input,
                                               std::size_t inputSize, void* output, std::size_t* outputSize) {
    // A connection that is not open, or is open to another class, fails with whatever status check
    // returns.
    if (auto kr = open_.check(connect, "AppleSMC"); kr != kIOReturnSuccess) return kr;
    // outputSize is tested for null before it is dereferenced; both sizes must equal kBlockSize
    // exactly.
    if (selector != smc::kStructMethodSelector || inputSize != smc::kBlockSize || !outputSize ||
        *outputSize != smc::kBlockSize || !input || !output) {
        return kIOReturnBadArgument;
    }
    return machine_.smcCall(privileged_, selector, input, inputSize, output, outputSize);
}

kern_return_t InProcessIOKit::callScalarMethod(io_connect_t connect, std::uint32_t selector,
                                               std::span<const std::uint64_t> input) {
    if (auto kr = open_.check(connect, "IOPMrootDomain"); kr != kIOReturnSuccess) return kr;
    // The span's values are copied into a new container for rootDomainCall.
    return machine_.power().rootDomainCall(privileged_, selector, {input.begin(), input.end()});
}

std::vector<PropertyDict> InProcessIOKit::matchingEntryProperties(const std::string& serviceClass) {
    return machine_.registryEntries(serviceClass);
}

// Only the ports are in the iterable registry.
std::optional<std::vector<io_registry_entry_t>> InProcessIOKit::matchingEntries(const std::string& serviceClass) {
    return machine_.ports().registry()->matching(serviceClass);
}

std::optional<io_registry_entry_t> InProcessIOKit::parentEntry(io_registry_entry_t entry, const std::string& plane) {
    // Only the service plane is modelled; any other plane has no parent, and childEntries below
    // answers empty.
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

}  // namespace kelvara::platform::sim
