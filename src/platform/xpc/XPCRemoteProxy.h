#pragma once
// The caller's view of the exported object on the other side: a call goes
// out as a request and comes back exactly once; a failed call also reports
// to the proxy's error handler, before the caller sees its failure.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/xpc/XPCConnection.h"

namespace kelvara::platform {

class XPCRemoteProxy {
public:
    XPCRemoteProxy(std::weak_ptr<XPCConnection> connection, std::function<void(const XPCError&)> errorHandler,
                   Duration timeout);

    void send(const std::string& method, nlohmann::json args, XPCReplyHandler done) const;
    void send(const std::string& method, nlohmann::json args, Duration timeout, XPCReplyHandler done) const;

private:
    std::weak_ptr<XPCConnection> connection_;
    std::function<void(const XPCError&)> errorHandler_;
    Duration timeout_;
};

}  // namespace kelvara::platform
