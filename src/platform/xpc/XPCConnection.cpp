/*
 * Runs one end of a connection between processes over a local socket: either a client that reaches
 * its service only once a request is queued and matches replies to requests by id, or an accepted
 * side that greets its client and hands requests to an exported handler. Each socket is a Link
 * read by its own detached thread in readLoop, which decodes frames and passes them to receive.
 * Every later step checks that its link is still link_, so events from a replaced or closed link
 * fall away. State, pending calls, the outbox and the handlers share mutex_, and each pending call
 * is removed under that lock by exactly one of reply, time-out, interruption, invalidation or
 * destruction. A client goes from Idle to Connecting when a queued frame makes it connect, to
 * Ready on the greeting, and to Interrupted when a ready link ends; the next request reconnects
 * it, while invalidate() is final.
 */
#include "platform/xpc/XPCConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/Log.h"
#include "platform/xpc/XPCFrame.h"
#include "platform/xpc/XPCRemoteProxy.h"
#include "platform/xpc/XPCSocket.h"

namespace kelvara::platform {

namespace {

constexpr const char* kConnectionLog = "XPC";

// The only message the service side sends unasked. isGreeting accepts just an object with this one
// key set to true, so {"accepted":true,"x":1} fails; the client then treats the link as malformed
// and invalidates.
nlohmann::json greeting() { return nlohmann::json{{"accepted", true}}; }

bool isGreeting(const nlohmann::json& message) {
    auto it = message.find("accepted");
    return message.size() == 1 && it != message.end() && it->is_boolean() && it->get<bool>();
}

// A single count shared by live connections (through Counted) and by reader and helper threads;
// liveCount() reads it.
std::atomic<std::size_t> liveConnectionsAndThreads{0};

// Counted from before the thread exists until what body holds is released.
template <class Body>
void startCountedThread(Body body) {
    ++liveConnectionsAndThreads;
    std::thread([body = std::move(body)]() mutable {
        {
            // The body is moved into a scoped local so its captures, such as a Link whose
            // destructor closes the socket, are released before the count drops.
            Body run = std::move(body);
            run();
        }
        --liveConnectionsAndThreads;
    }).detach();
}

// An id must be an unsigned, nonzero number. A negative, fractional or missing id gives nullopt,
// which makes the whole message malformed.
std::optional<std::uint64_t> messageId(const nlohmann::json& message) {
    auto it = message.find("id");
    if (it == message.end() || !it->is_number_unsigned()) return std::nullopt;
    auto id = it->get<std::uint64_t>();
    if (id == 0) return std::nullopt;
    return id;
}

}  // namespace

// One socket of a connection. A client connection gets a fresh link each
// time it reaches the service again; events of an old link are ignored.
struct XPCConnection::Link {
    // Owns the socket and closes it only when the last shared owner lets go. shutdown() wakes a
    // reader blocked in recvmsg without closing a descriptor that others still use.
    explicit Link(int f) : fd(f) {}
    ~Link() { ::close(fd); }
    void shutdown() { ::shutdown(fd, SHUT_RDWR); }
    // Whole frames are written under writeMutex, so replies and requests from different threads
    // never interleave their bytes.
    bool write(const std::string& frame) {
        std::lock_guard lock(writeMutex);
        return xpcsocket::writeAll(fd, frame);
    }

