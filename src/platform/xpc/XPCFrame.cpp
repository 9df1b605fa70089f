/*
 * Turns JSON messages into length-prefixed frames and back. encodeXPCFrame writes four length
 * bytes, most significant first, ahead of the compact dump. XPCFrameReader buffers incoming bytes
 * and hands out one whole object per next() call, and after the first bad frame it keeps returning
 * Error.
 */
#include "platform/xpc/XPCFrame.h"

#include <cstdint>

namespace kelvara::platform {

std::string encodeXPCFrame(const nlohmann::json& message) {
    // An indent of -1 gives the compact dump, with no newlines.
    std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto n = static_cast<std::uint32_t>(body.size());
    std::string frame;
    frame.reserve(body.size() + 4);
    frame.push_back(static_cast<char>((n >> 24) & 0xff));
    frame.push_back(static_cast<char>((n >> 16) & 0xff));
    frame.push_back(static_cast<char>((n >> 8) & 0xff));
    frame.push_back(static_cast<char>(n & 0xff));
    frame += body;
    return frame;
}

XPCFrameReader::Status XPCFrameReader::next(nlohmann::json& message) {
    if (failed_) return Status::Error;
    if (buffer_.size() - offset_ < 4) return Status::NeedMore;
    auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(buffer_[offset_ + i])); };
    // Example: the bytes 00 00 01 00 give a length of 256.
    std::size_t length = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    if (length == 0 || length > maxSize_) {
        failed_ = true;
        return Status::Error;
    }
    if (buffer_.size() - offset_ - 4 < length) return Status::NeedMore;
    auto begin = buffer_.data() + offset_ + 4;
    // With exceptions off, bad JSON comes back as a discarded value instead of throwing.
    message = nlohmann::json::parse(begin, begin + length, nullptr, false);
    offset_ += 4 + length;
    if (offset_ == buffer_.size()) {
        buffer_.clear();
        offset_ = 0;
    } else if (offset_ > 64 * 1024) {
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    if (message.is_discarded() || !message.is_object()) {
        failed_ = true;
        return Status::Error;
    }
    return Status::Message;
}

}  // namespace kelvara::platform
