#pragma once
// Answers the requests of one connection to kelvara-simd. Runs on that
// connection's reading thread; the user clients it opened and its event
// subscription end with it.
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Signal.h"
#include "platform/IOKit.h"
#include "sim/Machine.h"
#include "sim/MachineDriver.h"
#include "sim/RegistryTree.h"
#include "sim/UserClientTable.h"
#include "sim/simd/CodeIdentityStore.h"
#include "sim/simd/FileOwners.h"
#include "sim/simd/IntentsHost.h"
#include "sim/simd/Launchd.h"

namespace kelvara::sim {

class RequestHandler {
public:
    struct Context {
        Machine& machine;
        MachineDriver& driver;
        std::filesystem::path root;
        // Serves the daemon's end of a new privileged channel.
        // pid: the process holding the other end.
        std::function<void(int fd, int pid)> servePrivileged;
        CodeIdentityStore* identities = nullptr;
        Launchd* launchd = nullptr;
        FileOwners* owners = nullptr;
        IntentsHost* intents = nullptr;
        // How the user answers osascript's administrator prompt.
        std::atomic<bool> adminPromptApproves{true};
    };

    // peerPid: the process at the other end, which owns what it creates here.
    RequestHandler(Context& context, bool privileged, int peerPid, std::function<void(nlohmann::json)> sendEvent);
    ~RequestHandler();
    RequestHandler(const RequestHandler&) = delete;
    RequestHandler& operator=(const RequestHandler&) = delete;

    // The reply; nullopt for a malformed or unknown request, which ends the
    // connection.
    std::optional<nlohmann::json> handle(const nlohmann::json& request);
    // Whether closing the connection would take something from its client:
    // an open user client, the event subscription, power registrations or
    // assertions, the Shortcuts catalogue.
    bool holdsAnything() const;

private:
    nlohmann::json iokitOpen(const nlohmann::json& request);
    nlohmann::json iokitClose(const nlohmann::json& request);
    nlohmann::json iokitCall(const nlohmann::json& request);
    nlohmann::json iokitScalar(const nlohmann::json& request);
    nlohmann::json powerOp(const std::string& op, const nlohmann::json& request);
    nlohmann::json sleepRequest(const nlohmann::json& request);
    nlohmann::json registry(const nlohmann::json& request);
    // Walking the port registry: matching, parent, children, conforms, properties.
    nlohmann::json registryWalk(const std::string& op, const nlohmann::json& request);
    static nlohmann::json treeReply(const RegistryTree& tree, const std::vector<RegistryTree::Id>& matched);
    nlohmann::json sysctl(const nlohmann::json& request);
    nlohmann::json portsOp(const std::string& op, const nlohmann::json& request);
    nlohmann::json status();
    nlohmann::json control(const nlohmann::json& request);
    nlohmann::json subscribe();
    nlohmann::json sudo(const nlohmann::json& request);
    nlohmann::json codesignSign(const nlohmann::json& request);
    nlohmann::json codesignIdentity(const nlohmann::json& request);
    nlohmann::json launchdOp(const std::string& op, const nlohmann::json& request);
    // launchctl's system domain and chown: root only.
    nlohmann::json launchctlOp(const std::string& op, const nlohmann::json& request);
    nlohmann::json chown(const nlohmann::json& request);
    // osascript's `do shell script ... with administrator privileges`.
    nlohmann::json adminShell(const nlohmann::json& request);
    nlohmann::json pmsetGet();
    nlohmann::json pmsetSet(const nlohmann::json& request);
    nlohmann::json powerUIOp(const std::string& op, const nlohmann::json& request);
    // The user changing the native limit or optimised charging in System
    // Settings.
    nlohmann::json systemSettingsOp(const std::string& op, const nlohmann::json& request);
    nlohmann::json clockOp(const std::string& op, const nlohmann::json& request);
    nlohmann::json noticesOp(const std::string& op, const nlohmann::json& request);
    // The Shortcuts host: the application's catalogue, runs and answers.
    nlohmann::json intentsOp(const std::string& op, const nlohmann::json& request);
    nlohmann::json pasteboardOp(const std::string& op, const nlohmann::json& request);
    // Opening addresses and the running applications.
    nlohmann::json workspaceOp(const std::string& op, const nlohmann::json& request);
    nlohmann::json loginItemsOp(const std::string& op, const nlohmann::json& request);

    Context& context_;
    const bool privileged_;
    const int peerPid_;
    std::function<void(nlohmann::json)> sendEvent_;
    UserClientTable open_;
    Subscription subscription_;
    std::uint64_t intentsRegistration_ = 0;
    // What this connection holds of power management; the system takes it
    // back when the connection (the process) ends.
    std::set<std::uint32_t> assertions_;
    std::uint32_t powerClient_ = 0;
};

}  // namespace kelvara::sim
