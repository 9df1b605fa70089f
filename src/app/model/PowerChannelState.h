/*
 * Lists six counter states. rawValue returns each case name as text, and a value outside the
 * enumeration reads as invalid.
 */
#pragma once
// How a channel's counter stood over its sampling window.
namespace kelvara::app {

enum class PowerChannelState {
    fresh,
    noChange,
    baseline,
    reset,
    unsupported,
    invalid,
};

inline const char* rawValue(PowerChannelState state) {
    switch (state) {
        case PowerChannelState::fresh: return "fresh";
        case PowerChannelState::noChange: return "noChange";
        case PowerChannelState::baseline: return "baseline";
        case PowerChannelState::reset: return "reset";
        case PowerChannelState::unsupported: return "unsupported";
        case PowerChannelState::invalid: return "invalid";
    }
    return "invalid";
}

}  // namespace kelvara::app
