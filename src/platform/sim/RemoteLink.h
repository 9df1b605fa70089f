#pragma once
// A process's link to kelvara-simd, shared by the remote IOKit, system
// information and system events. Connects on first use and again after the
// daemon went away; the inherited privileged channel, when there is one, is
// used instead of the socket and never exchanged for an ordinary connection.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Executor.h"
#include "base/Signal.h"
#include "platform/IOKit.h"
#include "platform/SystemEvents.h"
#include "platform/sim/ObserverHub.h"
#include "platform/sim/RemoteConnection.h"

namespace kelvara::platform::sim {

class RemoteLink : public std::enable_shared_from_this<RemoteLink> {
public:
    static std::shared_ptr<RemoteLink> create(const std::filesystem::path& root);
    // Over a given connection (tests, or a tool that connected itself).
    static std::shared_ptr<RemoteLink> over(std::shared_ptr<RemoteConnection> connection);

    // The reply, or nullopt with the reason (no daemon, link lost, refused).
    std::optional<nlohmann::json> request(const std::string& op, nlohmann::json args = nlohmann::json::object(),
                                          std::string* error = nullptr,
                                          Duration timeout = seconds(RemoteConnection::kDefaultTimeoutSeconds));
    bool isPrivileged() const { return privileged_; }
    // The return code a reply carries in "kr": kIOReturnNoDevice without a
    // reply, kIOReturnError when it carries none.
    static kern_return_t returnCode(const std::optional<nlohmann::json>& reply);

    // Events are posted to deliverOn; nothing runs after the subscription ends.
    [[nodiscard]] Subscription observe(Executor& deliverOn, std::function<void(SystemEvent)> fn);

    static std::optional<SystemEvent> eventFromName(const std::string& name);

    // Sleep and wake messages for this process's power registration, with
    // their notification identifiers; posted to deliverOn.
    using PowerMessageFn = std::function<void(std::uint32_t message, std::uint32_t notificationId)>;
    [[nodiscard]] Subscription observePowerMessages(Executor& deliverOn, PowerMessageFn fn);

    // Messages the daemon sends this process under an event name of the
    // platform's own (not a system event), posted to deliverOn.
    using MessageFn = std::function<void(const nlohmann::json& message)>;
    [[nodiscard]] Subscription observeMessages(const std::string& event, Executor& deliverOn, MessageFn fn);

private:
    RemoteLink(std::filesystem::path socketPath, std::shared_ptr<RemoteConnection> fixed, bool privileged);
    std::shared_ptr<RemoteConnection> connection(std::string* error);
    // Without a daemon yet, the subscription is made by the first request
    // that finds one.
    Subscription subscribed(Subscription observation);
    void ensureSubscribed();
    void deliver(const std::string& name, const nlohmann::json& message);

    const std::filesystem::path socketPath_;
    const bool privileged_;
    const bool fixed_;

    std::mutex connectMutex_;  // one connection attempt at a time
    std::mutex mutex_;
    std::shared_ptr<RemoteConnection> connection_;
    RemoteConnection* subscribedOn_ = nullptr;
    ObserverHub<SystemEvent> events_;
    ObserverHub<std::uint32_t, std::uint32_t> powerMessages_;
    // Keyed by the event's name.
    ObserverHub<nlohmann::json> messages_;
};

}  // namespace kelvara::platform::sim
