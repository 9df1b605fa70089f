#pragma once
// Admits a connection only from a process that satisfies the helper's
// client requirement (the application, signed by our team), and exports the
// one helper service on it. Anything it cannot identify is refused before a
// single message is read; the refusals are logged a few a peer, the rest
// counted.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Executor.h"
#include "base/RateLimitedLog.h"
#include "helper/DischargeOwnerWatch.h"
#include "platform/CodeRequirement.h"
#include "platform/xpc/XPCListenerDelegate.h"
#include "shared/HelperProtocol.h"

namespace kelvara::helper {

class HelperDelegate final : public platform::XPCListenerDelegate {
public:
    // The object every admitted connection shares; asked for at the first
    // admitted connection, so the service is made only then.
    using ServiceProvider = std::function<shared::HelperProtocol&()>;

    // The requirement from the helper's own SMAuthorizedClients, the
    // process-wide service. A watch, when given, learns which client asked
    // for a forced discharge and when each admitted client goes away; it
    // must outlive the listener. The count of refusals left out of the log
    // is written on timers, which must outlive this delegate.
    explicit HelperDelegate(Executor& timers, DischargeOwnerWatch* dischargeWatch = nullptr);
    HelperDelegate(Executor& timers, const std::string& requirementText, ServiceProvider service,
                   DischargeOwnerWatch* dischargeWatch = nullptr);

    bool shouldAcceptNewConnection(platform::XPCListener& listener,
                                   const std::shared_ptr<platform::XPCConnection>& connection) override;

private:
    // None when the text does not parse: then nobody is admitted.
    std::optional<platform::CodeRequirement> requirement_;
    ServiceProvider service_;
    DischargeOwnerWatch* dischargeWatch_;
    RateLimitedLog refusals_;
};

}  // namespace kelvara::helper
