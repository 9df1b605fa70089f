#pragma once
// Why a call on a connection got no answer from the other side.
#include <string>

namespace kelvara::platform {

enum class XPCErrorCode {
    Interrupted,     // the service went away after it had accepted the connection
    Invalidated,     // refused, never reached, closed by either side, or unusable
    TimedOut,        // no reply within the call's time-out
    InvalidMessage,  // the message could not be carried (too large, not encodable)
};

struct XPCError {
    XPCErrorCode code = XPCErrorCode::Invalidated;
    std::string description;

    static XPCError make(XPCErrorCode code);
};

}  // namespace kelvara::platform
