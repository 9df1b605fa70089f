#pragma once
// One connection to kelvara-simd: a thread reads and answers requests, a
// second writes replies and events in order, so a slow reader never holds up
// the machine. A client that stops reading is dropped once its queue is full,
// one that leaves a message unfinished once the message time-out passes.
// A session tells the server when it is idle and holds nothing, so that it
// can make room for a newcomer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "sim/simd/RequestHandler.h"

namespace kelvara::sim {

class ClientSession : public std::enable_shared_from_this<ClientSession> {
public:
    static constexpr std::size_t kMaxQueuedMessages = 1024;
    // A client sends a whole message at once; one still unfinished this
    // long after its first byte is stalled or hostile.
    static constexpr std::chrono::seconds kMessageTimeout{5};

    // peerPid: the process at the other end; buffered: what was read from
    // fd before the session began.
    ClientSession(int fd, int peerPid, bool privileged, std::string label, RequestHandler::Context& context,
                  std::string buffered = {});
    ~ClientSession();  // stops and joins
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    // Call on a shared_ptr-owned session.
    void start();
    // Ends the connection from the daemon's side; safe from any thread.
    void stop();
    bool isFinished() const { return finishedThreads_.load() == 2; }
    const std::string& label() const { return label_; }
    int peerPid() const { return peerPid_; }
    bool isPrivileged() const { return privileged_; }
    // Since when the connection has been answered and silent while holding
    // nothing of the machine; nothing while a request runs, while it holds
    // something, or for the privileged channel. Any thread.
    std::optional<std::chrono::steady_clock::time_point> idleAndEmptySince() const;

private:
    void readLoop();
    void writeLoop();
    void queue(const nlohmann::json& message);
    void endWriting();

    const int fd_;
    const int peerPid_;
    const bool privileged_;
    const std::string label_;
    RequestHandler::Context& context_;
    std::string buffered_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> frames_;
    bool closing_ = false;
    std::atomic<int> finishedThreads_{0};
    std::atomic<bool> busy_{true};  // until its first request is answered
    std::atomic<bool> holdsAnything_{false};
    std::atomic<std::chrono::steady_clock::rep> quietSince_{0};
    std::thread reader_;
    std::thread writer_;
};

}  // namespace kelvara::sim
