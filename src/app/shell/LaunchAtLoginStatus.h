#pragma once
// What the settings page shows of the login item.
#include <string>

namespace kelvara::app {

struct LaunchAtLoginStatus {
    enum class Kind { unknown, enabled, disabled, error };
    Kind kind = Kind::unknown;
    std::string message;  // the user's text, for error only

    static LaunchAtLoginStatus unknown() { return {}; }
    static LaunchAtLoginStatus enabled() { return {Kind::enabled, {}}; }
    static LaunchAtLoginStatus disabled() { return {Kind::disabled, {}}; }
    static LaunchAtLoginStatus error(std::string message) { return {Kind::error, std::move(message)}; }
    bool operator==(const LaunchAtLoginStatus&) const = default;
};

}  // namespace kelvara::app
