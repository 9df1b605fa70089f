/*
 * listen takes the root's lock and binds the socket, start runs acceptLoop on its own thread, and
 * stop wakes that thread through the pipe, joins it and ends every session. Only the accept thread
 * touches waiting_: it polls the listener, the wake pipe and each waiting connection, with a
 * time-out set by the nearest deadline, and passes a connection to serve once it begins with a
 * whole message. serve, makeRoomLocked and stop share sessions_, ending_ and stopped_ under
 * mutex_. Sessions closed to make room move to ending_ and are reaped once isFinished reports them
 * done.
 */
#include "sim/simd/SocketServer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include "base/Format.h"
#include "base/Log.h"
#include "sim/simd/MessageReader.h"

namespace kelvara::sim {

SocketServer::SocketServer(RequestHandler::Context& context, Executor& timers)
    : context_(context),
      refusals_(timers, "kelvara-simd",
                [](std::size_t n) { return format("%zu more connections refused or dropped; not logged one by one", n); }) {}

SocketServer::~SocketServer() { stop(); }

bool SocketServer::listen(const std::filesystem::path& socketPath, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const std::string path = socketPath.string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy includes the terminating NUL, so a sun_path of N bytes holds at most N-1
    // characters; hence >= rather than >.
    if (path.size() >= sizeof address.sun_path) return fail("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    std::error_code ec;
    std::filesystem::create_directories(socketPath.parent_path(), ec);
    if (ec) return fail("cannot create " + socketPath.parent_path().string() + ": " + ec.message());
    // Only this user reaches the machine.
    ::chmod(socketPath.parent_path().c_str(), 0700);

    const std::string lockPath = socketPath.parent_path() / "kelvara-simd.lock";
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) return fail("cannot open " + lockPath + ": " + std::strerror(errno));
    // LOCK_NB makes a second daemon fail at once instead of blocking; the lock lasts while lockFd_
    // stays open, until stop closes it.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        return fail("another kelvara-simd already serves " + path);
    }

    // Holding the lock, any socket file left is a dead daemon's.
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return fail(path + " exists and is not a socket; not touching it");
        ::unlink(path.c_str());
        Log::write("kelvara-simd", "removed stale socket " + path);
    }

    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return fail(format("cannot create a socket: %s", std::strerror(errno)));
    // With umask 0177, bind creates the socket file with at most mode 0600; errno is captured
    // right after bind so the reported reason is bind's.
    mode_t old = ::umask(0177);
    int bound = ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    int bindErrno = errno;
    ::umask(old);
    if (bound != 0) return fail("cannot bind " + path + ": " + std::strerror(bindErrno));
    if (::listen(listenFd_, 16) != 0) return fail("cannot listen on " + path + ": " + std::strerror(errno));
    // The read end is polled by acceptLoop; stop writes one byte to the write end to end the loop.
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) return fail(format("cannot create a pipe: %s", std::strerror(errno)));
    socketPath_ = socketPath;
    return true;
}

void SocketServer::start() {
    acceptor_ = std::thread([this] { acceptLoop(); });
}

void SocketServer::acceptLoop() {
    using SteadyClock = std::chrono::steady_clock;
    for (;;) {
        std::vector<pollfd> polls = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // -1 makes poll block until activity when nothing is waiting; otherwise the shortest time
        // left, rounded up so poll does not wake just before a deadline, e.g. 2.3 ms left gives 3,
        // and an overdue one gives 0.
        int wait = -1;
        const auto now = SteadyClock::now();
        for (const auto& w : waiting_) {
            polls.push_back({w.fd, POLLIN, 0});
            auto left = std::chrono::ceil<std::chrono::milliseconds>(w.deadline - now).count();
            left = std::max<decltype(left)>(left, 0);
            if (wait < 0 || left < wait) wait = static_cast<int>(left);
        }
        if (::poll(polls.data(), polls.size(), wait) < 0) {
            if (errno == EINTR) continue;
            Log::writef("kelvara-simd", "poll failed: %s", std::strerror(errno));
            break;
        }
        // Any event on the wake pipe, hangup or error included, ends the loop.
        if (polls[1].revents) break;
        // Waiting connections first: accepting may drop the oldest of them.
        const auto later = SteadyClock::now();
        std::deque<Waiting> still;
        // polls[i + 2] matches waiting_[i] because waiting entries were appended in order after
        // the two fixed descriptors and waiting_ has not changed since poll.
        for (std::size_t i = 0; i < waiting_.size(); ++i) {
            Waiting& w = waiting_[i];
            // A readable connection is read even past its deadline; only one with no activity is
            // dropped when its deadline has passed.
            if (polls[i + 2].revents) {
                if (!readWaiting(w)) continue;
            } else if (later >= w.deadline) {
                drop(w, "no whole message in time");
                continue;
            }
            still.push_back(std::move(w));
        }
        waiting_.swap(still);
        // Accepting comes after the swap, so its push or drop of the front works on the rebuilt
        // deque, not on entries still being indexed.
        if (polls[0].revents & POLLIN) accept();
    }
    // Connections still waiting when the loop ends are closed without being logged.
    for (auto& w : waiting_) ::close(w.fd);
    waiting_.clear();
}

