/*
 * Builds the two exported JSON documents from the preference domain and the bundle's information
 * dictionary, then serialises and writes them. Values pass through jsonSafe recursively, and
 * cleanedSettings filters keys. The document builders add the timestamp and version fields,
 * serialize turns the tree into text or none, and write replaces the target file. Callers go
 * document, then serialize, then write, checking each optional.
 */
#include "app/settings/SettingsExport.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "base/AtomicFile.h"

namespace kelvara::app {

using platform::PropertyValue;

bool SettingsExport::isSystemKey(const std::string& key) {
    for (const char* prefix : {"Apple", "NS", "AK", "CF", "kCF"}) {
        // A case-sensitive prefix match: "NSWindow Frame" is dropped, but "nsWindow" is kept.
        if (key.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

std::optional<nlohmann::json> SettingsExport::jsonSafe(const PropertyValue& value) {
    switch (value.kind()) {
        case PropertyValue::Kind::String: return nlohmann::json(*value.asString());
        case PropertyValue::Kind::Boolean: return nlohmann::json(*value.asBoolean());
        case PropertyValue::Kind::Integer: return nlohmann::json(*value.asInteger());
        case PropertyValue::Kind::Real: {
            // JSON has no NaN or infinity; one such value must not spoil the rest.
            const double d = *value.asReal();
            if (!std::isfinite(d)) return std::nullopt;
            return nlohmann::json(d);
        }
        case PropertyValue::Kind::Array: {
            auto out = nlohmann::json::array();
            for (const auto& item : *value.asArray()) {
                // Unsafe members are skipped, not replaced, so [1, NaN, 2] becomes [1, 2] and
                // later indexes shift; an array or dictionary left empty is still kept.
                if (auto safe = jsonSafe(item)) out.push_back(std::move(*safe));
            }
            return out;
        }
        case PropertyValue::Kind::Dict: {
            auto out = nlohmann::json::object();
            for (const auto& [key, item] : *value.asDict()) {
                if (auto safe = jsonSafe(item)) out[key] = std::move(*safe);
            }
            return out;
        }
        case PropertyValue::Kind::Data:
        case PropertyValue::Kind::Date: break;
    }
    // Data and dates end here with none, as does any kind outside the switch.
    return std::nullopt;
}

nlohmann::json SettingsExport::cleanedSettings(const platform::PropertyDict& domain) {
    auto out = nlohmann::json::object();
    for (const auto& [key, value] : domain) {
        if (isSystemKey(key)) continue;
        if (auto safe = jsonSafe(value)) out[key] = std::move(*safe);
    }
    return out;
}

std::string SettingsExport::bundleText(const platform::PropertyDict& info, const char* key) {
    auto it = info.find(key);
    // Missing keys and non-text values alike read "-".
    if (it == info.end() || !it->second.asString()) return "-";
    return *it->second.asString();
}

std::string SettingsExport::isoDate(WallTime t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    // "YYYY-MM-DDTHH:MM:SSZ" is 20 characters plus the terminator, within the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string SettingsExport::nameStamp(WallTime t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    // Local time, so machines in different zones stamp the same moment differently.
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

nlohmann::json SettingsExport::settingsDocument(WallTime generatedAt, const platform::PropertyDict& info,
                                                const platform::PropertyDict& domain) {
    // nlohmann::json's default object keeps its keys sorted, so the output order is fixed whatever
    // order they are given in here.
    return {{"generatedAt", isoDate(generatedAt)},
            {"appVersion", bundleText(info, "CFBundleShortVersionString")},
            {"build", bundleText(info, "CFBundleVersion")},
            {"settings", cleanedSettings(domain)}};
}

nlohmann::json SettingsExport::debugDocument(WallTime generatedAt, const platform::PropertyDict& info,
                                             const std::string& diagnostics) {
    return {{"generatedAt", isoDate(generatedAt)},
            {"appVersion", bundleText(info, "CFBundleShortVersionString")},
            {"build", bundleText(info, "CFBundleVersion")},
            {"diagnostics", diagnostics}};
}

// Any json exception raised while dumping, not only one for invalid UTF-8, turns into none.
std::optional<std::string> SettingsExport::serialize(const nlohmann::json& document) {
    try {
        // Non-ASCII stays as UTF-8; a text that is not UTF-8 fails here.
        return document.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> SettingsExport::write(const std::filesystem::path& path, const std::string& bytes) {
    // The folder is the user's; it is never created here.
    std::error_code ec;
    // is_directory with an error code does not throw; a missing folder, or one whose status cannot
    // be read, is reported as the ENOENT text instead.
    if (!std::filesystem::is_directory(path.parent_path(), ec)) return std::string(std::strerror(ENOENT));
    return AtomicFile::write(path, bytes);
}

}  // namespace kelvara::app
