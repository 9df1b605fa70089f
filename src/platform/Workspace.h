#pragma once
// The system's workspace: hands an address to whatever application opens it,
// and lists the applications running.
#include <memory>
#include <string>
#include <vector>

#include "platform/FileIcon.h"

namespace kelvara::platform {

struct RunningApplication {
    int pid = 0;
    std::string bundleIdentifier;  // may be empty
    std::string bundlePath;        // the .app folder
    std::string localizedName;
};

class Workspace {
public:
    virtual ~Workspace() = default;

    // False when no application takes the address (or it cannot be handed on).
    virtual bool openURL(const std::string& url) = 0;
    virtual std::vector<RunningApplication> runningApplications() = 0;
    // The icon the system shows for a file or bundle; the generic
    // application icon where it has none of its own.
    virtual FileIcon iconForFile(const std::string& path) {
        (void)path;
        return {};
    }

    // The process's workspace, installed at start-up; null until then.
    static std::shared_ptr<Workspace> current();
    static void setCurrent(std::shared_ptr<Workspace> workspace);
};

}  // namespace kelvara::platform
