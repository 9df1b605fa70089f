#pragma once
// Reads the daemon's wire from one client: bytes that arrived before the
// session began come first, then the socket. A message begun and not
// finished within the time-out ends the connection, so a client that sends
// half a frame and waits holds nothing for long.
#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kelvara::sim {

class MessageReader {
public:
    enum class Result { Message, Closed, TooLarge, Malformed, TimedOut, Failed };

    MessageReader(int fd, std::string buffered, std::chrono::milliseconds timeout);

    // Blocks until one whole message is in, the peer closes, or the time-out
    // passes with a message begun.
    Result next(nlohmann::json& message);

    // Whether bytes begin with something a session can act on: a whole
    // message, or a length it will refuse.
    static bool beginsWithMessage(const std::string& bytes);

private:
    using SteadyClock = std::chrono::steady_clock;

    const int fd_;
    std::string buffer_;
    const std::chrono::milliseconds timeout_;
    std::optional<SteadyClock::time_point> begun_;
};

}  // namespace kelvara::sim
