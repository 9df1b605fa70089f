/*
 * Stands for the application's main-app service on the simulated Mac. Status, registration and
 * unregistration are declared against a RemoteLink shared with the other remote services. Each
 * instance carries the bundle identifier it was built with.
 */
#pragma once
// The application's login item, kept by kelvara-simd.
#include <memory>
#include <string>

#include "platform/MainAppService.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemoteMainAppService final : public MainAppService {
public:
    RemoteMainAppService(std::shared_ptr<RemoteLink> link, std::string bundleIdentifier)
        : link_(std::move(link)), bundleIdentifier_(std::move(bundleIdentifier)) {}

    DaemonServiceStatus status() override;
    ServiceManagementResult registerApp() override;
    ServiceManagementResult unregisterApp() override;

private:
    ServiceManagementResult change(const char* op);

    std::shared_ptr<RemoteLink> link_;
    std::string bundleIdentifier_;
};

}  // namespace kelvara::platform::sim
