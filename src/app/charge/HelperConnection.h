#pragma once
// What the helper client needs of a connection to the helper's service, so
// that the client's state machine can run over a fake link in tests. The
// programs use XPCHelperConnector.
#include <functional>
#include <memory>
#include <string>

#include "shared/HelperProtocol.h"

namespace kelvara::app {

class HelperConnection {
public:
    virtual ~HelperConnection() = default;

    // Set before resume(); they may run on any thread, also after the
    // client has dropped the connection.
    virtual void setInvalidationHandler(std::function<void()> handler) = 0;
    virtual void setInterruptionHandler(std::function<void()> handler) = 0;
    virtual void resume() = 0;
    virtual void invalidate() = 0;

    // The helper's interface over this connection, or null when none can be
    // had. Every call on it completes exactly once (with the method's
    // failure values when the link fails); a failed call also reports its
    // error's description to errorHandler first, on any thread.
    virtual std::shared_ptr<shared::HelperProtocol> remoteObjectProxy(
        std::function<void(const std::string& description)> errorHandler) = 0;
};

class HelperConnector {
public:
    virtual ~HelperConnector() = default;
    // A new, not yet resumed connection to the named service; null when none
    // can be made.
    virtual std::shared_ptr<HelperConnection> connect(const std::string& serviceName) = 0;
};

}  // namespace kelvara::app
