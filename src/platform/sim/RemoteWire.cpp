/*
 * Frames JSON objects on a stream descriptor as a four-byte big-endian length followed by the
 * compact JSON text, and converts bytes to and from hexadecimal text. read and write loop on the
 * descriptor, retrying interrupted calls, until a whole frame has moved. write goes through
 * encode, so a message over remote::kMaxMessageBytes is refused before any byte is sent.
 */
#include "platform/sim/RemoteWire.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/sim/RemoteProtocol.h"

namespace kelvara::platform::sim {

namespace {

// EndBeforeAny tells a clean end of stream apart from one that comes inside the expected bytes.
enum class Fill { Done, EndBeforeAny, Cut, Failed };

Fill readFully(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fill::Failed;
        }
        if (n == 0) return done == 0 ? Fill::EndBeforeAny : Fill::Cut;
        done += static_cast<std::size_t>(n);
    }
    return Fill::Done;
}

bool writeFully(int fd, const char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL makes a closed peer report an error instead of a signal. A descriptor that
        // is not a socket fails with ENOTSOCK and is written with plain write instead.
        ssize_t n = ::send(fd, buffer + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) n = ::write(fd, buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

RemoteWire::ReadResult RemoteWire::read(int fd, nlohmann::json& message) {
    unsigned char header[4];
    switch (readFully(fd, reinterpret_cast<char*>(header), sizeof header)) {
        case Fill::Done: break;
        // Only a stream that ends before the first header byte counts as closed; a header cut off
        // after one to three bytes is malformed.
        case Fill::EndBeforeAny: return ReadResult::Closed;
        case Fill::Cut: return ReadResult::Malformed;
        case Fill::Failed: return ReadResult::Failed;
    }
    // Big-endian: header bytes 00 00 01 02 announce 258 bytes.
    std::uint32_t length = (std::uint32_t(header[0]) << 24) | (std::uint32_t(header[1]) << 16) |
                           (std::uint32_t(header[2]) << 8) | std::uint32_t(header[3]);
    // Checked before the string is allocated, so an announced length can never size a buffer past
    // the limit.
    if (length > remote::kMaxMessageBytes) return ReadResult::TooLarge;
    std::string text(length, '\0');
    if (length > 0) {
        Fill f = readFully(fd, text.data(), length);
        if (f == Fill::Failed) return ReadResult::Failed;
        // Once the header is in, any end of stream in the body, even before its first byte, is a
        // cut frame.
        if (f != Fill::Done) return ReadResult::Malformed;
    }
    // Parses without exceptions, and a failure yields a discarded value. An empty body also fails
    // to parse, so a zero length ends as Malformed.
    message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) return ReadResult::Malformed;
    return ReadResult::Message;
}

std::string RemoteWire::encode(const nlohmann::json& message) {
    // Registry texts come from outside; bad UTF-8 is replaced, never thrown on.
    std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The limit applies to the text alone; the frame is four bytes longer.
    if (text.size() > remote::kMaxMessageBytes) return {};
    auto length = static_cast<std::uint32_t>(text.size());
    std::string frame;
    frame.reserve(text.size() + 4);
    frame += static_cast<char>((length >> 24) & 0xff);
    frame += static_cast<char>((length >> 16) & 0xff);
    frame += static_cast<char>((length >> 8) & 0xff);
    frame += static_cast<char>(length & 0xff);
    frame += text;
    return frame;
}

bool RemoteWire::write(int fd, const nlohmann::json& message) {
    std::string frame = encode(message);
    if (frame.empty()) return false;
    return writeFully(fd, frame.data(), frame.size());
}

std::string RemoteWire::toHex(const std::uint8_t* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0f];
    }
    return out;
}

// An odd length or any character outside 0-9, a-f and A-F rejects the whole text, rather than
// returning the bytes decoded so far.
std::optional<std::vector<std::uint8_t>> RemoteWire::fromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = hexDigit(text[i]);
        int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return out;
}

}  // namespace kelvara::platform::sim
