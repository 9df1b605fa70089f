#pragma once
// IOKit of the simulated Mac through kelvara-simd. User-client handles are
// the daemon's, bound to this process's connection; a lost link answers
// kIOReturnNoDevice.
#include <map>
#include <memory>
#include <mutex>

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
    std::optional<std::vector<io_registry_entry_t>> matchingEntries(const std::string& serviceClass) override;
    std::optional<io_registry_entry_t> parentEntry(io_registry_entry_t entry, const std::string& plane) override;
    std::vector<io_registry_entry_t> childEntries(io_registry_entry_t entry, const std::string& plane) override;
    bool conformsTo(io_registry_entry_t entry, const std::string& className) override;
    std::optional<PropertyDict> entryProperties(io_registry_entry_t entry) override;

private:
    // An entry's classes and properties as a list that named it brought
    // them, and its place in the service plane when a look-up by class
    // brought the tree around its matches. An entry ID never changes its
    // content, so they stand until the next look-up by class starts a new walk.
    struct Record {
        std::vector<std::string> classes;
        std::optional<PropertyDict> properties;
        bool placed = false;
        std::optional<io_registry_entry_t> parent;
        std::vector<io_registry_entry_t> children;
    };
    void remember(const nlohmann::json& reply);
    std::optional<Record> recorded(io_registry_entry_t entry);

    std::shared_ptr<RemoteLink> link_;
    std::mutex recordsMutex_;
    std::map<io_registry_entry_t, Record> records_;
};

}  // namespace kelvara::platform::sim
