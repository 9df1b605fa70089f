/*
 * Reads a file within kLimits and keeps it only if its root is a dictionary. Encodes a tree to
 * binary before handing the bytes to AtomicFile.
 */
#include "helper/BinaryPlistFile.h"

#include <cstdint>

#include "base/AtomicFile.h"

namespace kelvara::helper {

Plist BinaryPlistFile::readDictionary(const std::filesystem::path& path) {
    auto bytes = kLimits.readFile(path);
    if (!bytes) return nullptr;
    Plist root(kLimits.parse(*bytes));
    // A root of another kind is freed by Plist when it goes out of scope.
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return nullptr;
    return root;
}

std::optional<std::string> BinaryPlistFile::write(const std::filesystem::path& path, plist_t root) {
    char* data = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &data, &length);
    if (!data) return std::string("the property list could not be encoded");
    // The encoder's buffer is copied and freed before the write, so it is released whatever the
    // write returns.
    std::string bytes(data, length);
    plist_to_bin_free(data);
    return AtomicFile::write(path, bytes);
}

}  // namespace kelvara::helper
