#pragma once
// A tool's requests over its connection to kelvara-simd; without one, each
// request fails with the text given for that case.
#include <memory>
#include <string>

#include "platform/sim/RemoteConnection.h"
#include "sim/ToolRequest.h"

namespace kelvara::sim {

ToolRequest requestThrough(std::shared_ptr<platform::sim::RemoteConnection> connection, std::string unreachable,
                           double timeoutSeconds = platform::sim::RemoteConnection::kDefaultTimeoutSeconds);
// Over the connection a tool makes as its caller (the privileged channel
// when it runs as root); without one, "<unreachable>: <why>".
ToolRequest requestAsCaller(const std::string& unreachable);

}  // namespace kelvara::sim
