#pragma once
// The simulated Mac's login items: applications registered to open at
// login (the service-management record, which may need the user's approval
// or be refused) and per-user launch agents loaded with launchctl. Nothing
// starts at login here; the records are only kept and listed. Thread-safe.
#include <mutex>
#include <string>
#include <vector>

namespace kelvara::sim {

// The service-management framework's numbers.
enum class LoginItemStatus : int { NotRegistered = 0, Enabled = 1, RequiresApproval = 2, NotFound = 3 };

struct LoginItem {
    std::string bundleIdentifier;
    LoginItemStatus status = LoginItemStatus::NotRegistered;
};

struct LaunchAgent {
    std::string label;
    std::string plistPath;  // Mac path
    std::string program;    // what it starts
};

class MachineLoginItems {
public:
    LoginItemStatus status(const std::string& bundleIdentifier) const;
    // Refused while refusal is on: false, and the record is unchanged.
    // Otherwise the item is enabled, or awaits approval while that is on.
    bool registerItem(const std::string& bundleIdentifier);
    bool unregisterItem(const std::string& bundleIdentifier);
    std::vector<LoginItem> items() const;

    void setRequiresApproval(bool on);
    void setRefuses(bool on);
    bool requiresApproval() const;
    bool refuses() const;

    // Loading an agent again replaces it.
    void loadAgent(LaunchAgent agent);
    // False when no agent was loaded from the path.
    bool unloadAgent(const std::string& plistPath);
    std::vector<LaunchAgent> agents() const;

private:
    mutable std::mutex mutex_;
    std::vector<LoginItem> items_;
    std::vector<LaunchAgent> agents_;
    bool requiresApproval_ = false;
    bool refuses_ = false;
};

}  // namespace kelvara::sim
