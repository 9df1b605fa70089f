#pragma once
// SHA-256 of a byte stream or a file, for keying code identities by content.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kelvara::sim {

class Sha256 {
public:
    Sha256();
    void update(const void* data, std::size_t size);
    std::array<std::uint8_t, 32> finish();

    static std::string hex(const std::array<std::uint8_t, 32>& digest);
    // Hex digest of everything readable from the descriptor; nullopt on a read error.
    static std::optional<std::string> ofDescriptor(int fd);

private:
    void block(const std::uint8_t* p);

    std::array<std::uint32_t, 8> h_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace kelvara::sim
