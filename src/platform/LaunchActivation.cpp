/*
 * Takes one service's inherited socket out of the launchd sockets variable: the first valid
 * "name=fd" entry is claimed and made close-on-exec, the other entries are written back, and a
 * variable left empty is removed.
 */
#include "platform/LaunchActivation.h"

#include <cstdlib>
#include <fcntl.h>
#include <mutex>

namespace kelvara::platform {

std::optional<int> LaunchActivation::claimListeningSocket(const std::string& serviceName) {
    static std::mutex claimMutex;
    std::lock_guard lock(claimMutex);
    const char* value = std::getenv(kSocketsVariable);
    if (!value || !*value || serviceName.empty()) return std::nullopt;
    const std::string list = value;
    std::string rest;
    std::optional<int> found;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string entry = list.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        // Splits at the last '=', so everything before it is compared with the name.
        std::size_t eq = entry.rfind('=');
        bool mine = false;
        if (!found && eq != std::string::npos && entry.substr(0, eq) == serviceName) {
            const std::string number = entry.substr(eq + 1);
            char* endp = nullptr;
            long fd = std::strtol(number.c_str(), &endp, 10);
            // Claims only a whole decimal number above 2 and below 65536 that names an open
            // descriptor; anything else stays in the variable, e.g. "web=2" or "web=9x".
            if (!number.empty() && *endp == '\0' && fd > 2 && fd < 65536 && ::fcntl(static_cast<int>(fd), F_GETFD) >= 0) {
                ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
                found = static_cast<int>(fd);
                mine = true;
            }
        }
        if (!mine) rest += (rest.empty() ? "" : ";") + entry;
    }
    if (rest.empty()) {
        ::unsetenv(kSocketsVariable);
    } else {
        ::setenv(kSocketsVariable, rest.c_str(), 1);
    }
    return found;
}

}  // namespace kelvara::platform
