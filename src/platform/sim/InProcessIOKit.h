/*
 * IOKit over a Machine in the same process. Connection handles come from next_ and are tracked in
 * open_, which the calls check. privileged_ is fixed at construction and passed to the machine's
 * SMC and power calls.
 */
#pragma once
// IOKit over a Machine in the same process: the AppleSMC and power root
// domain user clients and the registry's property dictionaries.
#include <atomic>

#include "platform/IOKit.h"
#include "sim/Machine.h"
#include "sim/UserClientTable.h"

namespace kelvara::platform::sim {

class InProcessIOKit final : public IOKit {
public:
    // The machine is held by reference and must outlive this object.
    InProcessIOKit(kelvara::sim::Machine& machine, bool privileged)
        : machine_(machine), privileged_(privileged), open_(next_) {}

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

    std::size_t openConnectionCount() const { return open_.size(); }

private:
    kelvara::sim::Machine& machine_;
    bool privileged_;
    // Declared before open_, which is constructed from it, so it is initialised first.
    std::atomic<io_connect_t> next_{0x1a03};
    kelvara::sim::UserClientTable open_;
};

}  // namespace kelvara::platform::sim
