/*
 * Each query builds a fresh SimDisplayList from the machine's current display list and topology
 * error, so answers follow changes to the machine between calls.
 */
#pragma once
// The simulated Mac's displays in this process.
#include "platform/Displays.h"
#include "platform/sim/SimDisplayList.h"
#include "sim/Machine.h"

namespace kelvara::platform::sim {

class InProcessDisplays final : public Displays {
public:
    explicit InProcessDisplays(kelvara::sim::Machine& machine) : machine_(machine) {}

    int getActiveDisplayList(std::uint32_t maxDisplays, std::uint32_t* displays, std::uint32_t* count) override {
        return now().get(maxDisplays, displays, count);
    }
    bool isBuiltin(std::uint32_t display) override { return now().isBuiltin(display); }
    bool isMain(std::uint32_t display) override { return now().isMain(display); }

private:
    // Nothing is cached; every call reads the machine again.
    SimDisplayList now() const {
        return {machine_.displays().list(), machine_.displays().topologyError()};
    }
    kelvara::sim::Machine& machine_;
};

}  // namespace kelvara::platform::sim
