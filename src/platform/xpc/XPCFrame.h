#pragma once
// The wire: each message is a 4-byte big-endian length followed by that many
// bytes of UTF-8 JSON, one object per frame.
#include <chrono>
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace kelvara::platform {

constexpr std::size_t kXPCMaxMessageSize = 1024 * 1024;
// A frame begun and not finished within this closes the link: a peer sends a
// whole message at once, so only a stalled or hostile one leaves it open.
constexpr std::chrono::seconds kXPCFrameTimeout{5};

// Text that is not valid UTF-8 is carried with replacement characters
// rather than failing the whole message.
std::string encodeXPCFrame(const nlohmann::json& message);

class XPCFrameReader {
public:
    enum class Status { NeedMore, Message, Error };

    explicit XPCFrameReader(std::size_t maxSize = kXPCMaxMessageSize) : maxSize_(maxSize) {}
    void append(const char* data, std::size_t size) { buffer_.append(data, size); }
    // Error for an empty or oversized frame, or one that is not a JSON
    // object; the stream is beyond repair after that.
    Status next(nlohmann::json& message);
    // Some bytes of a message are in, not all of them.
    bool hasPartialFrame() const { return buffer_.size() > offset_; }

private:
    std::size_t maxSize_;
    std::string buffer_;
    std::size_t offset_ = 0;
    bool failed_ = false;
};

}  // namespace kelvara::platform
