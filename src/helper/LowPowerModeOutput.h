#pragma once
// Reading the power-management tool's output: the live low-power value and
// the per-power-source settings. A line that does not say it plainly is
// never taken as a value.
#include <optional>
#include <string>

namespace kelvara::helper {

struct LowPowerSettings {
    std::optional<bool> battery;
    std::optional<bool> adapter;
};

// The first line that is exactly "lowpowermode" and "1" or "0" (any blanks
// around and between).
std::optional<bool> lowPowerValue(const std::string& text);
// The values under the "Battery Power:" and "AC Power:" sections; a later
// line of a section overrides an earlier one.
LowPowerSettings lowPowerSettings(const std::string& text);

}  // namespace kelvara::helper
