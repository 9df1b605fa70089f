#pragma once
// One client connection to kelvara-simd: requests from any thread, each
// answered exactly once (the reply, or a failure when the link breaks or the
// wait runs out), and events handed to a callback on the reading thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/Clock.h"

namespace kelvara::platform::sim {

class RemoteConnection {
public:
    // The event's name and the whole message, for events that carry values.
    using EventHandler = std::function<void(const std::string& event, const nlohmann::json& message)>;

    // Connects to the daemon's socket; null with a reason when nobody serves it.
    static std::shared_ptr<RemoteConnection> connect(const std::filesystem::path& socketPath, std::string* error);
    // Takes over a connected descriptor (the inherited privileged channel).
    static std::shared_ptr<RemoteConnection> adopt(int fd, bool privileged);

    // The privileged channel this process inherited from the daemon, claimed
    // once: the variable is cleared and the descriptor closed on exec, so it
    // never leaks further. Null when there is none.
    static std::optional<int> claimInheritedPrivilegedFd();
    // What a command-line tool of the simulated Mac uses: the inherited
    // privileged channel when it runs as root, else the root's socket.
    static std::shared_ptr<RemoteConnection> connectAsCaller(const std::filesystem::path& root, std::string* error);

    ~RemoteConnection();
    RemoteConnection(const RemoteConnection&) = delete;
    RemoteConnection& operator=(const RemoteConnection&) = delete;

    // Sends {"op": op, ...args} and waits for its reply. The reply's "ok" is
    // checked: a refusal comes back as nullopt with the daemon's reason.
    std::optional<nlohmann::json> request(const std::string& op, nlohmann::json args, Duration timeout,
                                          std::string* error);
    // Called on the reading thread; set before subscribing.
    void setEventHandler(EventHandler handler);

    bool isOpen() const;
    bool isPrivileged() const { return privileged_; }
    void close();

    static constexpr double kDefaultTimeoutSeconds = 30;

private:
    // Shared with the reading thread, which may outlive this object by the
    // length of one event callback.
    struct State;

    RemoteConnection(int fd, bool privileged);
    static void readLoop(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
    bool privileged_;
    std::thread reader_;
};

}  // namespace kelvara::platform::sim
