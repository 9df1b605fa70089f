#pragma once
// The application itself as a login item, as the service-management
// framework's main-application service offers it: its status, and
// registering or removing it.
#include "platform/ServiceManagement.h"

namespace kelvara::platform {

class MainAppService {
public:
    virtual ~MainAppService() = default;
    // The framework's numbers, as for a daemon; NotFound when the system
    // cannot be asked.
    virtual DaemonServiceStatus status() = 0;
    virtual ServiceManagementResult registerApp() = 0;
    virtual ServiceManagementResult unregisterApp() = 0;
};

}  // namespace kelvara::platform
