#pragma once
// The frame of a binary property list ("bplist00"): its trailer, where each
// object starts and how many items or bytes a counted object announces.
// Every walk over a binary list we did not write finds its objects here,
// each read bounded by the bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace kelvara {

std::uint64_t readBigEndian(const unsigned char* p, std::size_t width);

struct BinaryPlistLayout {
    explicit BinaryPlistLayout(std::string_view bytes);

    // Where an object starts; nullopt outside the objects.
    std::optional<std::uint64_t> offsetOf(std::uint64_t object) const;

    // The count an object's marker announces, in its low four bits or in an
    // integer after it, and where its body starts; nullopt when the count
    // itself runs past the objects.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> countAndBody(std::uint64_t at) const;

    // The object reference at a byte of a container's body.
    std::uint64_t referenceAt(std::uint64_t at) const { return readBigEndian(data + at, refWidth); }

    const unsigned char* data;
    // The magic and the trailer as libplist checks them, and the offset
    // table inside the bytes before the trailer, so `count` is bounded by
    // the file's size.
    bool valid = false;
    std::uint64_t end = 0;  // where the trailer starts
    unsigned offsetWidth = 0;
    unsigned refWidth = 0;
    std::uint64_t count = 0;
    std::uint64_t root = 0;
    std::uint64_t table = 0;
};

}  // namespace kelvara
