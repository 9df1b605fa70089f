#pragma once
// Installing and removing the helper on the machine: registration of the
// launch daemon the application bundle carries (macOS 13 and later), and
// the administrator deployment into /Library through a script run as root.
// It reports results only; the helper client publishes the state they imply
// (see XPCClient's installation operations).
//
// Main thread. The script runs through the administrator prompt; the wait
// for it is bounded, after which the answer is given once and a late exit is
// only logged.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/charge/AdminCommandRunner.h"
#include "app/charge/HelperInstaller.h"
#include "app/charge/HelperScripts.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "platform/CodeSigning.h"
#include "platform/ServiceManagement.h"
#include "platform/SystemInfo.h"

namespace kelvara::app {

struct HelperInstallationDependencies {
    platform::ServiceManagement* serviceManagement = nullptr;
    platform::SystemInfo* systemInfo = nullptr;
    platform::CodeSigning* codeSigning = nullptr;
    std::shared_ptr<AdminCommandRunner> runner;
    // Opens an address through the shared workspace.
    std::function<bool(const std::string&)> openURL;
    std::string label;
    std::string teamIdentifier;
    // Mac path of the application bundle.
    std::string bundlePath = "/Applications/Kelvara.app";
    // Host folder for the private script folders; empty: the user's
    // temporary folder.
    std::filesystem::path temporaryFolder;
};

class HelperInstallation final : public HelperInstaller {
public:
    // A prompt nobody answers is given up after this long.
    static constexpr double kAdminPromptTimeout = 300.0;

    static constexpr const char* kLoginItemsURL =
        "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";

    HelperInstallation(Executor& main, HelperInstallationDependencies dependencies);

    std::optional<int> registrationStatus() override;
    void installHelper(Completion completion) override;
    void installHelperWithAdminPrivileges(Completion completion) override;
    bool isLibraryHelperDeployed() override;
    void unregisterHelper(Completion completion) override;
    void openLoginItemsSettings() override;

    // Mac paths.
    std::string daemonPlistPath() const;
    std::string bundleExecutablePath() const;
    std::string deployedExecutablePath() const { return "/Library/PrivilegedHelperTools/" + deps_.label; }
    std::string deployedPlistPath() const { return "/Library/LaunchDaemons/" + deps_.label + ".plist"; }

private:
    // Writes the script privately and runs it as root; done(ok, output) on
    // the main thread, once, with the script file gone.
    void runAsAdministrator(const std::string& script, std::function<void(bool, std::string)> done);
    void cleanupAdminInstalledHelper(std::function<void(bool cleaned, std::string output)> completion);
    HelperDeployment deployment(const std::string& sourceSha256) const;
    int systemMajorVersion() const;

    Executor& main_;
    HelperInstallationDependencies deps_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
