/*
 * Opens or adopts the listening socket for a service, accepts on one thread and admits each client
 * on a thread of its own. Each accepted socket goes through startAdmission, which checks
 * credentials and the admission cap, then through admit, which records program and identity,
 * rejects early bytes, checks the connection cap and asks the delegate. An admitted connection
 * enters the shared accepted_ map, and its invalidation hook takes it out again. invalidate()
 * wakes the accept loop through the pipe, joins every thread, removes an owned socket file and
 * invalidates what remains in the map.
 */
#include "platform/xpc/XPCListener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Format.h"
#include "base/Log.h"
#include "platform/xpc/XPCSocket.h"

namespace kelvara::platform {

namespace {

constexpr const char* kListenerLog = "XPC";

// Every error is logged, and it is also handed back when the caller passed somewhere to put it.
void setError(std::string* error, std::string text) {
    Log::write(kListenerLog, text);
    if (error) *error = std::move(text);
}

// Bytes sent on an accepted socket then carry their sender's credentials.
bool passCredentials(int fd) {
    int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0;
}

}  // namespace

std::filesystem::path XPCListener::socketPath(const std::string& serviceName) {
    return xpcsocket::servicePath(serviceName);
}

std::unique_ptr<XPCListener> XPCListener::forService(const std::string& serviceName, CodeSigning& codeSigning,
                                                     Executor& timers, std::string* error) {
    auto path = socketPath(serviceName);
    if (path.empty()) {
        setError(error, "无效的服务名：" + serviceName);
        return nullptr;
    }
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (std::filesystem::exists(path, ec)) {
        // A successful connect means a live listener still owns the path; a failed one marks the
        // file as stale, so it is removed and bind can reuse the path.
        int probe = xpcsocket::connectTo(path);
        if (probe >= 0) {
            ::close(probe);
            setError(error, "服务 " + serviceName + " 已有监听者");
            return nullptr;
        }
        // Left behind by a listener that is gone.
        std::filesystem::remove(path, ec);
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.native().size());
    if (fd < 0 || !passCredentials(fd) || ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 64) != 0) {
        // errno is read before close() can overwrite it.
        std::string reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        setError(error, "无法监听服务 " + serviceName + "：" + reason);
        return nullptr;
    }
    return std::unique_ptr<XPCListener>(new XPCListener(fd, codeSigning, timers, path));
}

std::unique_ptr<XPCListener> XPCListener::fromDescriptor(int fd, CodeSigning& codeSigning, Executor& timers,
                                                         std::string* error) {
    int listening = 0;
    int domain = 0;
    socklen_t len = sizeof listening;
    socklen_t domainLen = sizeof domain;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening ||
        ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &domainLen) != 0 || domain != AF_UNIX) {
        setError(error, "继承的描述符不是监听中的本地套接字");
        return nullptr;
    }
    if (!passCredentials(fd)) {
        setError(error, std::string("无法为继承的套接字开启凭据传递：") + std::strerror(errno));
        return nullptr;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // An empty path means invalidate() leaves the inherited socket's file in place.
    return std::unique_ptr<XPCListener>(new XPCListener(fd, codeSigning, timers, {}));
}

XPCListener::XPCListener(int fd, CodeSigning& codeSigning, Executor& timers, std::filesystem::path ownedPath)
    : fd_(fd),
      codeSigning_(codeSigning),
      timers_(timers),
      refusals_(timers, kListenerLog, [](std::size_t n) { return format("另有 %zu 次拒绝的连接未逐条记录", n); }),
      ownedPath_(std::move(ownedPath)) {
    // When the pipe cannot be made, both ends are -1 and acceptLoop polls the listening socket
    // alone.
    if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
}

XPCListener::~XPCListener() {
    // Invalidating first stops and joins the accept thread before fd_ is closed under it.
    invalidate();
    ::close(fd_);
    if (wake_[0] >= 0) ::close(wake_[0]);
    if (wake_[1] >= 0) ::close(wake_[1]);
}

void XPCListener::resume() {
    std::lock_guard lock(mutex_);
    // resume() is one-shot and does nothing after invalidate().
    if (resumed_ || invalidated_) return;
    resumed_ = true;
    thread_ = std::thread([this] { acceptLoop(); });
}

void XPCListener::invalidate() {
    {
        std::lock_guard lock(mutex_);
        // Only the first call goes on; later calls return at once.
        if (invalidated_) return;
        invalidated_ = true;
    }
    if (wake_[1] >= 0) {
        // One byte on the wake pipe is enough to end the accept thread's poll.
        char c = 0;
        [[maybe_unused]] auto n = ::write(wake_[1], &c, 1);
    }
    if (thread_.joinable()) thread_.join();
    // Admissions register what they admit; all of them end before the
    // accepted connections are closed.
    for (auto& admission : admissions_) admission.thread.join();
    admissions_.clear();
    if (!ownedPath_.empty()) {
        std::error_code ec;
        std::filesystem::remove(ownedPath_, ec);
    }
    // The map is swapped out under the lock and the connections are invalidated after it is
    // released; each hook takes this same mutex, and afterwards finds nothing to erase.
    std::map<XPCConnection*, std::shared_ptr<XPCConnection>> connections;
    {
        std::lock_guard lock(accepted_->mutex);
        connections.swap(accepted_->connections);
    }
    for (auto& [raw, connection] : connections) connection->invalidate();
}

