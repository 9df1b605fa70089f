#pragma once
// The simulated Mac's workspace through kelvara-simd: one round trip per call.
#include <memory>

#include "platform/Workspace.h"
#include "platform/sim/SimFileIcon.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemoteWorkspace final : public Workspace {
public:
    explicit RemoteWorkspace(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    bool openURL(const std::string& url) override;
    // Empty when the daemon cannot be asked.
    std::vector<RunningApplication> runningApplications() override;
    FileIcon iconForFile(const std::string& path) override { return simFileIcon(path); }

private:
    std::shared_ptr<RemoteLink> link_;
};

}  // namespace kelvara::platform::sim
