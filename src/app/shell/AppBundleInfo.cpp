/*
 * Keeps the application's information property list as XML text compiled into the program, turns
 * it into a property dictionary with libplist, and reads the running version from that dictionary.
 */
#include "app/shell/AppBundleInfo.h"

#include <plist/plist.h>

#include <cstring>

#include "base/PlistText.h"
#include "shared/HelperIdentity.h"

#ifndef KELVARA_APP_SHORT_VERSION
#error "the build names the application's version"
#endif

namespace kelvara::app {

namespace {

// The version and identifier macros join the literal at compile time; used keeps the array emitted
// in its named section.
__attribute__((used, section("__info_plist"))) const char kInfoPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n"
    "\t<key>CFBundleExecutable</key>\n\t<string>Kelvara</string>\n"
    "\t<key>CFBundleIdentifier</key>\n\t<string>" KELVARA_APP_IDENTIFIER "</string>\n"
    "\t<key>CFBundleName</key>\n\t<string>Kelvara</string>\n"
    "\t<key>CFBundlePackageType</key>\n\t<string>APPL</string>\n"
    "\t<key>CFBundleShortVersionString</key>\n\t<string>" KELVARA_APP_SHORT_VERSION "</string>\n"
    "\t<key>CFBundleVersion</key>\n\t<string>" KELVARA_APP_BUNDLE_VERSION "</string>\n"
    "\t<key>LSMinimumSystemVersion</key>\n\t<string>12.0</string>\n"
    "\t<key>LSUIElement</key>\n\t<true/>\n"
    "</dict>\n</plist>\n";

// Gives a value only when the dictionary exists, holds the key, and the value there is a string.
std::optional<std::string> text(const std::optional<platform::PropertyDict>& info, const char* key) {
    if (!info) return std::nullopt;
    auto it = info->find(key);
    if (it == info->end() || !it->second.isString()) return std::nullopt;
    return *it->second.asString();
}

}  // namespace

std::optional<platform::PropertyDict> AppBundleInfo::infoDictionary() {
    plist_t root = nullptr;
    // A failed parse leaves root null, which gives none.
    plist_from_xml(kInfoPlist, static_cast<uint32_t>(std::strlen(kInfoPlist)), &root);
    if (!root) return std::nullopt;
    std::optional<platform::PropertyDict> dict;
    if (plist_get_node_type(root) == PLIST_DICT) {
        dict.emplace();
        // Only string and boolean values are kept; values of any other type, and keys that do not
        // read as text, are dropped.
        for (const auto& [keyNode, value] : plistEntries(root)) {
            auto key = plistKey(keyNode);
            if (!key) continue;
            if (auto s = plistString(value)) {
                (*dict)[*key] = platform::PropertyValue::string(std::move(*s));
            } else if (plist_get_node_type(value) == PLIST_BOOLEAN) {
                std::uint8_t b = 0;
                plist_get_bool_val(value, &b);
                (*dict)[*key] = platform::PropertyValue::boolean(b != 0);
            }
        }
    }
    // Freed on every path after the walk, including a root that is not a dictionary, which then
    // returns none.
    plist_free(root);
    return dict;
}

std::string AppBundleInfo::runningVersion(const std::optional<platform::PropertyDict>& info) {
    if (auto v = text(info, "CFBundleShortVersionString")) return *v;
    if (auto v = text(info, "CFBundleVersion")) return *v;
    return kFallbackVersion;
}

}  // namespace kelvara::app
