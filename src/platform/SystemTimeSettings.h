#pragma once
// The Mac's time zone and wall clock as the system keeps them. The wall
// clock is told as its distance from this host's clock, so a process keeps
// reading the host's and adds the distance.
#include <optional>
#include <string>

#include "base/Clock.h"

namespace kelvara::platform {

class SystemTimeSettings {
public:
    struct State {
        std::string timeZone;  // an IANA name
        Duration wallOffset{0};
    };
    virtual ~SystemTimeSettings() = default;
    // None when the system cannot be asked.
    virtual std::optional<State> read() = 0;
};

}  // namespace kelvara::platform
