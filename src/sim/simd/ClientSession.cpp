/*
 * Runs one client connection on two threads that share a mutex-guarded frame queue: readLoop
 * decodes requests with MessageReader, answers each through a RequestHandler and queues the reply,
 * and writeLoop sends queued frames in order. Handler events also go through queue, via a weak
 * pointer, so a session being destroyed is never touched. Either side ending sets closing_ or
 * shuts the socket down, which wakes the other; each loop increments finishedThreads_ on exit, so
 * isFinished turns true once both have. The destructor stops, joins both threads and only then
 * closes the descriptor.
 */
#include "sim/simd/ClientSession.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include "base/Log.h"
#include "platform/sim/RemoteWire.h"
#include "sim/simd/MessageReader.h"

namespace kelvara::sim {

using nlohmann::json;
using platform::sim::RemoteWire;

ClientSession::ClientSession(int fd, int peerPid, bool privileged, std::string label,
                             RequestHandler::Context& context, std::string buffered)
    : fd_(fd), peerPid_(peerPid), privileged_(privileged), label_(std::move(label)), context_(context),
      buffered_(std::move(buffered)) {}

ClientSession::~ClientSession() {
    stop();
    // Joining before close keeps both threads from using fd_ after it is closed and possibly
    // reused.
    if (reader_.joinable()) reader_.join();
    if (writer_.joinable()) writer_.join();
    ::close(fd_);
}

std::optional<std::chrono::steady_clock::time_point> ClientSession::idleAndEmptySince() const {
    if (privileged_ || busy_ || holdsAnything_ || isFinished()) return std::nullopt;
    // quietSince_ holds a raw steady_clock tick count, rebuilt into a time point here; it is 0
    // until the first reply, but busy_ starts true so that 0 is never returned.
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(quietSince_.load()));
}

void ClientSession::start() {
    // Both threads capture the raw this; the destructor's joins keep the session alive until they
    // exit.
    writer_ = std::thread([this] { writeLoop(); });
    reader_ = std::thread([this] { readLoop(); });
}

void ClientSession::stop() {
    endWriting();
    ::shutdown(fd_, SHUT_RDWR);
}

void ClientSession::endWriting() {
    std::lock_guard lock(mutex_);
    closing_ = true;
    wake_.notify_all();
}

void ClientSession::queue(const json& message) {
    std::string frame = RemoteWire::encode(message);
    std::lock_guard lock(mutex_);
    if (closing_) return;
    // An empty frame is treated as an oversized reply; it or a full queue of 1024 frames drops the
    // client, discarding pending frames and shutting the socket so both loops end.
    if (frame.empty() || frames_.size() >= kMaxQueuedMessages) {
        Log::write("kelvara-simd", label_ + ": client does not keep up or reply too large; closing");
        closing_ = true;
        frames_.clear();
        ::shutdown(fd_, SHUT_RDWR);
        wake_.notify_all();
        return;
    }
    frames_.push_back(std::move(frame));
    wake_.notify_all();
}

void ClientSession::readLoop() {
    {
        // Events may arrive on any thread, also while this session ends.
        std::weak_ptr<ClientSession> weak = weak_from_this();
        RequestHandler handler(context_, privileged_, peerPid_, [weak](json event) {
            // lock fails once the last shared_ptr is gone, so late events are dropped instead of
            // reaching a freed session.
            if (auto self = weak.lock()) self->queue(event);
        });
        MessageReader reader(fd_, std::move(buffered_), kMessageTimeout);
        for (;;) {
            json request;
            auto result = reader.next(request);
            // Every result checked here ends the session; Closed and Failed end it without
            // logging.
            if (result == MessageReader::Result::Closed || result == MessageReader::Result::Failed) break;
            if (result == MessageReader::Result::TooLarge) {
                Log::write("kelvara-simd", label_ + ": message over the size limit; closing");
                break;
            }
            if (result == MessageReader::Result::Malformed) {
                Log::write("kelvara-simd", label_ + ": malformed message; closing");
                break;
            }
            if (result == MessageReader::Result::TimedOut) {
                Log::write("kelvara-simd", label_ + ": message left unfinished; closing");
                break;
            }
            // busy_ is set before handling so idleAndEmptySince reports nothing while a request
            // runs; holdsAnything_ and quietSince_ are updated before busy_ clears.
            busy_ = true;
            auto reply = handler.handle(request);
            if (!reply) {
                Log::write("kelvara-simd", label_ + ": malformed or unknown request; closing");
                break;
            }
            queue(*reply);
            holdsAnything_ = handler.holdsAnything();
            quietSince_ = std::chrono::steady_clock::now().time_since_epoch().count();
            busy_ = false;
        }
        // The handler's subscription ends here, before the writer drains.
    }
    endWriting();
    finishedThreads_++;
}

void ClientSession::writeLoop() {
    for (;;) {
        std::string frame;
        {
            std::unique_lock lock(mutex_);
            // The predicate guards against spurious wakeups; after closing_ is set, frames still
            // queued are sent first and the loop ends only once the queue is empty.
            wake_.wait(lock, [&] { return closing_ || !frames_.empty(); });
            if (frames_.empty()) break;
            frame = std::move(frames_.front());
            frames_.pop_front();
        }
        ssize_t done = 0;
        bool failed = false;
        while (done < static_cast<ssize_t>(frame.size())) {
            ssize_t n = ::send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            // send may write only part of a frame, so the loop resumes at done and retries on
            // EINTR; 0 or any other error counts as a dead peer. MSG_NOSIGNAL suppresses SIGPIPE.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed = true;
                break;
            }
            done += n;
        }
        if (failed) break;
    }
    // Replies already queued went out first; now the reader ends too.
    ::shutdown(fd_, SHUT_RDWR);
    finishedThreads_++;
}

}  // namespace kelvara::sim
