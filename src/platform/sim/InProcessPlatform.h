#pragma once
// The platform over a simulated Mac in the same process, for tests of the
// Parts and for single-process runs. `privileged` stands for the helper's
// launchd-given channel: without it the SMC refuses writes.
#include "base/Executor.h"
#include "platform/Platform.h"
#include "platform/sim/InProcessDisplays.h"
#include "platform/sim/InProcessIOKit.h"
#include "platform/sim/InProcessSystemEvents.h"
#include "platform/sim/InProcessSystemInfo.h"
#include "sim/Machine.h"

namespace kelvara::platform::sim {

class InProcessPlatform : public Platform {
public:
    // `executor` is the process's main executor, handed to code that needs
    // one; system events go to the executor each observer names.
    InProcessPlatform(kelvara::sim::Machine& machine, bool privileged, Executor& executor)
        : machine_(machine), executor_(executor), iokit_(machine, privileged), systemInfo_(machine),
          systemEvents_(machine), displays_(machine) {}

    IOKit& iokit() override { return iokit_; }
    SystemInfo& systemInfo() override { return systemInfo_; }
    SystemEvents& systemEvents() override { return systemEvents_; }
    Displays& displays() override { return displays_; }

    kelvara::sim::Machine& machine() { return machine_; }
    Executor& executor() { return executor_; }

private:
    kelvara::sim::Machine& machine_;
    Executor& executor_;
    InProcessIOKit iokit_;
    InProcessSystemInfo systemInfo_;
    InProcessSystemEvents systemEvents_;
    InProcessDisplays displays_;
};

}  // namespace kelvara::platform::sim
