#pragma once
// The process on the other end of a connection, as the kernel vouches for
// it, and its code identity when the code-signing service knows it.
#include <cstdint>
#include <optional>

#include "platform/CodeSigning.h"

namespace kelvara::platform {

// The file a process runs, as the kernel names it: a new program after an
// exec gives another one, the same program keeps it.
struct XPCExecutable {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const XPCExecutable&) const = default;
};

struct XPCPeer {
    std::int32_t pid = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::optional<CodeIdentity> identity;
    // Taken before the identity was asked for, so a process that changes
    // its program meanwhile does not keep the identity of the new one.
    std::optional<XPCExecutable> executable;
};

}  // namespace kelvara::platform
