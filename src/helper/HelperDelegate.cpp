/*
 * Decides, for each incoming XPC connection, whether the peer's code identity satisfies the parsed
 * client requirement, and wires an admitted connection to a new HelperProtocolDispatcher over the
 * shared service. When a DischargeOwnerWatch is given, each admitted connection is registered with
 * it, and its invalidation handler reports the close. A successful enableDischargeWithReply: reply
 * also names that connection as the discharge's owner, before the reply is passed on to the
 * caller.
 */
#include "helper/HelperDelegate.h"

#include "base/Format.h"
#include "base/Log.h"
#include "helper/HelperInfo.h"
#include "helper/HelperService.h"
#include "platform/xpc/XPCConnection.h"
#include "shared/HelperProtocolDispatcher.h"

namespace kelvara::helper {

// Defers to the full constructor with the embedded SMAuthorizedClients requirement and a provider
// that returns the process-wide HelperService.
HelperDelegate::HelperDelegate(Executor& timers, DischargeOwnerWatch* dischargeWatch)
    : HelperDelegate(timers, HelperInfo::authorizedClientRequirement().value_or(""),
                     []() -> shared::HelperProtocol& { return HelperService::shared(); }, dischargeWatch) {}

HelperDelegate::HelperDelegate(Executor& timers, const std::string& requirementText, ServiceProvider service,
                               DischargeOwnerWatch* dischargeWatch)
    : service_(std::move(service)),
      dischargeWatch_(dischargeWatch),
      refusals_(timers, "KelvaraHelper",
                [](std::size_t n) { return format("另有 %zu 次未通过签名校验的客户端被拒绝，未逐条记录", n); }) {
    std::string error;
    requirement_ = platform::CodeRequirement::parse(requirementText, &error);
    // A failed parse leaves requirement_ empty, and shouldAcceptNewConnection then refuses every
    // peer.
    if (!requirement_) Log::writef("KelvaraHelper", "客户端要求无法解析，所有连接都将被拒绝：%s", error.c_str());
}

bool HelperDelegate::shouldAcceptNewConnection(platform::XPCListener&,
                                               const std::shared_ptr<platform::XPCConnection>& connection) {
    auto peer = connection->peer();
    // The connection is refused when the peer or its code identity is unknown, when the
    // requirement did not parse, or when the identity fails it; nothing is exported then, so no
    // message is ever dispatched.
    if (!peer || !peer->identity || !requirement_ || !requirement_->isSatisfiedBy(*peer->identity)) {
        // A pid of 0 stands for a connection with no peer, both in the log line and as the rate
        // limiter's key.
        const std::int32_t pid = peer ? peer->pid : 0;
        refusals_.write(pid, format("拒绝未通过签名校验的客户端（pid %d）", pid));
        return false;
    }
    // Each connection gets its own dispatcher, but service_() hands back the same shared service
    // object every time.
    auto dispatcher = std::make_shared<shared::HelperProtocolDispatcher>(service_());
    if (!dischargeWatch_) {
        connection->setExportedObject(
            [dispatcher](const std::string& method, const nlohmann::json& args, platform::XPCReplySender reply) {
                return dispatcher->dispatch(method, args, std::move(reply));
            });
        return true;
    }
    DischargeOwnerWatch* watch = dischargeWatch_;
    // The client is registered before any handler is installed, so a later close always reports an
    // id the watch has already handed out.
    const auto client = watch->clientAdmitted();
    connection->setInvalidationHandler([watch, client] { watch->clientClosed(client); });
    connection->setExportedObject([dispatcher, watch, client](const std::string& method, const nlohmann::json& args,
                                                              platform::XPCReplySender reply) {
        if (method == "enableDischargeWithReply:") {
            // Only this method's reply is wrapped. A reply of [true, ...] calls
            // dischargeStartedBy(client) before the caller sees it; a reply of [false, ...] or a
            // non-array leaves the ownership unchanged.
            reply = [reply = std::move(reply), watch, client](nlohmann::json values) {
                // The reply's first value is the command's success flag.
                if (values.is_array() && !values.empty() && values[0] == true) watch->dischargeStartedBy(client);
                reply(std::move(values));
            };
        }
        return dispatcher->dispatch(method, args, std::move(reply));
    });
    return true;
}

}  // namespace kelvara::helper
