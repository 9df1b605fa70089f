#pragma once
// The kernel's I/O services as the Parts use them: user clients opened by
// service class and called with structure methods, and the registry's
// entries read as typed property dictionaries.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/PropertyValue.h"

namespace kelvara::platform {

using kern_return_t = std::int32_t;
using io_connect_t = std::uint32_t;

constexpr kern_return_t kIOReturnSuccess = 0;
constexpr kern_return_t kIOReturnError = static_cast<kern_return_t>(0xe00002bc);
constexpr kern_return_t kIOReturnNoDevice = static_cast<kern_return_t>(0xe00002c0);
constexpr kern_return_t kIOReturnNotPrivileged = static_cast<kern_return_t>(0xe00002c1);
constexpr kern_return_t kIOReturnBadArgument = static_cast<kern_return_t>(0xe00002c2);
constexpr kern_return_t kIOReturnUnsupported = static_cast<kern_return_t>(0xe00002c7);
constexpr kern_return_t kIOReturnNotOpen = static_cast<kern_return_t>(0xe00002cd);
constexpr kern_return_t kIOReturnNotFound = static_cast<kern_return_t>(0xe00002f0);
constexpr kern_return_t kIOReturnNotPermitted = static_cast<kern_return_t>(0xe00002e2);
// The kernel's general failure code (KERN_FAILURE).
constexpr kern_return_t kKernFailure = 5;

class IOKit {
public:
    virtual ~IOKit() = default;

    // Opens a user client of the given type on the first service of the
    // class; kIOReturnNotFound when there is no such service.
    virtual kern_return_t serviceOpen(const std::string& serviceClass, std::uint32_t type,
                                      io_connect_t* connect) = 0;
    virtual kern_return_t serviceClose(io_connect_t connect) = 0;
    // *outputSize holds the output buffer's size on entry and the size the
    // driver wrote on return.
    virtual kern_return_t callStructMethod(io_connect_t connect, std::uint32_t selector, const void* input,
                                           std::size_t inputSize, void* output, std::size_t* outputSize) = 0;

    // Scalar methods with no outputs (the power root domain's). A user
    // client without them answers kIOReturnUnsupported.
    virtual kern_return_t callScalarMethod(io_connect_t connect, std::uint32_t selector,
                                           std::span<const std::uint64_t> input) {
        (void)connect, (void)selector, (void)input;
        return kIOReturnUnsupported;
    }

    // Whether a service of the class is registered (the matching look-up).
    bool hasMatchingService(const std::string& serviceClass) { return !matchingEntryProperties(serviceClass).empty(); }

    // The properties of every registry entry of the class, in registry
    // order: an empty list when none matches.
    virtual std::vector<PropertyDict> matchingEntryProperties(const std::string& serviceClass) = 0;
};

}  // namespace kelvara::platform
