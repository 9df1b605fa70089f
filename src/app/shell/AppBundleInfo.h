#pragma once
// The application's information property list, compiled into the program
// as the helper's is.
#include <optional>
#include <string>

#include "platform/PropertyValue.h"

namespace kelvara::app {

class AppBundleInfo {
public:
    static constexpr const char* kFallbackVersion = "1.0.0";

    // None when the embedded text is not a dictionary property list.
    static std::optional<platform::PropertyDict> infoDictionary();
    // "CFBundleShortVersionString" when it is a text, else "CFBundleVersion"
    // when that is, else "1.0.0".
    static std::string runningVersion(const std::optional<platform::PropertyDict>& info);
    static std::string runningVersion() { return runningVersion(infoDictionary()); }
};

}  // namespace kelvara::app