    const int fd;
    std::mutex writeMutex;
    // The sender of the first bytes received, vouched for by the kernel.
    std::optional<XPCPeer> sender;
    // Counts the frames fully decoded on this link. The frame timer compares it to tell whether
    // the frame that was partial when the timer was armed is still unfinished.
    std::atomic<std::uint64_t> completedFrames{0};
};

XPCConnection::Counted::Counted() { ++liveConnectionsAndThreads; }

XPCConnection::Counted::~Counted() { --liveConnectionsAndThreads; }

std::size_t XPCConnection::liveCount() { return liveConnectionsAndThreads.load(); }

// A descriptor of -1 marks the client side; it has no socket until resume() and a queued request.
std::shared_ptr<XPCConnection> XPCConnection::forService(std::string serviceName, Executor& timers) {
    return std::make_shared<XPCConnection>(Private{}, std::move(serviceName), &timers, -1, std::nullopt);
}

XPCConnection::XPCConnection(Private, std::string serviceName, Executor* timers, int fd, std::optional<XPCPeer> peer)
    : serviceName_(std::move(serviceName)),
      timers_(timers),
      acceptedSide_(fd >= 0),
      queue_(std::make_shared<SerialQueue>("xpc." + serviceName_)),
      peer_(std::move(peer)) {
    if (fd >= 0) link_ = std::make_shared<Link>(fd);
}

// The destructor cannot use complete(), which needs shared_from_this, so the handlers of remaining
// calls are run directly on the destroying thread.
XPCConnection::~XPCConnection() {
    std::shared_ptr<Link> link;
    std::map<std::uint64_t, Pending> pending;
    {
        std::lock_guard lock(mutex_);
        link = std::move(link_);
        pending = std::move(pending_);
    }
    // The link is only shut down here; its socket closes once the reader thread drops its share.
    if (link) link->shutdown();
    // Nobody is left to run the queue for them, so the last failures run here.
    for (auto& [id, call] : pending) {
        if (call.timer && timers_) timers_->cancel(call.timer);
        if (call.done) call.done(XPCResult{std::nullopt, XPCError::make(XPCErrorCode::Invalidated)});
    }
    // A queue cannot join its own thread: let another thread wait for it.
    if (queue_->isCurrent()) startCountedThread([queue = std::move(queue_)]() mutable { queue.reset(); });
}

// After invalidation these setters store nothing: invalidate() has already cleared the handlers
// and will neither run nor clear them again.
void XPCConnection::setInvalidationHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    if (state_ != State::Invalidated) invalidationHandler_ = std::move(handler);
}

void XPCConnection::setInterruptionHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    if (state_ != State::Invalidated) interruptionHandler_ = std::move(handler);
}

void XPCConnection::setExportedObject(XPCRequestHandler handler) {
    std::lock_guard lock(mutex_);
    if (state_ != State::Invalidated) exported_ = std::move(handler);
}

// This can be set even after invalidation. codeSigning is kept as a raw pointer, so it has to
// outlive any greeting this connection handles.
void XPCConnection::setPeerRequirement(CodeSigning& codeSigning, XPCPeerRequirement requirement) {
    std::lock_guard lock(mutex_);
    codeSigning_ = &codeSigning;
    requirement_ = std::move(requirement);
}

// The hook runs right after the invalidation handler in the same queued task. It can be set after
// invalidation, but it is then never run.
void XPCConnection::setInvalidationHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    invalidationHook_ = std::move(hook);
}

bool XPCConnection::isInvalidated() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Invalidated;
}

std::optional<XPCPeer> XPCConnection::peer() const {
    std::lock_guard lock(mutex_);
    return peer_;
}

// The proxy holds only a weak pointer, so it does not keep the connection alive.
XPCRemoteProxy XPCConnection::remoteObjectProxyWithErrorHandler(std::function<void(const XPCError&)> errorHandler,
                                                                Duration timeout) {
    return XPCRemoteProxy(weak_from_this(), std::move(errorHandler), timeout);
}

// resume() runs once. The service side becomes Ready at once and writes the greeting before its
// reader starts, so the greeting is always the first thing its client reads.
void XPCConnection::resume() {
    std::unique_lock lock(mutex_);
    if (resumed_ || state_ == State::Invalidated) return;
    resumed_ = true;
    if (!isClient()) {
        state_ = State::Ready;
        auto link = link_;
        lock.unlock();
        // The greeting tells the client it was accepted; a refused one only
        // ever sees the socket close.
        link->write(encodeXPCFrame(greeting()));
        startReader(link);
        return;
    }
    // A client that has nothing queued yet connects later, from sendRequest. invalidate() takes
    // mutex_ itself, so it is called only after the unlock.
    bool reached = startLinkIfNeededLocked();
    lock.unlock();
    if (!reached) invalidate();
}

// The caller holds mutex_. This returns false only when the socket could not be opened. For
// example, Ready with an empty outbox returns true and does nothing, while Interrupted with a
// queued frame connects again on a fresh Link.
bool XPCConnection::startLinkIfNeededLocked() {
    if (!resumed_ || outbox_.empty() || (state_ != State::Idle && state_ != State::Interrupted)) return true;
    auto path = xpcsocket::servicePath(serviceName_);
    int fd = path.empty() ? -1 : xpcsocket::connectTo(path);
    if (fd < 0) {
        Log::writef(kConnectionLog, "无法连接到服务 %s：%s", serviceName_.c_str(),
                    path.empty() ? "服务名无效" : std::strerror(errno));
        return false;
    }
    link_ = std::make_shared<Link>(fd);
    state_ = State::Connecting;
    startReader(link_);
    return true;
}

