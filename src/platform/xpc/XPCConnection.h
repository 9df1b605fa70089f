#pragma once
// One end of a link to a named service. A client connection reaches the
// service lazily, on the first message after resume(); the listener hands
// the service's side to its delegate. Every handler and every reply runs on
// the connection's own serial queue; different connections run in parallel.
//
// Every call completes exactly once: with the service's reply, or with a
// failure when the link breaks, the connection is invalidated or the call's
// time-out passes. A reply that comes after that is dropped.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Executor.h"
#include "base/SerialQueue.h"
#include "platform/CodeSigning.h"
#include "platform/xpc/XPCError.h"
#include "platform/xpc/XPCPeer.h"

namespace kelvara::platform {

class XPCListener;
class XPCRemoteProxy;

// The reply values (a JSON array) or the reason there are none.
struct XPCResult {
    std::optional<nlohmann::json> reply;
    XPCError error;
    bool ok() const { return reply.has_value(); }
};

using XPCReplyHandler = std::function<void(const XPCResult&)>;
// Sends a request's reply values; later calls do nothing. Safe from any thread.
using XPCReplySender = std::function<void(nlohmann::json replyValues)>;
// The exported object: false for a request it cannot take (unknown method,
// arguments of the wrong shape), which closes the connection.
using XPCRequestHandler =
    std::function<bool(const std::string& method, const nlohmann::json& args, XPCReplySender reply)>;
using XPCPeerRequirement = std::function<bool(const XPCPeer& peer)>;

class XPCConnection : public std::enable_shared_from_this<XPCConnection> {
    struct Private {};

public:
    // A client connection to the named service. Time-outs run on timers,
    // which must outlive the connection. The listener makes the service's
    // side with its own timers.
    static std::shared_ptr<XPCConnection> forService(std::string serviceName, Executor& timers);

    XPCConnection(Private, std::string serviceName, Executor* timers, int fd, std::optional<XPCPeer> peer);
    ~XPCConnection();
    XPCConnection(const XPCConnection&) = delete;
    XPCConnection& operator=(const XPCConnection&) = delete;

    // Connections of this process and the threads that serve them: each
    // connection counts until its destructor is done, each of its reader and
    // release threads until it has let go of everything it held. A program
    // that checks itself for leaks waits for none to be left.
    static std::size_t liveCount();

    const std::string& serviceName() const { return serviceName_; }
    SerialQueue& queue() { return *queue_; }

    // Handlers are released once the connection is invalidated.
    void setInvalidationHandler(std::function<void()> handler);
    // Client only: the service went away; the next message reaches it anew.
    void setInterruptionHandler(std::function<void()> handler);
    void setExportedObject(XPCRequestHandler handler);
    // Client only: the service's process must pass this check, with the
    // identity the code-signing service gives for it, before anything is
    // sent; otherwise the connection is invalidated.
    void setPeerRequirement(CodeSigning& codeSigning, XPCPeerRequirement requirement);

    void resume();
    // Once it returns, the connection's own threads no longer touch its
    // timers.
    void invalidate();
    bool isInvalidated() const;

    // The other process: on the service side the client from the start, on
    // the client side the service once it has been reached and checked.
    std::optional<XPCPeer> peer() const;

    // A proxy whose failed calls also report to errorHandler. A zero
    // time-out waits as long as the link lasts.
    XPCRemoteProxy remoteObjectProxyWithErrorHandler(std::function<void(const XPCError&)> errorHandler,
                                                     Duration timeout = Duration::zero());

    // The raw call under the proxy: done runs exactly once, on the queue.
    // Client connections only: on the service side it fails at once.
    void sendRequest(const std::string& method, nlohmann::json args, Duration timeout, XPCReplyHandler done);

private:
    friend class XPCListener;
    struct Link;
    struct Pending {
        XPCReplyHandler done;
        TaskId timer = 0;
    };
    enum class State { Idle, Connecting, Ready, Interrupted, Invalidated };

    bool isClient() const { return !acceptedSide_; }
    void startReader(const std::shared_ptr<Link>& link);
    static void readLoop(std::weak_ptr<XPCConnection> weak, std::shared_ptr<Link> link);
    // Service side: whether bytes stamped with these credentials come from
    // the admitted process, still running the program it was admitted with.
    bool fromAdmittedProcess(const std::optional<XPCPeer>& sender) const;
    // Keeps one time-out armed while a frame is partly in; timer is the
    // armed task, timedFrame the count of frames done when it was armed.
    void watchFrame(const std::shared_ptr<Link>& link, bool partial, TaskId& timer, std::uint64_t& timedFrame);
    void frameTimedOut(const std::shared_ptr<Link>& link, std::uint64_t frame);
    bool receive(const std::shared_ptr<Link>& link, nlohmann::json message);
    bool receiveGreeting(const std::shared_ptr<Link>& link);
    bool receiveReply(const std::shared_ptr<Link>& link, const nlohmann::json& message);
    bool receiveRequest(const std::shared_ptr<Link>& link, nlohmann::json message);
    void handleRequest(const std::shared_ptr<Link>& link, std::uint64_t id, const std::string& method,
                       const nlohmann::json& args);
    void sendReply(const std::shared_ptr<Link>& link, std::uint64_t id, nlohmann::json values);
    void linkEnded(const std::shared_ptr<Link>& link, bool malformed);
    void interrupted();
    void timedOut(std::uint64_t id);
    // Connects when resumed with something to send; false when the service
    // cannot be reached (the caller invalidates, outside the lock).
    bool startLinkIfNeededLocked();
    void complete(XPCReplyHandler done, XPCResult result);
    void failAll(std::map<std::uint64_t, Pending> pending, XPCErrorCode code);
    void setInvalidationHook(std::function<void()> hook);

    // Counts this connection in liveCount(); declared first, so it is the
    // last member destroyed.
    struct Counted {
        Counted();
        ~Counted();
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
    };
    Counted counted_;
    const std::string serviceName_;
    Executor* const timers_;
    const bool acceptedSide_;
    std::shared_ptr<SerialQueue> queue_;

    mutable std::mutex mutex_;
    State state_ = State::Idle;
    bool resumed_ = false;
    std::shared_ptr<Link> link_;
    std::optional<XPCPeer> peer_;
    std::vector<std::string> outbox_;
    std::map<std::uint64_t, Pending> pending_;
    std::uint64_t nextId_ = 1;
    std::function<void()> invalidationHandler_;
    std::function<void()> interruptionHandler_;
    std::function<void()> invalidationHook_;
    XPCRequestHandler exported_;
    CodeSigning* codeSigning_ = nullptr;
    XPCPeerRequirement requirement_;
};

}  // namespace kelvara::platform
