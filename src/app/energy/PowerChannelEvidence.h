#pragma once
// What the classifier is told about one channel of one sampling window.
#include <optional>
#include <string>

namespace kelvara::app {

struct PowerChannelEvidence {
    std::string id;
    std::string name;
    std::string unit;
    std::optional<double> watts;
    // The delta calculator's status text for the channel.
    std::string deltaState;
};

}  // namespace kelvara::app
