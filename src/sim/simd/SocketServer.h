#pragma once
// kelvara-simd's listening socket: one daemon per simulation root (a lock
// file decides), stale socket files removed, peers of another user refused,
// a session per connection. Until its first whole message a connection only
// waits on the accept thread: a bounded number of them, the oldest dropped
// for a newcomer, none kept past the message time-out, so idle connections
// hold no thread and cannot lock anyone out. One process holds only a few
// sessions, so that however much it keeps open (subscribed connections
// included) everyone else finds a place. When every session is taken, a
// newcomer takes the place of the one that has been idle longest while
// holding nothing of the machine (no subscription, user client or
// assertion), so that connections that asked once and linger cannot lock
// anyone out either. The privileged channel (launchd's daemons, what they
// start, `sudo`) is the machine's own: it takes no place and is never
// refused.
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Executor.h"
#include "base/RateLimitedLog.h"
#include "sim/simd/ClientSession.h"
#include "sim/simd/RequestHandler.h"

namespace kelvara::sim {

class SocketServer {
public:
    static constexpr std::size_t kMaxSessions = 64;
    static constexpr std::size_t kMaxWaiting = 16;
    // The application needs two sessions (its link to the machine and its
    // code-signing checks), each tool one. Eight leave room for a link that
    // reconnects while its old session still ends, and a process that holds
    // them all leaves seven eighths of the places to the others.
    static constexpr std::size_t kMaxSessionsPerProcess = 8;
    // How long a session must have been idle before it makes room.
    static constexpr std::chrono::seconds kIdleBeforeMakingRoom{1};

    // The count of refusals left out of the log is written on timers, which
    // must outlive the server.
    SocketServer(RequestHandler::Context& context, Executor& timers);
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Takes the root's lock and binds the socket; false with the reason when
    // another daemon serves it or the socket cannot be made.
    bool listen(const std::filesystem::path& socketPath, std::string* error);
    void start();
    // Serves a connected descriptor (also the daemon's end of a privileged
    // channel) whose other end is peerPid; buffered is what was already
    // read from it.
    void serve(int fd, int peerPid, bool privileged, const std::string& label, std::string buffered = {});
    // Stops accepting, ends every session and removes the socket file.
    void stop();

private:
    // A connection that has not yet sent a whole message.
    struct Waiting {
        int fd;
        int pid;
        bool privileged;
        std::string label;
        std::string bytes;
        std::chrono::steady_clock::time_point deadline;
    };

    void acceptLoop();
    void accept();
    // False once the connection is served or closed.
    bool readWaiting(Waiting& w);
    void drop(Waiting& w, const char* why);
    void reapLocked();
    // Why an ordinary client of process pid gets no session now, or null;
    // makes room when every place is taken.
    const char* refusalLocked(int pid);
    // Ends the session idle and empty the longest, if one has been so for
    // kIdleBeforeMakingRoom; false when none has.
    bool makeRoomLocked();

    RequestHandler::Context& context_;
    RateLimitedLog refusals_;
    std::filesystem::path socketPath_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<ClientSession>> sessions_;
    std::vector<std::shared_ptr<ClientSession>> ending_;  // closed to make room, threads still ending
    bool stopped_ = false;
    std::uint64_t accepted_ = 0;
    std::deque<Waiting> waiting_;  // the accept thread's own
};

}  // namespace kelvara::sim
