#pragma once
// SHA-256 of a file's contents, for keying code identities by content.
#include <optional>
#include <string>

namespace kelvara::sim {

class Sha256 {
public:
    // Lower-case hex digest of everything readable from the descriptor;
    // nullopt on a read error.
    static std::optional<std::string> ofDescriptor(int fd);
};

}  // namespace kelvara::sim
