#pragma once
// kelvara-simd's listening socket: one daemon per simulation root (a lock
// file decides), stale socket files removed, peers of another user refused,
// a session per connection.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/simd/ClientSession.h"
#include "sim/simd/RequestHandler.h"

namespace kelvara::sim {

class SocketServer {
public:
    static constexpr std::size_t kMaxSessions = 64;

    explicit SocketServer(RequestHandler::Context& context) : context_(context) {}
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Takes the root's lock and binds the socket; false with the reason when
    // another daemon serves it or the socket cannot be made.
    bool listen(const std::filesystem::path& socketPath, std::string* error);
    void start();
    // Serves a connected descriptor (the daemon's end of a privileged channel).
    void serve(int fd, bool privileged, const std::string& label);
    // Stops accepting, ends every session and removes the socket file.
    void stop();

private:
    void acceptLoop();
    void reapLocked();

    RequestHandler::Context& context_;
    std::filesystem::path socketPath_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<ClientSession>> sessions_;
    bool stopped_ = false;
    std::uint64_t accepted_ = 0;
};

}  // namespace kelvara::sim
