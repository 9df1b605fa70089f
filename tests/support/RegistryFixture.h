/*
 * Stands in for the platform IOKit interface in tests by answering registry queries from an
 * in-memory tree. Tests build entries with add, then the registry queries read that tree. Service
 * opening, closing and method calls return fixed error codes, and matchingEntryProperties returns
 * an empty list. Setting lookupFails or marking ids unreadable makes look-ups or property reads
 * fail, so tests can exercise error paths.
 */
#pragma once
// An I/O registry built by hand for tests: a tree of typed entries, some of
// which can be made unreadable, and a look-up that can be made to fail.
#include <set>

#include "platform/IOKit.h"
#include "sim/RegistryTree.h"

namespace kelvara::test {

class RegistryFixture final : public platform::IOKit {
public:
    using Id = sim::RegistryTree::Id;

    sim::RegistryTree tree{1};
    // Ids listed here make entryProperties return nullopt, while the tree still reports those
    // entries as matches, parents and children.
    std::set<Id> unreadable;
    // When true, matchingEntries returns nullopt, which is distinct from the empty list that means
    // no entry matched.
    bool lookupFails = false;

    // Returns the id the tree assigns to the new entry.
    Id add(std::optional<Id> parent, std::vector<std::string> classChain, platform::PropertyDict properties = {}) {
        return tree.add(parent, std::move(classChain), std::move(properties));
    }

    platform::kern_return_t serviceOpen(const std::string&, std::uint32_t, platform::io_connect_t*) override {
        return platform::kIOReturnNotFound;
    }
    platform::kern_return_t serviceClose(platform::io_connect_t) override { return platform::kIOReturnNotOpen; }
    platform::kern_return_t callStructMethod(platform::io_connect_t, std::uint32_t, const void*, std::size_t, void*,
                                             std::size_t*) override {
        return platform::kIOReturnNotOpen;
    }
    std::vector<platform::PropertyDict> matchingEntryProperties(const std::string&) override { return {}; }

    std::optional<std::vector<platform::io_registry_entry_t>> matchingEntries(const std::string& className) override {
        if (lookupFails) return std::nullopt;
        return tree.matching(className);
    }
    std::optional<platform::io_registry_entry_t> parentEntry(platform::io_registry_entry_t entry,
                                                             const std::string& plane) override {
        // Only the service plane is modelled, so any other plane yields no parent here and no
        // children below.
        if (plane != platform::kIOServicePlane) return std::nullopt;
        return tree.parent(entry);
    }
    std::vector<platform::io_registry_entry_t> childEntries(platform::io_registry_entry_t entry,
                                                            const std::string& plane) override {
        if (plane != platform::kIOServicePlane) return {};
        return tree.children(entry);
    }
    bool conformsTo(platform::io_registry_entry_t entry, const std::string& className) override {
        return tree.conformsTo(entry, className);
    }
    std::optional<platform::PropertyDict> entryProperties(platform::io_registry_entry_t entry) override {
        if (unreadable.count(entry)) return std::nullopt;
        return tree.properties(entry);
    }
};

}  // namespace kelvara::test
