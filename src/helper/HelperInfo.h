#pragma once
// The helper's information property list. It is embedded in a section of
// the executable itself, so the plain program has a bundle dictionary, and
// it is read back from the executable file rather than from memory: what
// the version query answers is what was shipped.
#include <filesystem>
#include <optional>
#include <string>

#include "base/PlistLimits.h"
#include "platform/PropertyValue.h"

namespace kelvara::helper {

class HelperInfo {
public:
    // The executable's section that holds the property list (XML text).
    static constexpr const char* kSectionName = "__info_plist";
    // What it holds: about a dozen entries, an array inside the dictionary.
    static constexpr PlistLimits kPlistLimits{64 * 1024, 8};

    // The property list as compiled into this program.
    static const char* embeddedText();

    // The dictionary embedded in an executable; none when the file is not
    // an ELF executable, has no such section, or its text is not a
    // dictionary property list.
    static std::optional<platform::PropertyDict> readInfoDictionary(const std::filesystem::path& executable);
    // The running program's dictionary, read from /proc/self/exe.
    static std::optional<platform::PropertyDict> mainBundleInfoDictionary();

    // CFBundleShortVersionString of the running program when it is a text,
    // otherwise "unknown".
    static std::string shortVersion();
    static std::string shortVersion(const std::optional<platform::PropertyDict>& info);

    // The first requirement in SMAuthorizedClients of the running program.
    static std::optional<std::string> authorizedClientRequirement();
};

}  // namespace kelvara::helper
