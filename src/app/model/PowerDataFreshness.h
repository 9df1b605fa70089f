#pragma once
// How fresh the power figures on screen are.

namespace kelvara::app {

enum class PowerDataFreshness {
    unavailable,  // nothing accepted since the plug state last changed
    fresh,        // accepted at most 3 s ago
    held,         // accepted more than 3 s and at most 15 s ago
    expired,      // accepted once, but more than 15 s ago
};

}  // namespace kelvara::app
