#pragma once
// The two files the general page writes: the settings file (the whole
// preference domain, cleaned so that JSON can hold it) and the debug file
// (version and system facts). UTF-8 JSON, pretty-printed with sorted keys,
// replaced whole. No Qt; main thread.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/Clock.h"
#include "platform/PropertyValue.h"

namespace kelvara::app {

class SettingsExport {
public:
    // Preference keys that belong to the system's frameworks.
    static bool isSystemKey(const std::string& key);

    // A value JSON can hold, or none: texts, Booleans and finite numbers as
    // they are; arrays and dictionaries with their safe members only; dates,
    // data and numbers that are not finite dropped.
    static std::optional<nlohmann::json> jsonSafe(const platform::PropertyValue& value);
    // The domain without system keys, every value through jsonSafe.
    static nlohmann::json cleanedSettings(const platform::PropertyDict& domain);

    // The bundle's information value, or "-".
    static std::string bundleText(const platform::PropertyDict& info, const char* key);
    // ISO 8601 in UTC, whole seconds, "Z".
    static std::string isoDate(WallTime t);
    // "yyyyMMdd-HHmmss" in local time.
    static std::string nameStamp(WallTime t);

    static nlohmann::json settingsDocument(WallTime generatedAt, const platform::PropertyDict& info,
                                           const platform::PropertyDict& domain);
    static nlohmann::json debugDocument(WallTime generatedAt, const platform::PropertyDict& info,
                                        const std::string& diagnostics);

    // Serialised; none when the document cannot be written as JSON.
    static std::optional<std::string> serialize(const nlohmann::json& document);
    // Replaces path whole, in its existing folder. None on success, else the
    // system's description; an earlier file stays on failure and no
    // temporary file is left.
    static std::optional<std::string> write(const std::filesystem::path& path, const std::string& bytes);
};

}  // namespace kelvara::app
