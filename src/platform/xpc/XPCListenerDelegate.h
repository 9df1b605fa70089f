#pragma once
#include <memory>

namespace kelvara::platform {

class XPCConnection;
class XPCListener;

class XPCListenerDelegate {
public:
    virtual ~XPCListenerDelegate() = default;
    // Runs on an admission thread of the listener, several at once for
    // different peers, before anything is read from the peer, whose pid,
    // uid and code identity the connection's peer() holds. To accept, set
    // the exported object and answer true; a refused connection is closed
    // without a word.
    virtual bool shouldAcceptNewConnection(XPCListener& listener, const std::shared_ptr<XPCConnection>& connection) = 0;
};

}  // namespace kelvara::platform
