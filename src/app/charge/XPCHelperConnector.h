#pragma once
// The helper link over the platform's XPC connections. Before anything is
// sent, the service's process must pass the peer requirement, with the
// identity the code-signing service gives for it; a peer that fails it
// invalidates the connection.
#include <memory>
#include <string>

#include "app/charge/HelperConnection.h"
#include "base/Executor.h"
#include "platform/CodeSigning.h"
#include "platform/xpc/XPCConnection.h"
#include "shared/HelperCallDuration.h"

namespace kelvara::app {

// The check the client puts on the helper: signed as the helper identifier,
// anchored at Apple, by the given team.
platform::XPCPeerRequirement helperPeerRequirement(std::string helperIdentifier, std::string teamIdentifier);

class XPCHelperConnector final : public HelperConnector {
public:
    // A call the helper leaves unanswered this long fails, so no caller
    // waits for good on a hung helper. The margin over the helper's own
    // bound covers its failure reply's way back.
    static constexpr double kCallTimeout = shared::kHelperLongestCall.count() + 5.0;

    // timers and codeSigning must outlive every connection made.
    XPCHelperConnector(Executor& timers, platform::CodeSigning& codeSigning, platform::XPCPeerRequirement requirement,
                       Duration callTimeout = seconds(kCallTimeout));

    std::shared_ptr<HelperConnection> connect(const std::string& serviceName) override;

private:
    Executor& timers_;
    platform::CodeSigning& codeSigning_;
    platform::XPCPeerRequirement requirement_;
    Duration callTimeout_;
};

}  // namespace kelvara::app
