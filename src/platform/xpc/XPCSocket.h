#pragma once
// Unix-socket plumbing shared by the listener and the connections.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/xpc/XPCPeer.h"

namespace kelvara::platform::xpcsocket {

// <simulation root>/run/xpc/<name>.sock; empty for a name that is not a
// plain reverse-DNS-like token or whose path would not fit a socket address.
std::filesystem::path servicePath(const std::string& serviceName);

// A connected stream socket that asks for the sender's credentials on
// every message it receives; -1 with errno set on failure.
int connectTo(const std::filesystem::path& path);

// The program a process runs now; none when it is gone or hidden from us.
std::optional<XPCExecutable> executableOf(std::int32_t pid);

// Writes every byte, retrying short writes; false once the peer is gone.
bool writeAll(int fd, const std::string& bytes);

}  // namespace kelvara::platform::xpcsocket