// The thread holds the link strongly but the connection only weakly, so the connection can be
// destroyed while a read is still blocked.
void XPCConnection::startReader(const std::shared_ptr<Link>& link) {
    startCountedThread([weak = weak_from_this(), link] { readLoop(weak, link); });
}

void XPCConnection::readLoop(std::weak_ptr<XPCConnection> weak, std::shared_ptr<Link> link) {
    XPCFrameReader frames;
    // Frames may span several reads; XPCFrameReader keeps the bytes of an unfinished frame between
    // them.
    std::vector<char> buffer(64 * 1024);
    bool malformed = false;
    bool first = true;
    TaskId frameTimer = 0;
    std::uint64_t timedFrame = 0;
    for (;;) {
        iovec iov{buffer.data(), buffer.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t n = ::recvmsg(link->fd, &msg, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR) continue;
        // An orderly close, a shutdown() and a read error all end the loop with malformed still
        // false.
        if (n <= 0) break;
        // The kernel never joins bytes of two senders in one read, so these
        // credentials cover everything just read.
        std::optional<XPCPeer> sender;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred cred{};
                std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
                // A pid of 0 counts as no sender, which fails fromAdmittedProcess on the service
                // side.
                if (cred.pid > 0) sender = XPCPeer{cred.pid, cred.uid, cred.gid, std::nullopt, std::nullopt};
            }
        }
        if (first) {
            first = false;
            // Only the first read's sender is kept; receiveGreeting checks the service against it.
            link->sender = sender;
        }
        // The connection is locked once per read, so the thread never keeps it alive while
        // waiting. If it is gone, the loop returns without calling linkEnded.
        auto self = weak.lock();
        if (!self) return;
        if (!self->fromAdmittedProcess(sender)) {
            auto admitted = self->peer();
            Log::writef(kConnectionLog, "来自 pid %d 的消息不是被接纳的进程（pid %d）以原程序发出的，连接已关闭",
                        sender ? sender->pid : 0, admitted ? admitted->pid : 0);
            self->invalidate();
            return;
        }
        frames.append(buffer.data(), static_cast<std::size_t>(n));
        nlohmann::json message;
        XPCFrameReader::Status status;
        while ((status = frames.next(message)) == XPCFrameReader::Status::Message) {
            ++link->completedFrames;
            // A rejected message stops the processing of any frames that follow it in the same
            // read.
            if (!self->receive(link, std::move(message))) {
                malformed = true;
                break;
            }
        }
        if (status == XPCFrameReader::Status::Error) malformed = true;
        if (malformed) break;
        self->watchFrame(link, frames.hasPartialFrame(), frameTimer, timedFrame);
    }
    if (auto self = weak.lock()) self->linkEnded(link, malformed);
}

// The client side accepts any sender. The service side refuses a missing sender, a different pid,
// an admitted peer without a known executable, or a pid whose executableOf no longer equals the
// admitted one.
bool XPCConnection::fromAdmittedProcess(const std::optional<XPCPeer>& sender) const {
    if (isClient()) return true;
    auto admitted = peer();
    if (!admitted || !sender || sender->pid != admitted->pid || !admitted->executable) return false;
    return xpcsocket::executableOf(sender->pid) == admitted->executable;
}

// The timer lives in the reader's locals. Suppose it was armed while frame 6 was partial and the
// count was 5. A later read that completes frame 6 and starts frame 7 makes the count 6, so the
// timer is cancelled and re-armed. A read that only adds bytes keeps the timer, so a frame sent a
// byte at a time still times out.
void XPCConnection::watchFrame(const std::shared_ptr<Link>& link, bool partial, TaskId& timer,
                               std::uint64_t& timedFrame) {
    if (!timers_) return;
    const std::uint64_t frame = link->completedFrames.load();
    // The reader thread runs on after invalidate(), whose caller may then
    // destroy the timers (a listener going away): they are touched only
    // under the lock and before that.
    std::lock_guard lock(mutex_);
    if (state_ == State::Invalidated) return;
    if (timer && (!partial || timedFrame != frame)) {
        timers_->cancel(timer);
        timer = 0;
    }
    if (!partial || timer) return;
    timedFrame = frame;
    std::weak_ptr<XPCConnection> weak = weak_from_this();
    std::weak_ptr<Link> weakLink = link;
    // The callback holds weak pointers, so a waiting timer keeps neither the connection nor the
    // link alive.
    timer = timers_->postAfter(kXPCFrameTimeout, [weak, weakLink, frame] {
        auto self = weak.lock();
        auto link = weakLink.lock();
        if (self && link) self->frameTimedOut(link, frame);
    });
}

