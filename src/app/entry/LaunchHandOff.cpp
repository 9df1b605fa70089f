/*
 * Decides whether this launch runs the application or hands over to a launch already running for
 * the same folder. The first launch takes an exclusive lock on a file in the folder and listens on
 * a Unix socket beside it. A later launch fails to get the lock, connects to that socket, sends
 * "reopen\n" and waits for "ok\n". Each connection the running side accepts goes into pending_
 * with its own notifier and time limit, and is read without blocking until the exact request
 * arrives; then it is answered and onReopen is called. A mismatch, end of stream, error or timeout
 * closes the connection without an answer.
 */
#include "app/entry/LaunchHandOff.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "shared/HelperIdentity.h"

namespace kelvara::app {

namespace {

constexpr char kReopen[] = "reopen\n";
constexpr char kAnswer[] = "ok\n";

// errno is read when this is called, so it must come straight after the failing system call.
std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool addressOf(const std::filesystem::path& path, sockaddr_un& address) {
    const std::string text = path.string();
    // sun_path needs room for the terminating NUL, so a path exactly its size is refused.
    if (text.size() >= sizeof(address.sun_path)) return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Waits for the descriptor until the deadline; false when it passed.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    // Recomputes the time left on each pass, so retries after EINTR never wait past the deadline.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Rounded down to whole milliseconds, so less than 1 ms left counts as passed.
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, static_cast<int>(left.count()));
        // Any returned event counts, hang-up and error included; the following read finds out
        // which.
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

}  // namespace

LaunchHandOff::LaunchHandOff(const std::filesystem::path& folder) {
    std::error_code ignored;
    // Failure is ignored here; the open below reports it.
    std::filesystem::create_directories(folder, ignored);
    const std::string name = shared::kAppIdentifier;
    const auto lockPath = folder / (name + ".lock");
    const auto socketPath = folder / (name + ".reopen");
    // Mode 0600 limits the lock file to its owner.
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        // Nothing to decide with: run, as a Mac without launch services would.
        error_ = systemError("lock");
        role_ = Role::running;
        return;
    }
    // LOCK_NB fails at once if another process holds the lock. The lock lasts as long as lockFd_
    // stays open, which is until the destructor.
    if (flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
        role_ = Role::running;
        listen(socketPath);
        return;
    }
    ::close(lockFd_);
    lockFd_ = -1;
    // Without the lock, this launch either hands over or fails; it never runs.
    role_ = handOver(socketPath) ? Role::handedOver : Role::failed;
}

LaunchHandOff::~LaunchHandOff() {
    // Each pending notifier is deleted before its descriptor is closed.
    for (auto& p : pending_) {
        delete p.notifier;
        ::close(p.fd);
    }
    delete notifier_;
    if (listenFd_ >= 0) ::close(listenFd_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

void LaunchHandOff::listen(const std::filesystem::path& socketPath) {
    sockaddr_un address;
    if (!addressOf(socketPath, address)) {
        error_ = "reopen: the folder's path is too long";
        return;
    }
    // Left by an earlier run; only the lock holder gets here.
    ::unlink(socketPath.c_str());
    // Non-blocking, so the accept4 loop ends on EAGAIN instead of stalling the main thread.
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 8) != 0) {
        error_ = systemError("reopen");
        if (listenFd_ >= 0) ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    ::chmod(socketPath.c_str(), 0600);
    // This notifier has no parent, so the destructor deletes it.
    notifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { acceptWaiting(); });
}