void SocketServer::accept() {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred peer{};
    socklen_t size = sizeof peer;
    // SO_PEERCRED gives the peer's credentials; failing to read them, or a uid other than the
    // daemon's, closes the connection, logged through the rate-limited refusal log.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        refusals_.write(peer.pid, format("refused a connection from uid %u", static_cast<unsigned>(peer.uid)));
        ::close(fd);
        return;
    }
    // At kMaxWaiting the oldest waiting connection is dropped, so a newcomer always gets a place.
    if (waiting_.size() >= kMaxWaiting) {
        drop(waiting_.front(), "too many connections waiting");
        waiting_.pop_front();
    }
    // What launchd started, and what that started, runs as root.
    const bool privileged = context_.launchd && context_.launchd->isJobOrDescendant(peer.pid);
    // The label counts accepted connections from 1, e.g. "client 3 (pid 412, root)".
    waiting_.push_back(Waiting{fd, peer.pid, privileged,
                               format("client %llu (pid %d%s)", static_cast<unsigned long long>(++accepted_),
                                      peer.pid, privileged ? ", root" : ""),
                               {}, std::chrono::steady_clock::now() + ClientSession::kMessageTimeout});
}

bool SocketServer::readWaiting(Waiting& w) {
    char chunk[16 * 1024];
    ssize_t n = ::recv(w.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    // Transient errors leave the connection waiting; recv returning 0 (peer closed) or a real
    // error closes it.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) {
        ::close(w.fd);
        return false;
    }
    w.bytes.append(chunk, static_cast<std::size_t>(n));
    // Bytes accumulate until they begin with a whole message; then the descriptor and every
    // buffered byte go to serve, which owns the descriptor from then on.
    if (!MessageReader::beginsWithMessage(w.bytes)) return true;
    serve(w.fd, w.pid, w.privileged, w.label, std::move(w.bytes));
    return false;
}

void SocketServer::drop(Waiting& w, const char* why) {
    refusals_.write(w.pid, w.label + ": " + why + "; closing");
    ::close(w.fd);
}

void SocketServer::serve(int fd, int peerPid, bool privileged, const std::string& label, std::string buffered) {
    std::shared_ptr<ClientSession> session;
    {
        std::lock_guard lock(mutex_);
        // Reaping before counting frees the places of sessions that have finished.
        reapLocked();
        // Once stopped, every connection is refused; privileged ones skip the per-process and
        // total limits.
        const char* refusal = stopped_ ? "refused, stopping" : privileged ? nullptr : refusalLocked(peerPid);
        if (refusal) {
            refusals_.write(peerPid, label + ": " + refusal);
            ::close(fd);
            return;
        }
        session = std::make_shared<ClientSession>(fd, peerPid, privileged, label, context_, std::move(buffered));
        sessions_.push_back(session);
    }
    session->start();
}

void SocketServer::reapLocked() {
    auto finished = [](const std::shared_ptr<ClientSession>& s) { return s->isFinished(); };
    std::erase_if(sessions_, finished);
    std::erase_if(ending_, finished);
}

const char* SocketServer::refusalLocked(int pid) {
    std::size_t ordinary = 0;
    std::size_t ofProcess = 0;
    for (const auto& s : sessions_) {
        // Privileged sessions count toward neither limit.
        if (s->isPrivileged()) continue;
        ++ordinary;
        if (s->peerPid() == pid) ++ofProcess;
    }
    // The per-process limit is checked first, so a process already holding 8 sessions is refused
    // even if room could be made.
    if (ofProcess >= kMaxSessionsPerProcess) return "refused, its process holds as many connections as one may";
    if (ordinary >= kMaxSessions && !makeRoomLocked()) return "refused, too many connections";
    return nullptr;
}

bool SocketServer::makeRoomLocked() {
    // A session qualifies only if it has been idle and empty since at least one second ago; among
    // those, the earliest since wins.
    const auto latest = std::chrono::steady_clock::now() - kIdleBeforeMakingRoom;
    auto oldest = sessions_.end();
    std::chrono::steady_clock::time_point oldestSince;
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
        auto since = (*it)->idleAndEmptySince();
        if (!since || *since > latest) continue;
        if (oldest == sessions_.end() || *since < oldestSince) {
            oldest = it;
            oldestSince = *since;
        }
    }
    if (oldest == sessions_.end()) return false;
    Log::write("kelvara-simd", (*oldest)->label() + ": idle and holding nothing; closed to make room");
    // Its threads end on their own; joining them here could wait on this lock.
    (*oldest)->stop();
    // Kept in ending_ so the session stays alive until its threads finish; reapLocked removes it
    // later.
    ending_.push_back(std::move(*oldest));
    sessions_.erase(oldest);
    return true;
}

void SocketServer::stop() {
    if (wakePipe_[1] >= 0) {
        char b = 1;
        [[maybe_unused]] auto n = ::write(wakePipe_[1], &b, 1);
    }
    if (acceptor_.joinable()) acceptor_.join();
    // Sessions are moved out under the lock and stopped after it is released, as in
    // makeRoomLocked.
    std::vector<std::shared_ptr<ClientSession>> sessions;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        sessions.swap(sessions_);
        sessions.insert(sessions.end(), ending_.begin(), ending_.end());
        ending_.clear();
    }
    for (auto& s : sessions) s->stop();
    sessions.clear();
    // Each descriptor is set to -1 after closing, so the destructor's stop after an explicit stop
    // closes nothing twice.
    for (int* fd : {&listenFd_, &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    // socketPath_ is set only when listen succeeded, so a failed listen never unlinks the path.
    if (!socketPath_.empty()) {
        ::unlink(socketPath_.c_str());
        socketPath_.clear();
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

}  // namespace kelvara::sim
