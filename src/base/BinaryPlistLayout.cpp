/*
 * Reads the fixed 32-byte trailer of a bplist00 buffer and checks its widths, object count, root
 * and offset table against the buffer size. offsetOf and countAndBody then keep each further read
 * before the trailer.
 */
#include "base/BinaryPlistLayout.h"

namespace kelvara {

namespace {

constexpr std::string_view kMagic = "bplist00";
constexpr std::size_t kTrailerBytes = 32;

}  // namespace

std::uint64_t readBigEndian(const unsigned char* p, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = value << 8 | p[i];
    return value;
}

BinaryPlistLayout::BinaryPlistLayout(std::string_view bytes)
    : data(reinterpret_cast<const unsigned char*>(bytes.data())) {
    // A buffer that is too short or has the wrong magic leaves valid false and the other fields
    // zero.
    if (bytes.size() < kMagic.size() + kTrailerBytes || !bytes.starts_with(kMagic)) return;
    end = bytes.size() - kTrailerBytes;
    const unsigned char* trailer = data + end;
    offsetWidth = trailer[6];
    refWidth = trailer[7];
    count = readBigEndian(trailer + 8, 8);
    root = readBigEndian(trailer + 16, 8);
    table = readBigEndian(trailer + 24, 8);
    // Dividing rather than multiplying count by offsetWidth keeps the check from overflowing: with
    // 40 bytes of table and a width of 2, at most 20 offsets fit.
    valid = offsetWidth >= 1 && offsetWidth <= 8 && refWidth >= 1 && refWidth <= 8 && count > 0 && root < count &&
            table >= kMagic.size() && table < end && count <= (end - table) / offsetWidth;
}

std::optional<std::uint64_t> BinaryPlistLayout::offsetOf(std::uint64_t object) const {
    if (object >= count) return std::nullopt;
    const std::uint64_t at = readBigEndian(data + table + object * offsetWidth, offsetWidth);
    if (at < kMagic.size() || at >= end) return std::nullopt;
    return at;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> BinaryPlistLayout::countAndBody(std::uint64_t at) const {
    const std::uint64_t size = data[at] & 0x0F;
    const std::uint64_t body = at + 1;
    if (size != 0x0F) return std::pair{size, body};
    if (body >= end) return std::nullopt;
    const unsigned char marker = data[body];
    // The extended count must be an integer marker (0x1n) of 1, 2, 4 or 8 bytes; a low nibble of 2
    // means a 4-byte count.
    if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3) return std::nullopt;
    const std::uint64_t width = std::uint64_t{1} << (marker & 0x0F);
    if (width > end - body - 1) return std::nullopt;
    return std::pair{readBigEndian(data + body + 1, width), body + 1 + width};
}

}  // namespace kelvara
