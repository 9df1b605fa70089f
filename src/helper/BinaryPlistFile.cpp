#include "helper/BinaryPlistFile.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>

#include "base/AtomicFile.h"

namespace kelvara::helper {

Plist BinaryPlistFile::readDictionary(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
    Plist root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return nullptr;
    return root;
}

std::optional<std::string> BinaryPlistFile::write(const std::filesystem::path& path, plist_t root) {
    char* data = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &data, &length);
    if (!data) return std::string("the property list could not be encoded");
    std::string bytes(data, length);
    plist_to_bin_free(data);
    return AtomicFile::write(path, bytes);
}

}  // namespace kelvara::helper
