/*
 * Registers for simulated sleep and wake messages. The local message subscription is opened first,
 * then power.register is sent. The returned Registration lets the caller answer each message and
 * deregisters when destroyed.
 */
#include "platform/sim/RemoteSystemPower.h"

namespace kelvara::platform::sim {

namespace {

class Registration final : public SystemPowerRegistration {
public:
    Registration(std::shared_ptr<RemoteLink> link, Subscription messages)
        : link_(std::move(link)), messages_(std::move(messages)) {}
    ~Registration() override {
        messages_.reset();
        link_->request("power.deregister");
    }
    kern_return_t allowPowerChange(std::uint32_t notificationId) override {
        // Any link failure is reported as kIOReturnNoDevice.
        return link_->request("power.allow", {{"notificationId", notificationId}}) ? kIOReturnSuccess : kIOReturnNoDevice;
    }

private:
    std::shared_ptr<RemoteLink> link_;
    Subscription messages_;
};

}  // namespace

std::unique_ptr<SystemPowerRegistration> RemoteSystemPower::registerForSystemPower(Executor& deliverOn,
                                                                                  Callback callback) {
    auto messages = link_->observePowerMessages(deliverOn, std::move(callback));
    // On refusal the subscription is dropped with the local and nothing is returned.
    if (!link_->request("power.register")) return nullptr;
    return std::make_unique<Registration>(link_, std::move(messages));
}

}  // namespace kelvara::platform::sim
