#pragma once
// What the helper does around a system sleep, stored by its raw text.
#include <optional>
#include <string>

namespace kelvara::app {

enum class SleepMode { continueMode, stopCharging, preventSleep };

inline const char* rawValue(SleepMode mode) {
    switch (mode) {
        case SleepMode::continueMode: return "continue";
        case SleepMode::stopCharging: return "stopCharging";
        case SleepMode::preventSleep: return "preventSleep";
    }
    return "continue";
}

inline std::optional<SleepMode> sleepModeFromRaw(const std::string& raw) {
    for (auto mode : {SleepMode::continueMode, SleepMode::stopCharging, SleepMode::preventSleep}) {
        if (raw == rawValue(mode)) return mode;
    }
    return std::nullopt;
}

}  // namespace kelvara::app
