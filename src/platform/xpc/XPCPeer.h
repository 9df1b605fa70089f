#pragma once
// The process on the other end of a connection, as the kernel vouches for
// it, and its code identity when the code-signing service knows it.
#include <cstdint>
#include <optional>

#include "platform/CodeSigning.h"

namespace kelvara::platform {

struct XPCPeer {
    std::int32_t pid = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::optional<CodeIdentity> identity;
};

}  // namespace kelvara::platform
