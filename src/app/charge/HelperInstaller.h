#pragma once
// The installation operations the helper client falls back on when the
// helper does not answer: the launch-daemon registration status and the
// two ways of installing.
#include <functional>
#include <optional>
#include <string>

namespace kelvara::app {

class HelperInstaller {
public:
    // Registration status numbers of the launch-daemon service.
    static constexpr int kNotRegistered = 0;
    static constexpr int kEnabled = 1;
    static constexpr int kRequiresApproval = 2;
    static constexpr int kNotFound = 3;

    using Completion = std::function<void(bool success, std::string message)>;

    virtual ~HelperInstaller() = default;
    // None where the system has no launch-daemon registration (before macOS 13).
    virtual std::optional<int> registrationStatus() = 0;
    // Registration; the completion runs before it returns.
    virtual void installHelper(Completion completion) = 0;
    // Administrator install; the completion runs on the main thread.
    virtual void installHelperWithAdminPrivileges(Completion completion) = 0;
    // An administrator deployment's executable is in /Library.
    virtual bool isLibraryHelperDeployed() { return false; }
    // Removes the administrator deployment and the registration; the
    // completion runs on the main thread.
    virtual void unregisterHelper(Completion completion) { completion(false, "无法卸载 Helper"); }
    virtual void openLoginItemsSettings() {}
};

}  // namespace kelvara::app