void XPCConnection::frameTimedOut(const std::shared_ptr<Link>& link, std::uint64_t frame) {
    // If the count has moved on, the frame was finished after this timer fired; a link that has
    // since been replaced is ignored as well.
    if (link->completedFrames.load() != frame) return;
    {
        std::lock_guard lock(mutex_);
        if (link != link_) return;
    }
    Log::writef(kConnectionLog, "消息在 %lld 秒内未收完，连接已关闭", static_cast<long long>(kXPCFrameTimeout.count()));
    invalidate();
}

// Returning false marks the link malformed. On the client, only a greeting is accepted while
// Connecting and only replies while Ready; any other state drops messages silently.
bool XPCConnection::receive(const std::shared_ptr<Link>& link, nlohmann::json message) {
    if (!isClient()) return receiveRequest(link, std::move(message));
    State state;
    {
        std::lock_guard lock(mutex_);
        if (link != link_) return true;
        state = state_;
    }
    if (state == State::Connecting) return isGreeting(message) && receiveGreeting(link);
    if (state == State::Ready) return receiveReply(link, message);
    return true;
}

bool XPCConnection::receiveGreeting(const std::shared_ptr<Link>& link) {
    CodeSigning* codeSigning;
    XPCPeerRequirement requirement;
    {
        std::lock_guard lock(mutex_);
        codeSigning = codeSigning_;
        requirement = requirement_;
    }
    std::optional<XPCPeer> peer = link->sender;
    // A requirement with no sender credentials fails. The identity is looked up only when a
    // CodeSigning has been set.
    if (peer && codeSigning) peer->identity = codeSigning->identityOfProcess(peer->pid);
    if (requirement && (!peer || !requirement(*peer))) {
        Log::writef(kConnectionLog, "服务 %s 的进程未通过校验（pid %d），连接已关闭", serviceName_.c_str(), peer ? peer->pid : 0);
        invalidate();
        // This returns true because invalidate() has already cleared link_; the reader's linkEnded
        // then ignores the link rather than reporting it as malformed too.
        return true;
    }
    std::unique_lock lock(mutex_);
    // This is checked again after relocking, since an invalidation or a new link may have come in
    // while the lock was free.
    if (link != link_ || state_ != State::Connecting) return true;
    state_ = State::Ready;
    peer_ = peer;
    auto outbox = std::move(outbox_);
    outbox_.clear();
    // Whatever is sent from now on waits behind what was queued before.
    std::unique_lock write(link->writeMutex);
    lock.unlock();
    for (const auto& frame : outbox) {
        if (!xpcsocket::writeAll(link->fd, frame)) break;
    }
    return true;
}

bool XPCConnection::receiveReply(const std::shared_ptr<Link>& link, const nlohmann::json& message) {
    auto id = messageId(message);
    auto reply = message.find("reply");
    // A reply must be exactly {"id", "reply"} with an array; anything else closes the link as
    // malformed.
    if (!id || message.size() != 2 || reply == message.end() || !reply->is_array()) return false;
    Pending call;
    {
        std::lock_guard lock(mutex_);
        if (link != link_) return true;
        auto it = pending_.find(*id);
        // Already failed (time-out): the late reply is dropped.
        if (it == pending_.end()) return true;
        call = std::move(it->second);
        pending_.erase(it);
    }
    // The timer is cancelled outside mutex_, since the timer executor may take its own locks.
    if (call.timer && timers_) timers_->cancel(call.timer);
    complete(std::move(call.done), XPCResult{*reply, {}});
    return true;
}

