#pragma once
// What launchd hands a daemon it starts on demand: the listening socket of
// each of its services, already bound, as an inherited descriptor. The
// variable lists "name=fd" entries separated by ';'.
#include <optional>
#include <string>

namespace kelvara::platform {

class LaunchActivation {
public:
    static constexpr const char* kSocketsVariable = "KELVARA_LAUNCHD_SOCKETS";

    // The listening socket launchd made for the service, claimed once: its
    // entry leaves the environment and the descriptor is closed on exec, so
    // a child process never inherits it. Nullopt when the process was not
    // started by launchd for that service.
    static std::optional<int> claimListeningSocket(const std::string& serviceName);
};

}  // namespace kelvara::platform
