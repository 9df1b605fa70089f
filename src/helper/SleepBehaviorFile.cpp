/*
 * Maps SleepBehaviorConfig to and from a binary property-list dictionary through BinaryPlistFile.
 * The two flags are stored as boolean nodes and chargeLimit as an unsigned-integer node. load
 * needs all three keys with exactly those node types and otherwise gives nothing; save always
 * writes a fresh dictionary.
 */
#include "helper/SleepBehaviorFile.h"

#include "helper/BinaryPlistFile.h"

namespace kelvara::helper {

namespace {

std::optional<bool> boolean(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_BOOLEAN) return std::nullopt;
    std::uint8_t v = 0;
    plist_get_bool_val(node, &v);
    return v != 0;
}

// Only an unsigned-integer node is accepted. A chargeLimit of -1 is saved as 18446744073709551615
// and comes back as -1 through this cast.
std::optional<std::int64_t> integer(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_UINT) return std::nullopt;
    std::uint64_t v = 0;
    plist_get_uint_val(node, &v);
    // Stored as the signed integer it was written as.
    return static_cast<std::int64_t>(v);
}

}  // namespace

std::optional<SleepBehaviorConfig> SleepBehaviorFile::load(const std::filesystem::path& path) {
    Plist root = BinaryPlistFile::readDictionary(path);
    if (!root) return std::nullopt;
    auto stop = boolean(root.get(), "stopChargingOnSleep");
    auto prevent = boolean(root.get(), "preventSleepAboveLimit");
    auto limit = integer(root.get(), "chargeLimit");
    // One missing or mistyped key rejects the whole file; there are no per-field defaults.
    if (!stop || !prevent || !limit) return std::nullopt;
    return SleepBehaviorConfig{*stop, *prevent, *limit};
}

std::optional<std::string> SleepBehaviorFile::save(const std::filesystem::path& path, const SleepBehaviorConfig& config) {
    Plist root(plist_new_dict());
    plist_dict_set_item(root.get(), "stopChargingOnSleep", plist_new_bool(config.stopChargingOnSleep));
    plist_dict_set_item(root.get(), "preventSleepAboveLimit", plist_new_bool(config.preventSleepAboveLimit));
    plist_dict_set_item(root.get(), "chargeLimit", plist_new_uint(static_cast<std::uint64_t>(config.chargeLimit)));
    return BinaryPlistFile::write(path, root.get());
}

}  // namespace kelvara::helper