// Requests are checked on the reader thread and handled on queue_ in the order they arrived. Each
// task holds a strong reference to the connection until it runs.
bool XPCConnection::receiveRequest(const std::shared_ptr<Link>& link, nlohmann::json message) {
    auto id = messageId(message);
    auto method = message.find("method");
    auto args = message.find("args");
    if (!id || message.size() != 3 || method == message.end() || !method->is_string() || args == message.end() ||
        !args->is_array()) {
        return false;
    }
    auto self = shared_from_this();
    queue_->async([self, link, id = *id, name = method->get<std::string>(), values = std::move(*args)] {
        self->handleRequest(link, id, name, values);
    });
    return true;
}

void XPCConnection::handleRequest(const std::shared_ptr<Link>& link, std::uint64_t id, const std::string& method,
                                  const nlohmann::json& args) {
    XPCRequestHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (link != link_ || state_ != State::Ready) return;
        handler = exported_;
    }
    // A handler that returns false or throws invalidates the connection.
    bool taken = false;
    if (handler) {
        auto once = std::make_shared<std::atomic<bool>>(false);
        std::weak_ptr<XPCConnection> weak = weak_from_this();
        // once lets only the first call of the reply send anything. Because the sender carries the
        // link, sendReply drops a reply meant for a link that has since been replaced.
        XPCReplySender reply = [weak, link, id, once](nlohmann::json values) {
            if (once->exchange(true)) return;
            if (auto self = weak.lock()) self->sendReply(link, id, std::move(values));
        };
        try {
            taken = handler(method, args, std::move(reply));
        } catch (const std::exception& e) {
            Log::writef(kConnectionLog, "处理请求 %s 时出错：%s", method.c_str(), e.what());
        }
    }
    if (!taken) {
        Log::writef(kConnectionLog, "无法处理的请求 %s，连接已关闭", method.c_str());
        invalidate();
    }
}

void XPCConnection::sendReply(const std::shared_ptr<Link>& link, std::uint64_t id, nlohmann::json values) {
    {
        std::lock_guard lock(mutex_);
        if (link != link_ || state_ != State::Ready) return;
    }
    auto frame = encodeXPCFrame(nlohmann::json{{"id", id}, {"reply", std::move(values)}});
    // The 4 bytes subtracted are the frame's prefix, which does not count toward
    // kXPCMaxMessageSize.
    if (frame.size() - 4 > kXPCMaxMessageSize) {
        // The client would refuse it anyway; closing gives it its failure now.
        Log::writef(kConnectionLog, "回复过大（%zu 字节），连接已关闭", frame.size());
        invalidate();
        return;
    }
    link->write(frame);
}

void XPCConnection::sendRequest(const std::string& method, nlohmann::json args, Duration timeout,
                                XPCReplyHandler done) {
    if (!isClient()) {
        // Requests flow from client to service only; the service side answers.
        complete(std::move(done), XPCResult{std::nullopt, XPCError::make(XPCErrorCode::InvalidMessage)});
        return;
    }
    // The id is taken under the lock and the frame is encoded outside it. The second check keeps a
    // call from being registered after invalidate() has already emptied pending_.
    std::uint64_t id;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Invalidated) {
            complete(std::move(done), XPCResult{std::nullopt, XPCError::make(XPCErrorCode::Invalidated)});
            return;
        }
        id = nextId_++;
    }
    // Arguments that are not an array are silently replaced with an empty one.
    if (!args.is_array()) args = nlohmann::json::array();
    auto frame = encodeXPCFrame(nlohmann::json{{"id", id}, {"method", method}, {"args", std::move(args)}});
    if (frame.size() - 4 > kXPCMaxMessageSize) {
        complete(std::move(done), XPCResult{std::nullopt, XPCError::make(XPCErrorCode::InvalidMessage)});
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Invalidated) {
            complete(std::move(done), XPCResult{std::nullopt, XPCError::make(XPCErrorCode::Invalidated)});
            return;
        }
        // A timer value of 0 means no time-out has been armed.
        pending_[id] = Pending{std::move(done), 0};
    }
    // The time-out is armed before the request leaves, so it cannot miss a
    // call; whichever of reply and time-out takes the call first wins.
    if (timeout > Duration::zero() && timers_) {
        std::weak_ptr<XPCConnection> weak = weak_from_this();
        TaskId task = timers_->postAfter(timeout, [weak, id] {
            if (auto self = weak.lock()) self->timedOut(id);
        });
        bool stillPending;
        {
            std::lock_guard lock(mutex_);
            auto it = pending_.find(id);
            stillPending = it != pending_.end();
            if (stillPending) it->second.timer = task;
        }
        // A reply or an invalidation may remove the call between postAfter and this point; only
        // this code then knows the task, so it cancels it.
        if (!stillPending) timers_->cancel(task);
    }
    std::unique_lock lock(mutex_);
    // When Ready, the frame is written outside mutex_. Link::write waits on writeMutex, so it
    // follows any outbox flush that is under way.
    if (state_ == State::Ready) {
        auto link = link_;
        lock.unlock();
        link->write(frame);
        return;
    }
    if (state_ == State::Invalidated) return;  // its failure is already on the way
    // While Connecting, the frame waits in the outbox for the greeting; from Idle or Interrupted,
    // it starts a new link.
    outbox_.push_back(std::move(frame));
    bool reached = startLinkIfNeededLocked();
    lock.unlock();
    if (!reached) invalidate();
}

