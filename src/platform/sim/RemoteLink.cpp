/*
 * Holds one process's connection to the daemon and fans its pushed events out to three observer
 * hubs. Requests go through connection(), which reuses a fixed (inherited or given) connection
 * even when it has closed. Otherwise it reconnects over the socket whenever the current connection
 * is gone. Once any observer exists, ensureSubscribed sends one "subscribe" per connection and
 * installs a handler that routes pushes through deliver.
 */
#include "platform/sim/RemoteLink.h"

#include "base/Log.h"
#include "platform/sim/RemoteProtocol.h"

namespace kelvara::platform::sim {

using nlohmann::json;

std::shared_ptr<RemoteLink> RemoteLink::create(const std::filesystem::path& root) {
    // An inherited privileged descriptor becomes the fixed connection; otherwise connecting waits
    // for the first use.
    if (auto fd = RemoteConnection::claimInheritedPrivilegedFd()) {
        return std::shared_ptr<RemoteLink>(
            new RemoteLink(remote::socketPath(root), RemoteConnection::adopt(*fd, true), true));
    }
    return std::shared_ptr<RemoteLink>(new RemoteLink(remote::socketPath(root), nullptr, false));
}

// The socket path stays empty, so a closed connection is never replaced.
std::shared_ptr<RemoteLink> RemoteLink::over(std::shared_ptr<RemoteConnection> connection) {
    bool privileged = connection->isPrivileged();
    return std::shared_ptr<RemoteLink>(new RemoteLink({}, std::move(connection), privileged));
}

RemoteLink::RemoteLink(std::filesystem::path socketPath, std::shared_ptr<RemoteConnection> fixed, bool privileged)
    : socketPath_(std::move(socketPath)), privileged_(privileged), fixed_(fixed != nullptr),
      connection_(std::move(fixed)) {}

// Only these seven names map to system events, and any other name gives nullopt.
std::optional<SystemEvent> RemoteLink::eventFromName(const std::string& name) {
    for (auto e : {SystemEvent::PowerSourceChanged, SystemEvent::WillSleep, SystemEvent::DidWake,
                   SystemEvent::LidClosed, SystemEvent::LidOpened, SystemEvent::PowerStateChanged,
                   SystemEvent::ClockChanged}) {
        if (name == systemEventName(e)) return e;
    }
    return std::nullopt;
}

kern_return_t RemoteLink::returnCode(const std::optional<json>& reply) {
    if (!reply) return kIOReturnNoDevice;
    auto kr = reply->find("kr");
    // A missing or non-integer "kr" gives kIOReturnError.
    if (kr == reply->end() || !kr->is_number_integer()) return kIOReturnError;
    return static_cast<kern_return_t>(kr->get<std::int64_t>());
}

std::shared_ptr<RemoteConnection> RemoteLink::connection(std::string* error) {
    // Serialises connection attempts so concurrent callers do not each open a socket.
    std::lock_guard connecting(connectMutex_);
    {
        std::lock_guard lock(mutex_);
        if (connection_ && (fixed_ || connection_->isOpen())) {
            // A closed fixed connection is still returned, with the reason in *error, so the
            // request then fails on it.
            if (!connection_->isOpen() && error) *error = "the privileged channel to kelvara-simd is closed";
            return connection_;
        }
    }
    auto fresh = RemoteConnection::connect(socketPath_, error);
    if (!fresh) return nullptr;
    std::lock_guard lock(mutex_);
    connection_ = fresh;
    // A new connection has no subscription yet, so clearing the mark makes ensureSubscribed send
    // one.
    subscribedOn_ = nullptr;
    return fresh;
}

std::optional<json> RemoteLink::request(const std::string& op, json args, std::string* error, Duration timeout) {
    auto conn = connection(error);
    if (!conn) return std::nullopt;
    ensureSubscribed();
    return conn->request(op, std::move(args), timeout, error);
}

void RemoteLink::ensureSubscribed() {
    std::shared_ptr<RemoteConnection> conn;
    {
        std::lock_guard lock(mutex_);
        // Nothing is sent while no one observes, or when this connection is already marked.
        if ((events_.empty() && powerMessages_.empty() && messages_.empty()) || !connection_ || subscribedOn_ == connection_.get()) return;
        conn = connection_;
        // Marked before subscribing so a concurrent caller does not subscribe twice.
        subscribedOn_ = conn.get();
    }
    std::weak_ptr<RemoteLink> weak = weak_from_this();
    // A weak pointer keeps the connection's handler from holding the link alive.
    conn->setEventHandler([weak](const std::string& name, const json& message) {
        if (auto self = weak.lock()) self->deliver(name, message);
    });
    std::string error;
    if (!conn->request("subscribe", json::object(), seconds(RemoteConnection::kDefaultTimeoutSeconds), &error)) {
        Log::write("RemoteLink", "event subscription failed: " + error);
        std::lock_guard lock(mutex_);
        // Clearing the mark lets the next request retry the subscription.
        if (subscribedOn_ == conn.get()) subscribedOn_ = nullptr;
    }
}

void RemoteLink::deliver(const std::string& name, const json& message) {
    if (name == "powerMessage") {
        auto m = message.find("message");
        auto n = message.find("notificationId");
        // Both fields must be unsigned, and each is then truncated to 32 bits.
        if (m == message.end() || n == message.end() || !m->is_number_unsigned() || !n->is_number_unsigned()) return;
        powerMessages_.post({}, static_cast<std::uint32_t>(m->get<std::uint64_t>()),
                            static_cast<std::uint32_t>(n->get<std::uint64_t>()));
        return;
    }
    // Every other push reaches message observers under its name and also reaches event observers
    // when the name is a known system event.
    messages_.post(name, message);
    if (auto event = eventFromName(name)) events_.post({}, *event);
}

Subscription RemoteLink::subscribed(Subscription observation) {
    // Without a daemon the observation is still returned, and the first request that connects
    // makes the subscription.
    if (connection(nullptr)) ensureSubscribed();
    return observation;
}

Subscription RemoteLink::observePowerMessages(Executor& deliverOn, PowerMessageFn fn) {
    return subscribed(powerMessages_.observe({}, deliverOn, std::move(fn)));
}

Subscription RemoteLink::observe(Executor& deliverOn, std::function<void(SystemEvent)> fn) {
    return subscribed(events_.observe({}, deliverOn, std::move(fn)));
}

Subscription RemoteLink::observeMessages(const std::string& event, Executor& deliverOn, MessageFn fn) {
    return subscribed(messages_.observe(event, deliverOn, std::move(fn)));
}

}  // namespace kelvara::platform::sim
