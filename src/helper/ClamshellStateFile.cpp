/*
 * Stores the clamshell state as a binary dictionary with a boolean flag and the boot session as a
 * string. load tells a missing file, which gives an empty result, from one that exists but does
 * not read. Such a file is set aside and reported as damaged. save refuses a boot session that
 * read would reject, then writes the dictionary atomically.
 */
#include "helper/ClamshellStateFile.h"

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "base/PlistText.h"
#include "helper/BinaryPlistFile.h"

namespace kelvara::helper {

namespace {

constexpr const char* kClamshellComponent = "KelvaraHelper";

std::optional<ClamshellState> read(const std::filesystem::path& path) {
    Plist root = BinaryPlistFile::readDictionary(path);
    if (!root) return std::nullopt;
    plist_t flag = plist_dict_get_item(root.get(), "clamshellSleepDisabledByUs");
    plist_t boot = plist_dict_get_item(root.get(), "bootSessionUUID");
    // Both entries must be present with the expected types; anything else counts the whole file as
    // damaged.
    if (!flag || plist_get_node_type(flag) != PLIST_BOOLEAN || !boot || plist_get_node_type(boot) != PLIST_STRING) {
        return std::nullopt;
    }
    // Read through plistString, so text with a NUL or bad bytes gives nullopt and the file counts
    // as damaged.
    auto bootSession = plistString(boot);
    if (!bootSession) return std::nullopt;
    std::uint8_t disabled = 0;
    plist_get_bool_val(flag, &disabled);
    return ClamshellState{disabled != 0, std::move(*bootSession)};
}

}  // namespace

ClamshellStateFile::Loaded ClamshellStateFile::load(const std::filesystem::path& path) {
    std::error_code ec;
    // An error while checking is treated like a missing file, so nothing is moved aside.
    if (!std::filesystem::exists(path, ec)) return {};
    if (auto state = read(path)) return {state, false};
    auto aside = AtomicFile::moveAside(path, ".damaged", ec);
    if (!aside) {
        Log::writef(kClamshellComponent, "合盖禁睡记录已损坏且无法移开（%s）", ec.message().c_str());
    } else {
        Log::writef(kClamshellComponent, "合盖禁睡记录已损坏，已另存为 %s", aside->c_str());
    }
    // damaged is true even when the move failed and the file is still in place.
    return {std::nullopt, true};
}

std::optional<std::string> ClamshellStateFile::save(const std::filesystem::path& path, const ClamshellState& state) {
    // The next load would set the file aside as damaged.
    if (!isPlistText(state.bootSession)) return std::string("the boot session is not text");
    Plist root(plist_new_dict());
    plist_dict_set_item(root.get(), "clamshellSleepDisabledByUs", plist_new_bool(state.disabledByUs));
    plist_dict_set_item(root.get(), "bootSessionUUID", plist_new_string(state.bootSession.c_str()));
    return BinaryPlistFile::write(path, root.get());
}

}  // namespace kelvara::helper
