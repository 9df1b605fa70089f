/*
 * Keeps two lists behind one mutex: login items keyed by bundle identifier, and launch agents
 * keyed by plist path. A login item's stored status comes from the approval switch at the time it
 * was registered. The refusal switch blocks registering and unregistering, but not loading agents.
 */
#include "sim/MachineLoginItems.h"

#include <algorithm>

namespace kelvara::sim {

LoginItemStatus MachineLoginItems::status(const std::string& bundleIdentifier) const {
    std::lock_guard lock(mutex_);
    for (const auto& item : items_) {
        if (item.bundleIdentifier == bundleIdentifier) return item.status;
    }
    // Unknown identifiers read as NotRegistered. Registration only ever stores Enabled or
    // RequiresApproval.
    return LoginItemStatus::NotRegistered;
}

bool MachineLoginItems::registerItem(const std::string& bundleIdentifier) {
    std::lock_guard lock(mutex_);
    if (refuses_) return false;
    const auto status = requiresApproval_ ? LoginItemStatus::RequiresApproval : LoginItemStatus::Enabled;
    // Registering again updates the status from the current approval switch instead of adding a
    // duplicate.
    for (auto& item : items_) {
        if (item.bundleIdentifier == bundleIdentifier) {
            item.status = status;
            return true;
        }
    }
    items_.push_back({bundleIdentifier, status});
    return true;
}

bool MachineLoginItems::unregisterItem(const std::string& bundleIdentifier) {
    std::lock_guard lock(mutex_);
    if (refuses_) return false;
    // Succeeds whether or not the identifier was registered, unlike unloadAgent().
    std::erase_if(items_, [&](const LoginItem& item) { return item.bundleIdentifier == bundleIdentifier; });
    return true;
}

std::vector<LoginItem> MachineLoginItems::items() const {
    std::lock_guard lock(mutex_);
    return items_;
}

void MachineLoginItems::setRequiresApproval(bool on) {
    std::lock_guard lock(mutex_);
    requiresApproval_ = on;
}

void MachineLoginItems::setRefuses(bool on) {
    std::lock_guard lock(mutex_);
    refuses_ = on;
}

bool MachineLoginItems::requiresApproval() const {
    std::lock_guard lock(mutex_);
    return requiresApproval_;
}

bool MachineLoginItems::refuses() const {
    std::lock_guard lock(mutex_);
    return refuses_;
}

void MachineLoginItems::loadAgent(LaunchAgent agent) {
    std::lock_guard lock(mutex_);
    // Agents are matched by plist path, not by label, and a reloaded agent moves to the end of the
    // list.
    std::erase_if(agents_, [&](const LaunchAgent& a) { return a.plistPath == agent.plistPath; });
    agents_.push_back(std::move(agent));
}

bool MachineLoginItems::unloadAgent(const std::string& plistPath) {
    std::lock_guard lock(mutex_);
    return std::erase_if(agents_, [&](const LaunchAgent& a) { return a.plistPath == plistPath; }) > 0;
}

std::vector<LaunchAgent> MachineLoginItems::agents() const {
    std::lock_guard lock(mutex_);
    return agents_;
}

}  // namespace kelvara::sim
