#pragma once
// A snapshot of part of the I/O registry: entries with a class chain (the
// class first, then its superclasses), properties, one parent and ordered
// children in the service plane. Entry IDs carry the snapshot's generation,
// so an ID from an older snapshot names nothing in a newer one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/PropertyValue.h"

namespace kelvara::sim {

class RegistryTree {
public:
    using Id = std::uint64_t;

    explicit RegistryTree(std::uint32_t generation) : generation_(generation) {}

    // parent nullopt: a root.
    Id add(std::optional<Id> parent, std::vector<std::string> classChain, platform::PropertyDict properties);

    // Entries conforming to the class, in the order they were added.
    std::vector<Id> matching(const std::string& className) const;
    std::optional<Id> parent(Id entry) const;
    std::vector<Id> children(Id entry) const;
    bool conformsTo(Id entry, const std::string& className) const;
    // The class, then its superclasses; empty for an unknown entry.
    std::vector<std::string> classChain(Id entry) const;
    std::optional<platform::PropertyDict> properties(Id entry) const;

private:
    struct Node {
        std::optional<Id> parent;
        std::vector<std::string> classChain;
        platform::PropertyDict properties;
        std::vector<Id> children;
    };
    const Node* node(Id entry) const;

    std::uint32_t generation_;
    std::vector<Node> nodes_;
};

}  // namespace kelvara::sim
