/*
 * Sends method calls to the other side over a connection that the proxy only watches through a
 * weak pointer. Each caller's reply is wrapped so that a failed result goes to the proxy's error
 * handler before the caller sees it. The three-argument send uses the timeout fixed at
 * construction.
 */
#include "platform/xpc/XPCRemoteProxy.h"

namespace kelvara::platform {

XPCRemoteProxy::XPCRemoteProxy(std::weak_ptr<XPCConnection> connection,
                               std::function<void(const XPCError&)> errorHandler, Duration timeout)
    : connection_(std::move(connection)), errorHandler_(std::move(errorHandler)), timeout_(timeout) {}

void XPCRemoteProxy::send(const std::string& method, nlohmann::json args, XPCReplyHandler done) const {
    send(method, std::move(args), timeout_, std::move(done));
}

void XPCRemoteProxy::send(const std::string& method, nlohmann::json args, Duration timeout,
                          XPCReplyHandler done) const {
    // The error handler and done are captured into the wrapper at send time. Either one may be
    // empty, and an empty one is simply skipped.
    auto handler = [errorHandler = errorHandler_, done = std::move(done)](const XPCResult& result) {
        if (!result.ok() && errorHandler) errorHandler(result.error);
        if (done) done(result);
    };
    auto connection = connection_.lock();
    // Once the connection has been destroyed, the call fails at once with Invalidated on the
    // calling thread, and nothing is sent.
    if (!connection) {
        handler(XPCResult{std::nullopt, XPCError::make(XPCErrorCode::Invalidated)});
        return;
    }
    connection->sendRequest(method, std::move(args), timeout, std::move(handler));
}

}  // namespace kelvara::platform
