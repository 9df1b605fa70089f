#pragma once
// The helper's small property-list files: read as a dictionary, written in
// binary form through the shared atomic write.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <plist/plist.h>

#include "base/PlistLimits.h"

namespace kelvara::helper {

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using Plist = std::unique_ptr<void, PlistFree>;

struct BinaryPlistFile {
    // The clamshell state and the sleep behaviour are a handful of plain
    // entries in one dictionary.
    static constexpr PlistLimits kLimits{64 * 1024, 8};

    // The file's root dictionary; null when the file is missing, empty,
    // beyond kLimits, not a property list or not a dictionary.
    static Plist readDictionary(const std::filesystem::path& path);
    // Nullopt on success, else the reason.
    static std::optional<std::string> write(const std::filesystem::path& path, plist_t root);
};

}  // namespace kelvara::helper
