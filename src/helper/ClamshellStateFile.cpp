#include "helper/ClamshellStateFile.h"

#include <cstdlib>

#include "helper/BinaryPlistFile.h"

namespace kelvara::helper {

std::optional<ClamshellState> ClamshellStateFile::load(const std::filesystem::path& path) {
    Plist root = BinaryPlistFile::readDictionary(path);
    if (!root) return std::nullopt;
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
    return BinaryPlistFile::write(path, root.get());
}

}  // namespace kelvara::helper
