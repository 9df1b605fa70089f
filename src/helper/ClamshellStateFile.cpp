#include "helper/ClamshellStateFile.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

#include <plist/plist.h>

#include "base/AtomicFile.h"

namespace kelvara::helper {

namespace {

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using Plist = std::unique_ptr<void, PlistFree>;

}  // namespace

std::optional<ClamshellState> ClamshellStateFile::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
    Plist root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
    plist_t flag = plist_dict_get_item(root.get(), "clamshellSleepDisabledByUs");
    plist_t boot = plist_dict_get_item(root.get(), "bootSessionUUID");
    if (!flag || plist_get_node_type(flag) != PLIST_BOOLEAN || !boot || plist_get_node_type(boot) != PLIST_STRING) {
        return std::nullopt;
    }
    std::uint8_t disabled = 0;
    plist_get_bool_val(flag, &disabled);
    char* text = nullptr;
    plist_get_string_val(boot, &text);
    ClamshellState state{disabled != 0, text ? text : ""};
    std::free(text);
    return state;
}

std::optional<std::string> ClamshellStateFile::save(const std::filesystem::path& path, const ClamshellState& state) {
    Plist root(plist_new_dict());
    plist_dict_set_item(root.get(), "clamshellSleepDisabledByUs", plist_new_bool(state.disabledByUs));
    plist_dict_set_item(root.get(), "bootSessionUUID", plist_new_string(state.bootSession.c_str()));
    char* data = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &data, &length);
    if (!data) return std::string("the state could not be encoded");
    std::string bytes(data, length);
    plist_to_bin_free(data);
    return AtomicFile::write(path, bytes);
}

}  // namespace kelvara::helper
