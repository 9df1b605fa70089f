#pragma once
// Registration of a launch daemon whose property list ships inside the
// application's bundle, as the system's service-management framework does
// it. Paths are the Mac paths of the property list (mapped under the
// simulation root by the implementation).
#include <string>

namespace kelvara::platform {

// The numbers are the framework's.
enum class DaemonServiceStatus : int {
    NotRegistered = 0,
    Enabled = 1,
    RequiresApproval = 2,
    NotFound = 3,
};

struct ServiceManagementResult {
    bool ok = false;
    std::string error;  // a sentence for the user when !ok
};

class ServiceManagement {
public:
    virtual ~ServiceManagement() = default;

    // NotFound when there is no readable launch-daemon property list at the
    // path (or the system cannot be asked).
    virtual DaemonServiceStatus daemonStatus(const std::string& plistPath) = 0;
    // Loads the daemon: launchd starts its program on the first connection
    // to one of its services. Registration survives a restart of launchd.
    virtual ServiceManagementResult registerDaemon(const std::string& plistPath) = 0;
    // Stops the daemon if it runs and forgets the registration.
    virtual ServiceManagementResult unregisterDaemon(const std::string& plistPath) = 0;
};

}  // namespace kelvara::platform
