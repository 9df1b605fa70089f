/*
 * Registers with the machine's power model for sleep and wake messages and re-posts each one to
 * the caller's executor. Destroying a Registration clears its alive flag and deregisters the
 * client. allowPowerChange passes acknowledgements back under the same client id and always
 * reports success.
 */
#include "platform/sim/InProcessSystemPower.h"

#include <atomic>

namespace kelvara::platform::sim {

namespace {

class Registration final : public SystemPowerRegistration {
public:
    Registration(kelvara::sim::Machine& machine, const std::string& label, Executor& deliverOn,
                 SystemPower::Callback callback)
        : machine_(machine) {
        auto fn = std::make_shared<SystemPower::Callback>(std::move(callback));
        client_ = machine.power().registerClient(
            label, [alive = alive_, fn, &deliverOn](std::uint32_t message, std::uint32_t notificationId) {
                deliverOn.post([alive, fn, message, notificationId] {
                    if (alive->load()) (*fn)(message, notificationId);
                });
            });
    }
    ~Registration() override {
        alive_->store(false);
        machine_.power().deregisterClient(client_);
    }
    kern_return_t allowPowerChange(std::uint32_t notificationId) override {
        machine_.power().allowPowerChange(client_, notificationId);
        return kIOReturnSuccess;
    }

private:
    kelvara::sim::Machine& machine_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::uint32_t client_ = 0;
};

}  // namespace

std::unique_ptr<SystemPowerRegistration> InProcessSystemPower::registerForSystemPower(Executor& deliverOn,
                                                                                     Callback callback) {
    return std::make_unique<Registration>(machine_, label_, deliverOn, std::move(callback));
}

}  // namespace kelvara::platform::sim
