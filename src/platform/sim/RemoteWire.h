#pragma once
// Framing of the simulated Mac's wire on a connected stream descriptor, and
// the hexadecimal text that carries bytes inside a message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvara::platform::sim {

class RemoteWire {
public:
    enum class ReadResult {
        Message,    // a JSON object was read
        Closed,     // the peer closed between messages
        TooLarge,   // the announced length is over the limit
        Malformed,  // not JSON, not an object, or cut off
        Failed,     // the descriptor failed
    };

    // Blocks until one whole message is in.
    static ReadResult read(int fd, nlohmann::json& message);
    // Blocks until the whole message is out; false when it is over the limit
    // or the descriptor fails. Never raises SIGPIPE.
    static bool write(int fd, const nlohmann::json& message);
    // The frame as it goes out: length prefix and text; empty when too large.
    static std::string encode(const nlohmann::json& message);

    static std::string toHex(const std::uint8_t* bytes, std::size_t size);
    static std::string toHex(const std::vector<std::uint8_t>& bytes) { return toHex(bytes.data(), bytes.size()); }
    // Upper or lower case, an even number of digits; nothing else.
    static std::optional<std::vector<std::uint8_t>> fromHex(std::string_view text);
};

}  // namespace kelvara::platform::sim
