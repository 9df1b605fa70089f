#pragma once
// IOKit over a Machine in the same process: the AppleSMC and power root
// domain user clients and the registry's property dictionaries.
#include <map>
#include <mutex>

#include "platform/IOKit.h"
#include "sim/Machine.h"

namespace kelvara::platform::sim {

class InProcessIOKit final : public IOKit {
public:
    InProcessIOKit(kelvara::sim::Machine& machine, bool privileged) : machine_(machine), privileged_(privileged) {}

    kern_return_t serviceOpen(const std::string& serviceClass, std::uint32_t type, io_connect_t* connect) override;
    kern_return_t serviceClose(io_connect_t connect) override;
    kern_return_t callStructMethod(io_connect_t connect, std::uint32_t selector, const void* input,
                                   std::size_t inputSize, void* output, std::size_t* outputSize) override;
    kern_return_t callScalarMethod(io_connect_t connect, std::uint32_t selector,
                                   std::span<const std::uint64_t> input) override;
    std::vector<PropertyDict> matchingEntryProperties(const std::string& serviceClass) override;
    std::optional<std::vector<io_registry_entry_t>> matchingEntries(const std::string& serviceClass) override;
    std::optional<io_registry_entry_t> parentEntry(io_registry_entry_t entry, const std::string& plane) override;
    std::vector<io_registry_entry_t> childEntries(io_registry_entry_t entry, const std::string& plane) override;
    bool conformsTo(io_registry_entry_t entry, const std::string& className) override;
    std::optional<PropertyDict> entryProperties(io_registry_entry_t entry) override;

    std::size_t openConnectionCount() const;

private:
    kelvara::sim::Machine& machine_;
    bool privileged_;
    mutable std::mutex mutex_;
    std::map<io_connect_t, std::string> open_;
    io_connect_t next_ = 0x1a03;
};

}  // namespace kelvara::platform::sim
