/*
 * Wraps the platform's XPC connection in the helper-link interface so the client can use it
 * without platform types. Each proxy call goes out as a selector plus JSON arguments and comes
 * back as an optional JSON reply. Every connection the connector makes is created for the named
 * service and gets the peer check before it is handed out. The check accepts only a peer whose
 * signing identity matches the helper identifier, is anchored at Apple and whose first certificate
 * carries the team identifier.
 */
#include "app/charge/XPCHelperConnector.h"

#include "platform/xpc/XPCRemoteProxy.h"
#include "shared/HelperProtocolProxy.h"

namespace kelvara::app {

namespace {

class XPCHelperConnection final : public HelperConnection {
public:
    XPCHelperConnection(std::shared_ptr<platform::XPCConnection> connection, Duration callTimeout)
        : connection_(std::move(connection)), callTimeout_(callTimeout) {}

    void setInvalidationHandler(std::function<void()> handler) override {
        connection_->setInvalidationHandler(std::move(handler));
    }
    void setInterruptionHandler(std::function<void()> handler) override {
        connection_->setInterruptionHandler(std::move(handler));
    }
    void resume() override { connection_->resume(); }
    void invalidate() override { connection_->invalidate(); }

    // The error handler may be empty; the guard below skips it then. Each proxy gets the
    // connector's call time-out, so a silent helper ends in a failure rather than a wait.
    std::shared_ptr<shared::HelperProtocol> remoteObjectProxy(
        std::function<void(const std::string&)> errorHandler) override {
        auto proxy = connection_->remoteObjectProxyWithErrorHandler(
            [errorHandler = std::move(errorHandler)](const platform::XPCError& error) {
                if (errorHandler) errorHandler(error.description);
            },
            callTimeout_);
        // Each call is forwarded by selector with its JSON arguments. Only the result's reply is
        // passed on, so a failed call reaches `done` as whatever empty reply the platform result
        // holds.
        return std::make_shared<shared::HelperProtocolProxy>(
            [proxy](const std::string& selector, nlohmann::json args,
                    std::function<void(std::optional<nlohmann::json>)> done) {
                proxy.send(selector, std::move(args), [done = std::move(done)](const platform::XPCResult& result) {
                    done(result.reply);
                });
            });
    }

private:
    std::shared_ptr<platform::XPCConnection> connection_;
    Duration callTimeout_;
};

}  // namespace

// The strings are moved into the returned check, so it owns them and can outlive the caller's
// arguments.
platform::XPCPeerRequirement helperPeerRequirement(std::string helperIdentifier, std::string teamIdentifier) {
    return [helperIdentifier = std::move(helperIdentifier),
            teamIdentifier = std::move(teamIdentifier)](const platform::XPCPeer& peer) {
        // A peer without a signing identity is rejected outright.
        if (!peer.identity) return false;
        const auto& id = *peer.identity;
        // The certificate list is tested for emptiness before `front()` is read. Only the first
        // certificate's subject OU is compared with the team.
        return id.identifier == helperIdentifier && id.anchorAppleGeneric && !id.certificates.empty() &&
               id.certificates.front().subjectOU == teamIdentifier;
    };
}

XPCHelperConnector::XPCHelperConnector(Executor& timers, platform::CodeSigning& codeSigning,
                                       platform::XPCPeerRequirement requirement, Duration callTimeout)
    : timers_(timers), codeSigning_(codeSigning), requirement_(std::move(requirement)), callTimeout_(callTimeout) {}

// The peer requirement is set before the connection leaves this function, so no caller gets a
// connection without the check.
std::shared_ptr<HelperConnection> XPCHelperConnector::connect(const std::string& serviceName) {
    auto connection = platform::XPCConnection::forService(serviceName, timers_);
    connection->setPeerRequirement(codeSigning_, requirement_);
    return std::make_shared<XPCHelperConnection>(std::move(connection), callTimeout_);
}

}  // namespace kelvara::app
