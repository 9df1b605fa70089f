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
// A registry entry by its ID; entries are values here, so releasing one is
// dropping the number.
using io_registry_entry_t = std::uint64_t;

constexpr const char* kIOServicePlane = "IOService";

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

    // Registry iteration. The defaults describe a registry without such
    // entries. Entries that conform to the class, in registry order;
    // nothing when the look-up itself fails.
    virtual std::optional<std::vector<io_registry_entry_t>> matchingEntries(const std::string& serviceClass) {
        (void)serviceClass;
        return std::vector<io_registry_entry_t>{};
    }
    // The entry's parent in the plane; nothing for a root or a gone entry.
    virtual std::optional<io_registry_entry_t> parentEntry(io_registry_entry_t entry, const std::string& plane) {
        (void)entry;
        (void)plane;
        return std::nullopt;
    }
    // The entry's direct children in the plane, in registry order.
    virtual std::vector<io_registry_entry_t> childEntries(io_registry_entry_t entry, const std::string& plane) {
        (void)entry;
        (void)plane;
        return {};
    }
    // Whether the entry's class is the class or derives from it.
    virtual bool conformsTo(io_registry_entry_t entry, const std::string& className) {
        (void)entry;
        (void)className;
        return false;
    }
    // All the entry's properties as one dictionary; nothing when they cannot
    // be created.
    virtual std::optional<PropertyDict> entryProperties(io_registry_entry_t entry) {
        (void)entry;
        return std::nullopt;
    }
};

}  // namespace kelvara::platform
