#pragma once
// Steps a Machine's physics on an Executor: every tick moves the machine by
// the executor time that passed times the speed factor (simulated seconds
// per executor second). ManualExecutor in tests, RunLoopExecutor in the
// daemon. Start, stop and the speed belong to the executor's thread; speed(),
// setSpeed() and catchUp() are also safe from other threads.
#include <atomic>
#include <mutex>

#include "base/Executor.h"
#include "base/Timer.h"
#include "sim/Machine.h"

namespace kelvara::sim {

class MachineDriver {
public:
    MachineDriver(Machine& machine, Executor& executor, Duration tick = seconds(1));
    ~MachineDriver();

    void start();
    void stop();
    bool isRunning() const { return running_.load(); }

    double speed() const { return speed_.load(); }
    // Negative or non-finite factors are refused (false).
    bool setSpeed(double simulatedSecondsPerSecond);
    // Moves a running machine to now between ticks. A reader that turns a
    // counter into a rate needs it: a real machine's energy and processor
    // time move on continuously, and a counter that jumped once a tick would
    // read as nothing or twice the load whenever a reading fell near a tick.
    void catchUp();

private:
    void tick();

    Machine& machine_;
    Executor& executor_;
    Duration tick_;
    Timer timer_;
    std::atomic<bool> running_{false};
    std::mutex stepping_;
    MonoTime last_{};
    std::atomic<double> speed_{1.0};
};

}  // namespace kelvara::sim
