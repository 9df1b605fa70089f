#pragma once
// A process's link to kelvara-simd, shared by the remote IOKit, system
// information and system events. Connects on first use and again after the
// daemon went away; the inherited privileged channel, when there is one, is
// used instead of the socket and never exchanged for an ordinary connection.
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Executor.h"
#include "base/Signal.h"
#include "platform/SystemEvents.h"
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
    struct Observer {
        Executor* executor;
        std::shared_ptr<std::function<void(SystemEvent)>> fn;
        std::shared_ptr<std::atomic<bool>> alive;
    };

    RemoteLink(std::filesystem::path socketPath, std::shared_ptr<RemoteConnection> fixed, bool privileged);
    std::shared_ptr<RemoteConnection> connection(std::string* error);
    void ensureSubscribed();
    void deliver(const std::string& name, const nlohmann::json& message);
    struct PowerObserver {
        Executor* executor;
        std::shared_ptr<PowerMessageFn> fn;
        std::shared_ptr<std::atomic<bool>> alive;
    };

    const std::filesystem::path socketPath_;
    const bool privileged_;
    const bool fixed_;

    std::mutex connectMutex_;  // one connection attempt at a time
    std::mutex mutex_;
    std::shared_ptr<RemoteConnection> connection_;
    RemoteConnection* subscribedOn_ = nullptr;
    std::map<std::uint64_t, Observer> observers_;
    std::map<std::uint64_t, PowerObserver> powerObservers_;
    struct MessageObserver {
        std::string event;
        Executor* executor;
        std::shared_ptr<MessageFn> fn;
        std::shared_ptr<std::atomic<bool>> alive;
    };
    std::map<std::uint64_t, MessageObserver> messageObservers_;
    std::uint64_t nextObserver_ = 1;
};

}  // namespace kelvara::platform::sim
