/*
 * Answers workspace requests from the machine's workspace model. Running applications are copied
 * field by field into the platform type, and icons come from simFileIcon given only the path.
 */
#pragma once
// The workspace of the simulated Mac in this process.
#include "platform/Workspace.h"
#include "platform/sim/SimFileIcon.h"
#include "sim/Machine.h"

namespace kelvara::platform::sim {

class InProcessWorkspace final : public Workspace {
public:
    explicit InProcessWorkspace(kelvara::sim::Machine& machine) : machine_(machine) {}

    bool openURL(const std::string& url) override { return machine_.workspace().open(url); }
    std::vector<RunningApplication> runningApplications() override {
        std::vector<RunningApplication> apps;
        // Each call builds a fresh list, so later changes on the machine do not alter a list
        // already returned.
        for (const auto& app : machine_.workspace().runningApplications()) {
            apps.push_back({app.pid, app.bundleIdentifier, app.bundlePath, app.localizedName});
        }
        return apps;
    }

    FileIcon iconForFile(const std::string& path) override { return simFileIcon(path); }

private:
    kelvara::sim::Machine& machine_;
};

}  // namespace kelvara::platform::sim