void XPCConnection::timedOut(std::uint64_t id) {
    Pending call;
    {
        std::lock_guard lock(mutex_);
        auto it = pending_.find(id);
        if (it == pending_.end()) return;
        call = std::move(it->second);
        pending_.erase(it);
    }
    // With the call removed, a reply that arrives late finds no entry and is dropped.
    complete(std::move(call.done), XPCResult{std::nullopt, XPCError::make(XPCErrorCode::TimedOut)});
}

void XPCConnection::complete(XPCReplyHandler done, XPCResult result) {
    if (!done) return;
    // Results always pass through queue_, even from reader or timer threads; the task keeps the
    // connection alive until it runs.
    queue_->async([self = shared_from_this(), done = std::move(done), result = std::move(result)] { done(result); });
}

void XPCConnection::failAll(std::map<std::uint64_t, Pending> pending, XPCErrorCode code) {
    for (auto& [id, call] : pending) {
        if (call.timer && timers_) timers_->cancel(call.timer);
        complete(std::move(call.done), XPCResult{std::nullopt, XPCError::make(code)});
    }
}

void XPCConnection::linkEnded(const std::shared_ptr<Link>& link, bool malformed) {
    bool interrupt;
    {
        std::lock_guard lock(mutex_);
        if (link != link_) return;  // closed on purpose, or an old link
        // Only a ready client whose link closed cleanly is interrupted and can reconnect. For
        // example, a client still Connecting whose socket closes is invalidated.
        interrupt = isClient() && state_ == State::Ready && !malformed;
    }
    if (malformed) {
        if (isClient()) {
            Log::writef(kConnectionLog, "收到无效消息，与服务 %s 的连接已关闭", serviceName_.c_str());
        } else {
            auto who = peer();
            Log::writef(kConnectionLog, "收到无效消息，来自 pid %d 的连接已关闭", who ? who->pid : 0);
        }
    }
    if (interrupt) {
        interrupted();
    } else {
        invalidate();
    }
}

// The peer is reset and the handlers are kept, so the next request reconnects and checks the
// requirement again. The outbox was already emptied when the link became Ready.
void XPCConnection::interrupted() {
    std::map<std::uint64_t, Pending> pending;
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Ready) return;
        state_ = State::Interrupted;
        link_.reset();
        peer_.reset();
        pending = std::move(pending_);
        pending_.clear();
        handler = interruptionHandler_;
    }
    failAll(std::move(pending), XPCErrorCode::Interrupted);
    if (handler) queue_->async([self = shared_from_this(), handler] { handler(); });
}

void XPCConnection::invalidate() {
    std::shared_ptr<Link> link;
    std::map<std::uint64_t, Pending> pending;
    std::function<void()> handler;
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Invalidated) return;
        state_ = State::Invalidated;
        link = std::move(link_);
        link_.reset();
        pending = std::move(pending_);
        pending_.clear();
        outbox_.clear();
        handler = std::move(invalidationHandler_);
        hook = std::move(invalidationHook_);
        invalidationHandler_ = nullptr;
        interruptionHandler_ = nullptr;
        invalidationHook_ = nullptr;
        exported_ = nullptr;
        requirement_ = nullptr;
    }
    if (link) link->shutdown();
    // The failures are posted before the handler's task, so the serial queue delivers every
    // pending call's error before the invalidation handler runs.
    failAll(std::move(pending), XPCErrorCode::Invalidated);
    queue_->async([self = shared_from_this(), handler = std::move(handler), hook = std::move(hook)] {
        if (handler) handler();
        if (hook) hook();
    });
}

}  // namespace kelvara::platform
