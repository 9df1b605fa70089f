#pragma once
// How large and how deeply nested a property list we did not write may be,
// measured before libplist reads it. libplist's binary reader recurses once
// per level and compares each level with every level above it, so its time
// grows with the square of the depth; it copies an object once for every
// reference to it, so a few hundred bytes of shared arrays unfold into
// millions of nodes; and it frees a tree recursively. Each reader states
// what its own files hold at most, generously, and nothing beyond that
// reaches libplist.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <plist/plist.h>

namespace kelvara {

enum class PlistRefusal {
    tooLarge,  // the file itself
    // The file is within the size limit, but the tree its shared objects
    // unfold into is not.
    unfoldsTooLarge,
    tooDeep,
    malformed,  // a binary layout libplist would refuse: out of bounds, or a container inside itself
};

struct PlistLimits {
    std::size_t maxBytes;
    // Containers on the deepest path: a dictionary of plain values is 1.
    int maxDepth;

    // Why libplist may not read the bytes; nullopt when they are within the
    // limits. Binary lists are measured over their offset table, anything
    // else as the XML libplist takes it; linear in the size either way.
    std::optional<PlistRefusal> check(std::string_view bytes) const;

    // The bytes read as plist_from_memory reads them once check passes them;
    // null otherwise, with the refusal in `refusal` when there was one.
    plist_t parse(std::string_view bytes, std::optional<PlistRefusal>* refusal = nullptr) const;

    // A file's bytes, at most maxBytes + 1 of them: enough for check to see
    // that it is too large. Nullopt when it cannot be read or is not a
    // regular file (a FIFO, a device, a folder), which it never waits on.
    std::optional<std::string> readFile(const std::filesystem::path& path) const;
};

}  // namespace kelvara
