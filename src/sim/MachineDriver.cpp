#include "sim/MachineDriver.h"

#include <cmath>

namespace kelvara::sim {

MachineDriver::MachineDriver(Machine& machine, Executor& executor, Duration tick)
    : machine_(machine), executor_(executor), tick_(tick > Duration::zero() ? tick : seconds(1)), timer_(executor) {}

MachineDriver::~MachineDriver() { stop(); }

void MachineDriver::start() {
    if (timer_.isActive()) return;
    {
        std::lock_guard lock(stepping_);
        last_ = executor_.now();
    }
    timer_.start(tick_, true, [this] { tick(); });
    running_ = true;
}

void MachineDriver::stop() {
    running_ = false;
    timer_.stop();
}

bool MachineDriver::setSpeed(double simulatedSecondsPerSecond) {
    if (!std::isfinite(simulatedSecondsPerSecond) || simulatedSecondsPerSecond < 0) return false;
    speed_.store(simulatedSecondsPerSecond);
    return true;
}

void MachineDriver::catchUp() {
    if (isRunning()) tick();
}

void MachineDriver::tick() {
    std::lock_guard lock(stepping_);
    // Measured rather than assumed, so a late tick on a busy loop still moves
    // the machine by the time that really passed.
    MonoTime now = executor_.now();
    Duration elapsed = now - last_;
    last_ = now;
    // Energy and processor time advance by the time that passed, not the
    // simulated time: watts derived from them stay the load at any speed.
    if (elapsed > Duration::zero()) machine_.step(elapsed * speed_.load(), elapsed);
}

}  // namespace kelvara::sim