void LaunchHandOff::acceptWaiting() {
    // A bounded batch: a flood of connections gets no more of the main
    // thread than the batch, and what waits behind it comes next time.
    for (std::size_t i = 0; i < kMaxPending; ++i) {
        // -1 means no connection is waiting, or an error; either one ends the batch.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        // At the cap, the oldest pending connection is dropped without an answer to make room.
        if (pending_.size() >= kMaxPending) finish(pending_.front().id, false);
        const std::uint64_t id = nextId_++;
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, id] { readLine(id); });
        // Each connection gets kLineBoundMs to send its line. finish on an id that is already gone
        // does nothing, so a timer firing after success is harmless.
        QTimer::singleShot(kLineBoundMs, this, [this, id] { finish(id, false); });
        pending_.push_back(Pending{id, fd, notifier, {}});
        // Often the line is here already.
        readLine(id);
    }
}

void LaunchHandOff::readLine(std::uint64_t id) {
    // Looked up by id, because a late notification may arrive after the entry was removed.
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](const Pending& p) { return p.id == id; });
    if (it == pending_.end()) return;
    // Only another launch by the same user reaches the socket (its mode).
    const std::string_view expected(kReopen, sizeof kReopen - 1);
    char buffer[sizeof kReopen];
    // Asks only for the bytes still missing, so the buffer never grows past the request. For
    // example, with "reo" received, 4 more bytes are asked for.
    const ssize_t n = ::recv(it->fd, buffer, expected.size() - it->line.size(), 0);
    // No data yet: wait for the next notification.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // 0 means the peer closed the connection; any other failure is a hard error.
    if (n <= 0) return finish(id, false);
    it->line.append(buffer, static_cast<std::size_t>(n));
    // Each chunk must keep the line a prefix of "reopen\n"; for example, "rex" is refused at once.
    if (!expected.starts_with(it->line)) return finish(id, false);
    if (it->line.size() == expected.size()) finish(id, true);
}

void LaunchHandOff::finish(std::uint64_t id, bool reopen) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](const Pending& p) { return p.id == id; });
    if (it == pending_.end()) return;
    // The answer is best effort. MSG_NOSIGNAL avoids SIGPIPE if the other launch already left, and
    // the result is discarded.
    if (reopen) (void)!::send(it->fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
    // This may run inside the notifier's own signal.
    it->notifier->setEnabled(false);
    it->notifier->deleteLater();
    ::close(it->fd);
    pending_.erase(it);
    // onReopen runs only after the entry is erased, so pending_ no longer holds it.
    if (reopen && onReopen) onReopen();
}

bool LaunchHandOff::handOver(const std::filesystem::path& socketPath) {
    sockaddr_un address;
    if (!addressOf(socketPath, address)) {
        error_ = "reopen: the folder's path is too long";
        return false;
    }
    using Clock = std::chrono::steady_clock;
    // kConnectBound is in seconds; it is converted to milliseconds for the deadline.
    const auto connectBy = Clock::now() + std::chrono::milliseconds(static_cast<int>(kConnectBound * 1000));
    int fd = -1;
    // The running one takes the lock before it listens: it may not be
    // listening yet.
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error_ = systemError("reopen");
            return false;
        }
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
        ::close(fd);
        fd = -1;
        if (Clock::now() >= connectBy) {
            error_ = "reopen: the running application does not listen";
            return false;
        }
        // Retries every 100 ms until the connect deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A short send counts as failure and skips the wait for an answer.
    const bool sent = ::send(fd, kReopen, sizeof kReopen - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kReopen - 1);
    const auto answerBy = Clock::now() + std::chrono::milliseconds(static_cast<int>(kAnswerBound * 1000));
    char answer[sizeof kAnswer] = {};
    std::size_t got = 0;
    // Reads until three bytes arrive, the deadline passes, or end of stream or an error stops it.
    while (sent && got < sizeof kAnswer - 1 && waitFor(fd, POLLIN, answerBy)) {
        const ssize_t n = ::read(fd, answer + got, sizeof kAnswer - 1 - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Only the exact "ok\n" counts as handed over.
    if (got == sizeof kAnswer - 1 && std::memcmp(answer, kAnswer, got) == 0) return true;
    error_ = "reopen: the running application did not answer";
    return false;
}

}  // namespace kelvara::app
