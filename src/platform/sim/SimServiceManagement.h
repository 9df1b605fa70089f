/*
 * Declares the launchd-backed ServiceManagement. The default constructor opens a RemoteLink for
 * the current simulation root. Register and unregister share one private helper that sends the
 * named operation.
 */
#pragma once
// Service-management registration through the simulated launchd in
// kelvara-simd.
#include <filesystem>
#include <memory>

#include "platform/ServiceManagement.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class SimServiceManagement final : public ServiceManagement {
public:
    explicit SimServiceManagement(const std::filesystem::path& root = SimulationRoot::current())
        : SimServiceManagement(RemoteLink::create(root)) {}
    explicit SimServiceManagement(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    DaemonServiceStatus daemonStatus(const std::string& plistPath) override;
    ServiceManagementResult registerDaemon(const std::string& plistPath) override;
    ServiceManagementResult unregisterDaemon(const std::string& plistPath) override;

private:
    // Sends op with the plist path; success means only that the request got a reply.
    ServiceManagementResult change(const std::string& op, const std::string& plistPath);

    std::shared_ptr<RemoteLink> link_;
};

}  // namespace kelvara::platform::sim
