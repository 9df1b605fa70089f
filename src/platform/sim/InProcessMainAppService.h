/*
 * The application's login item on the simulated Mac, identified by the bundle identifier given at
 * construction.
 */
#pragma once
// The application's login item on an in-process simulated Mac.
#include <string>

#include "platform/MainAppService.h"
#include "sim/Machine.h"

namespace kelvara::platform::sim {

class InProcessMainAppService final : public MainAppService {
public:
    // The machine is held by reference and must outlive this service.
    InProcessMainAppService(kelvara::sim::Machine& machine, std::string bundleIdentifier)
        : machine_(machine), bundleIdentifier_(std::move(bundleIdentifier)) {}

    DaemonServiceStatus status() override;
    ServiceManagementResult registerApp() override;
    ServiceManagementResult unregisterApp() override;

private:
    kelvara::sim::Machine& machine_;
    std::string bundleIdentifier_;
};

}  // namespace kelvara::platform::sim
