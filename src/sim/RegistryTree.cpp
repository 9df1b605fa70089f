/*
 * Stores registry entries in a flat vector in insertion order and hands out IDs that pack the
 * tree's generation above a 24-bit, one-based index. Every lookup goes through node, which refuses
 * IDs of another generation, index 0 and indexes past the end. That is how parent, children,
 * conformsTo, classChain and properties all answer empty, nullopt or false for a stale or unknown
 * ID.
 */
#include "sim/RegistryTree.h"

#include <algorithm>

namespace kelvara::sim {

namespace {
// The low 24 bits of an Id hold the node index and the bits above hold the generation.
constexpr int kIndexBits = 24;
}

RegistryTree::Id RegistryTree::add(std::optional<Id> parent, std::vector<std::string> classChain,
                                   platform::PropertyDict properties) {
    // The index is one-based so that no valid ID has zero low bits; e.g. in generation 3 the first
    // node gets (3 << 24) | 1 = 50331649.
    Id id = (static_cast<Id>(generation_) << kIndexBits) | static_cast<Id>(nodes_.size() + 1);
    nodes_.push_back(Node{parent, std::move(classChain), std::move(properties), {}});
    if (parent) {
        // A parent is always added before its children.
        nodes_[(*parent & ((Id{1} << kIndexBits) - 1)) - 1].children.push_back(id);
    }
    return id;
}

const RegistryTree::Node* RegistryTree::node(Id entry) const {
    if ((entry >> kIndexBits) != generation_) return nullptr;
    Id index = entry & ((Id{1} << kIndexBits) - 1);
    // Index 0 is never handed out by add, so it is refused like an index past the end.
    if (index == 0 || index > nodes_.size()) return nullptr;
    return &nodes_[index - 1];
}

std::vector<RegistryTree::Id> RegistryTree::matching(const std::string& className) const {
    std::vector<Id> out;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const auto& chain = nodes_[i].classChain;
        if (std::find(chain.begin(), chain.end(), className) != chain.end()) {
            // IDs are rebuilt from the vector position exactly as add built them, so they compare
            // equal to add's results.
            out.push_back((static_cast<Id>(generation_) << kIndexBits) | static_cast<Id>(i + 1));
        }
    }
    return out;
}

std::optional<RegistryTree::Id> RegistryTree::parent(Id entry) const {
    const Node* n = node(entry);
    // The stored optional is returned as is, so both a root and an unknown ID give nullopt.
    return n ? n->parent : std::nullopt;
}

std::vector<RegistryTree::Id> RegistryTree::children(Id entry) const {
    const Node* n = node(entry);
    return n ? n->children : std::vector<Id>{};
}

bool RegistryTree::conformsTo(Id entry, const std::string& className) const {
    const Node* n = node(entry);
    return n && std::find(n->classChain.begin(), n->classChain.end(), className) != n->classChain.end();
}

std::vector<std::string> RegistryTree::classChain(Id entry) const {
    const Node* n = node(entry);
    return n ? n->classChain : std::vector<std::string>{};
}

std::optional<platform::PropertyDict> RegistryTree::properties(Id entry) const {
    const Node* n = node(entry);
    if (!n) return std::nullopt;
    return n->properties;
}

}  // namespace kelvara::sim
