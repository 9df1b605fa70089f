// kelvara-sim's power-management commands: sleep, idle and the assertions.
#include "sim/cli/CliTool.h"

namespace kelvara::sim {

using nlohmann::json;

namespace {

// Missing fields fall back to "?" for the owner, 0 for the pid and empty text for type and name.
// For example {"owner":"app","pid":42,"type":"T","name":"n"} gives: app (pid 42) holds T "n".
std::string holderText(const json& a) {
    return a.value("owner", std::string("?")) + " (pid " + std::to_string(a.value("pid", 0)) + ") holds " +
           a.value("type", std::string()) + " \"" + a.value("name", std::string()) + "\"";
}

}  // namespace

int CliTool::sleep(bool force) {
    auto reply = request("power.sleep", {{"force", force}});
    if (!reply) return fail(lastError_);
    // A reply that names a refusing holder makes sleep fail with exit 1 rather than print anything
    // to out_.
    if (auto holder = reply->find("refusedBy"); holder != reply->end()) {
        return fail("sleep refused: " + holderText(*holder) + " (sleep --force sleeps anyway)");
    }
    // A reply without refusedBy is a success even when sleeping is false or missing, which means
    // the sleep still waits on clients to answer.
    std::fputs(reply->value("sleeping", false) ? "sleeping\n" : "going to sleep once every client has answered\n", out_);
    return 0;
}

int CliTool::idle(double secondsIdle) {
    auto reply = request("power.idle", {{"seconds", secondsIdle}});
    if (!reply) return fail(lastError_);
    // A reply without displayOn is shown as "on".
    std::fprintf(out_, "display: %s\n", reply->value("displayOn", true) ? "on" : "off");
    // Unlike sleep, a refused idle sleep is only reported, and the command still returns 0.
    if (auto holder = reply->find("refusedBy"); holder != reply->end()) {
        std::fprintf(out_, "idle sleep refused: %s\n", holderText(*holder).c_str());
    } else if (reply->value("sleepStarted", false)) {
        std::fputs("idle sleep requested\n", out_);
    }
    return 0;
}

int CliTool::assertions(bool asJson) {
    auto reply = request("power.assert.list");
    if (!reply) return fail(lastError_);
    // A reply without an assertions list is treated as an empty list, so JSON mode prints [] and
    // text mode says none are held.
    const json list = reply->value("assertions", json::array());
    if (asJson) {
        std::fprintf(out_, "%s\n", list.dump(2, ' ', false, json::error_handler_t::replace).c_str());
        return 0;
    }
    if (list.empty()) std::fputs("no assertions held\n", out_);
    for (const auto& a : list) {
        std::fprintf(out_, "%u  %s  %s (pid %d)  level %d\n    %s\n", a.value("id", 0u),
                     a.value("type", std::string()).c_str(), a.value("owner", std::string()).c_str(),
                     a.value("pid", 0), a.value("level", 0), a.value("name", std::string()).c_str());
    }
    return 0;
}

int CliTool::dropAssertion(std::uint32_t id) {
    // Only whether the daemon answered is checked; the content of its reply is not looked at.
    if (!request("power.assert.drop", {{"assertion", id}})) return fail(lastError_);
    std::fprintf(out_, "assertion %u dropped\n", id);
    return 0;
}

}  // namespace kelvara::sim