void XPCListener::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A timeout of -1 blocks until a client or the wake byte arrives.
        int ready = ::poll(fds, wake_[0] >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR) continue;
        // A wake byte ends the loop even when clients are still waiting to be accepted.
        if (ready < 0 || (fds[1].revents & POLLIN)) return;
        if (!(fds[0].revents & POLLIN)) {
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
            continue;
        }
        int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped and the loop keeps listening.
        if (client < 0) continue;
        startAdmission(client);
    }
}

void XPCListener::startAdmission(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // Not every kernel hands the listening socket's setting on to what it
    // accepts; a message without credentials is refused, never trusted.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.pid <= 0 || !passCredentials(fd)) {
        refuse(fd, 0, "无法取得对方进程");
        return;
    }
    // Finished admissions are joined and dropped here, on the accept thread, so the cap below
    // counts only those still running.
    admissions_.remove_if([](Admission& a) {
        if (!a.finished->load()) return false;
        a.thread.join();
        return true;
    });
    // With 16 admissions running, the 17th client is refused at once.
    if (admissions_.size() >= kMaxAwaitingAdmission) {
        refuse(fd, cred.pid, "等待接纳的连接过多");
        return;
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, fd, cred, finished] {
        admit(fd, cred.pid, cred.uid, cred.gid);
        // finished is set only after admit() returns, so the join above waits at most for the
        // thread to exit.
        finished->store(true);
    });
    admissions_.push_back(Admission{std::move(thread), std::move(finished)});
}

void XPCListener::refuse(int fd, std::int32_t pid, const char* why) {
    // Refusals are logged per pid through the rate-limited log, so repeated knocking yields a few
    // lines and a count.
    refusals_.write(pid, format("拒绝了来自 pid %d 的连接：%s", pid, why));
    ::close(fd);
}

void XPCListener::admit(int fd, std::int32_t pid, std::uint32_t uid, std::uint32_t gid) {
    // The program is noted before its identity is asked for: an exec in
    // between leaves the two disagreeing, and the first message is refused.
    XPCPeer peer{pid, uid, gid, std::nullopt, xpcsocket::executableOf(pid)};
    if (!peer.executable) {
        refuse(fd, pid, "无法确认对方运行的程序");
        return;
    }
    peer.identity = codeSigning_.identityOfProcess(pid);
    {
        std::lock_guard lock(mutex_);
        // The identity query may be slow, so the listener may have stopped meanwhile; invalidate()
        // joins this thread before it swaps the map, so a connection registered here is still
        // invalidated.
        if (invalidated_) {
            refuse(fd, pid, "监听已停止");
            return;
        }
    }
    // A client speaks only after the greeting. Bytes already waiting were
    // sent before the identity was taken, possibly by another program in
    // the same process, and cannot be vouched for.
    char probe;
    ssize_t early = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    // A non-blocking peek fails with EAGAIN only when nothing is waiting, the one case let
    // through; 0 means the peer closed and more than 0 means it spoke early.
    if (early >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        refuse(fd, pid, early > 0 ? "在被接纳前就发来了消息" : "连接已断开");
        return;
    }
    {
        std::lock_guard lock(accepted_->mutex);
        if (accepted_->connections.size() >= kMaxConnections) {
            refuse(fd, pid, "连接数已达上限");
            return;
        }
    }
    // From here the socket belongs to the connection, so a refusal invalidates the connection
    // instead of calling refuse().
    auto connection = std::make_shared<XPCConnection>(XPCConnection::Private{}, "accepted", &timers_, fd, peer);
    bool accepted = delegate_ && delegate_->shouldAcceptNewConnection(*this, connection);
    if (!accepted) {
        refusals_.write(pid, format("拒绝了来自 pid %d 的连接", pid));
        connection->invalidate();
        return;
    }
    {
        std::lock_guard lock(accepted_->mutex);
        accepted_->connections[connection.get()] = connection;
    }
    // The hook holds the map weakly; once the listener is gone, lock() fails and the hook does
    // nothing.
    std::weak_ptr<Accepted> weakList = accepted_;
    connection->setInvalidationHook([weakList, raw = connection.get()] {
        auto list = weakList.lock();
        if (!list) return;
        // gone is declared before the lock, so the last reference is released after the mutex is
        // unlocked.
        std::shared_ptr<XPCConnection> gone;
        std::lock_guard lock(list->mutex);
        auto it = list->connections.find(raw);
        if (it == list->connections.end()) return;
        gone = std::move(it->second);
        list->connections.erase(it);
    });
    // Resuming only after registration and the hook means an early invalidation already finds the
    // connection in the map.
    connection->resume();
}

}  // namespace kelvara::platform
