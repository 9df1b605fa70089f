#pragma once
// Makes the application start when the user logs in, and reports whether
// it will: from macOS 13 on as the system's login item for the application,
// before that as a per-user launch agent loaded with launchctl. Main thread
// only; launchctl is waited for within a bound.
#include <filesystem>
#include <optional>
#include <string>

#include "app/shell/LaunchAtLoginStatus.h"
#include "base/Clock.h"
#include "base/Published.h"
#include "platform/MainAppService.h"

namespace kelvara::app {

struct LaunchAtLoginDependencies {
    // The system's major version; 13 and later use mainApp.
    int osMajorVersion = 13;
    platform::MainAppService* mainApp = nullptr;
    // Before 13: the user's Library folder (none: not found), the
    // launchctl program, and the executable the agent starts.
    std::optional<std::filesystem::path> userLibrary;
    std::filesystem::path launchctl;
    std::string program;
    Duration launchctlBound = seconds(5);
};

class LaunchAtLoginService {
public:
    static std::string launcherLabel();

    explicit LaunchAtLoginService(LaunchAtLoginDependencies dependencies);
    LaunchAtLoginService(const LaunchAtLoginService&) = delete;
    LaunchAtLoginService& operator=(const LaunchAtLoginService&) = delete;

    WillChangeSignal objectWillChange;
    Published<bool> isEnabled{false, &objectWillChange};
    Published<LaunchAtLoginStatus> status{LaunchAtLoginStatus::unknown(), &objectWillChange};

    // True only when the login item is now in place.
    bool enable();
    bool disable();

    // The agent's property list, when the Library folder is known.
    std::optional<std::filesystem::path> agentPlistPath() const;

private:
    bool usesSystemLoginItem() const { return dependencies_.osMajorVersion >= 13; }
    void refreshThroughSystem();
    void refreshThroughAgent();
    bool enableAgent();
    bool disableAgent();
    void runLaunchctl(const char* verb, const std::filesystem::path& plist);

    LaunchAtLoginDependencies dependencies_;
};

}  // namespace kelvara::app
