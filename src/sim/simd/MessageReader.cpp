/*
 * Frames JSON messages on a socket as a 4-byte big-endian length followed by that many bytes of
 * JSON. next serves whole frames from buffer_ first and only polls and receives when no complete
 * frame is buffered. The time-out runs from begun_, the moment the current unfinished message
 * started arriving, so an idle connection between messages waits without limit. beginsWithMessage
 * lets a caller judge pre-read bytes before a reader exists.
 */
#include "sim/simd/MessageReader.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/socket.h>

#include "platform/sim/RemoteProtocol.h"

namespace kelvara::sim {

namespace {

// Big-endian: bytes 00 00 01 02 give 258. Callers ensure at least four bytes.
std::size_t announcedLength(const std::string& bytes) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

}  // namespace

MessageReader::MessageReader(int fd, std::string buffered, std::chrono::milliseconds timeout)
    : fd_(fd), buffer_(std::move(buffered)), timeout_(timeout) {
    // Carried-over bytes are a message already begun, so its clock starts now.
    if (!buffer_.empty()) begun_ = SteadyClock::now();
}

bool MessageReader::beginsWithMessage(const std::string& bytes) {
    if (bytes.size() < 4) return false;
    std::size_t length = announcedLength(bytes);
    // An oversized length counts as actionable so the session can refuse it without waiting for
    // the body.
    return length > platform::sim::remote::kMaxMessageBytes || bytes.size() - 4 >= length;
}

MessageReader::Result MessageReader::next(nlohmann::json& message) {
    for (;;) {
        if (buffer_.size() >= 4) {
            std::size_t length = announcedLength(buffer_);
            if (length > platform::sim::remote::kMaxMessageBytes) return Result::TooLarge;
            if (buffer_.size() - 4 >= length) {
                message = nlohmann::json::parse(buffer_.begin() + 4, buffer_.begin() + 4 + length, nullptr, false);
                buffer_.erase(0, 4 + length);
                // What is left is the next message, begun now.
                begun_ = buffer_.empty() ? std::nullopt : std::optional(SteadyClock::now());
                if (message.is_discarded() || !message.is_object()) return Result::Malformed;
                return Result::Message;
            }
        }
        // -1 makes poll wait indefinitely, used only while no message is begun.
        int wait = -1;
        if (begun_) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*begun_ + timeout_ - SteadyClock::now());
            if (left.count() <= 0) return Result::TimedOut;
            wait = static_cast<int>(left.count());
        }
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Result::Failed;
        // A poll time-out loops back to the deadline check above, which returns TimedOut.
        if (ready == 0) continue;  // the deadline is checked above
        char chunk[16 * 1024];
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Result::Failed;
        // A close between messages is Closed; a close mid-frame is Malformed.
        if (n == 0) return buffer_.empty() ? Result::Closed : Result::Malformed;
        // The first byte of a new message starts its time-out.
        if (buffer_.empty()) begun_ = SteadyClock::now();
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace kelvara::sim
