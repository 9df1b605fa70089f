#pragma once
// sleep-behavior.plist: the sleep configuration the application last pushed,
// a binary property list with exactly three keys.
#include <filesystem>
#include <optional>
#include <string>

namespace kelvara::helper {

struct SleepBehaviorConfig {
    bool stopChargingOnSleep = false;
    bool preventSleepAboveLimit = false;
    std::int64_t chargeLimit = 80;
    bool operator==(const SleepBehaviorConfig&) const = default;
};

struct SleepBehaviorFile {
    static constexpr const char* kFileName = "sleep-behavior.plist";

    // Nullopt when the file is missing, unreadable, not a property list, or
    // lacks a key or has one of the wrong type.
    static std::optional<SleepBehaviorConfig> load(const std::filesystem::path& path);
    // Replaces the file whole; nullopt on success, else the reason.
    static std::optional<std::string> save(const std::filesystem::path& path, const SleepBehaviorConfig& config);
};

}  // namespace kelvara::helper
