/*
 * Forwards PowerUI's smart-charge client to kelvara-simd. loadFramework marks the framework
 * loaded. classNamed then hands out a Class only for the smart-charge client name, and only when
 * the daemon's state offers it. Class::alloc makes Clients that share the same link. Client reads
 * fetch the full smart-charge state on each call and pick one field; writes send one operation and
 * report the daemon's accepted flag.
 */
#include "platform/sim/RemotePowerUI.h"

#include "platform/sim/InProcessPowerUI.h"
#include "platform/sim/SmartChargeClientClass.h"
#include "sim/MachineSmartCharge.h"

namespace kelvara::platform::sim {

using kelvara::sim::SmartChargeState;
using nlohmann::json;

namespace {

// An empty reason is replaced by a fixed message; every error uses the same domain and code -1.
PowerUIError linkError(const std::string& reason) {
    return PowerUIError{"com.kelvara.simd", -1, reason.empty() ? "kelvara-simd did not answer" : reason};
}

std::optional<SmartChargeState> fetchState(RemoteLink& link, std::string* error) {
    auto reply = link.request("powerui.state", json::object(), error);
    if (!reply) return std::nullopt;
    // A missing "state" becomes JSON null and is left for fromJson to judge. A state it cannot
    // parse fills error only when one was asked for.
    auto state = SmartChargeState::fromJson(reply->value("state", json()));
    if (!state && error) *error = "kelvara-simd sent a smart-charge state this client does not understand";
    return state;
}

}  // namespace

class RemotePowerUI::Client final : public PowerUISmartChargeClient,
                                    public std::enable_shared_from_this<RemotePowerUI::Client> {
public:
    explicit Client(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    // Returns this same object, which must already be owned by a shared_ptr; alloc's make_shared
    // guarantees that.
    std::shared_ptr<PowerUISmartChargeClient> initWithClientName(const std::string&) override {
        return shared_from_this();
    }
    // Without an error out-parameter, a lost link or unreadable state reads as unsupported.
    bool isMCLSupported() override {
        auto s = fetchState(*link_, nullptr);
        return s && s->mclSupported;
    }
    std::uint8_t getMCLLimitWithError(std::optional<PowerUIError>& error) override {
        auto s = read(error);
        // On failure the caller gets 0 together with an error.
        return s ? s->limit : 0;
    }
    std::uint64_t isMCLCurrentlyEnabled(std::optional<PowerUIError>& error) override {
        auto s = read(error);
        return s ? s->mclState : 0;
    }
    bool setMCLLimit(std::uint8_t limit, std::optional<PowerUIError>& error) override {
        return write("powerui.setLimit", {{"limit", limit}}, error);
    }
    bool enableMCL(std::optional<PowerUIError>& error) override {
        return write("powerui.enableLimit", json::object(), error);
    }
    bool isOBCSupported() override {
        auto s = fetchState(*link_, nullptr);
        return s && s->obcSupported;
    }
    std::uint64_t isSmartChargingCurrentlyEnabled(std::optional<PowerUIError>& error) override {
        auto s = read(error);
        return s ? s->smartChargingState : 0;
    }
    bool enableSmartCharging(std::optional<PowerUIError>& error) override {
        return write("powerui.smartCharging", {{"enabled", true}}, error);
    }
    bool disableSmartCharging(std::optional<PowerUIError>& error) override {
        return write("powerui.smartCharging", {{"enabled", false}}, error);
    }
    std::optional<PropertyDict> status() override {
        auto s = fetchState(*link_, nullptr);
        if (!s) return std::nullopt;
        return InProcessPowerUI::statusOf(*s);
    }

private:
    std::optional<SmartChargeState> read(std::optional<PowerUIError>& error) {
        std::string why;
        auto s = fetchState(*link_, &why);
        if (!s) error = linkError(why);
        return s;
    }
    bool write(const std::string& op, json args, std::optional<PowerUIError>& error) {
        std::string why;
        auto reply = link_->request(op, std::move(args), &why);
        if (!reply) {
            error = linkError(why);
            return false;
        }
        // A reachable daemon that refuses the write returns false but leaves error empty, unlike a
        // lost link.
        return reply->value("accepted", false);
    }

    std::shared_ptr<RemoteLink> link_;
};

class RemotePowerUI::Class final : public SmartChargeClientClass {
public:
    explicit Class(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    std::shared_ptr<PowerUISmartChargeClient> alloc() override { return std::make_shared<Client>(link_); }

private:
    std::optional<PowerUIMethod> method(const std::string& selector) const override {
        // Built once on first use and shared by every Class instance.
        static const auto methods = InProcessPowerUI::standardMethods();
        auto it = methods.find(selector);
        if (it == methods.end()) return std::nullopt;
        return it->second;
    }

    std::shared_ptr<RemoteLink> link_;
};

bool RemotePowerUI::loadFramework(const std::string& path) {
    if (path != kFrameworkPath) return false;
    // Only the exact framework path loads. loaded_ is under mutex_ because classNamed reads it.
    std::lock_guard lock(mutex_);
    loaded_ = true;
    return true;
}

std::shared_ptr<PowerUIClass> RemotePowerUI::classNamed(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        // The lock is released before the round trip below, so a slow daemon does not block
        // loadFramework.
        if (!loaded_) return nullptr;
    }
    if (name != kSmartChargeClientClass) return nullptr;
    // Asked afresh on each call, so a machine that stops offering the client yields nullptr the
    // next time.
    auto state = fetchState(*link_, nullptr);
    if (!state || !state->classOffered) return nullptr;
    return std::make_shared<Class>(link_);
}

}  // namespace kelvara::platform::sim
