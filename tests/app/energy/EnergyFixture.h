#pragma once
// A simulated Mac in this process, stepped in virtual time, with its
// IOReport library and process table behind the platform interfaces.
#include <gtest/gtest.h>

#include <memory>

#include "app/energy/IOReportEnergyReader.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessIOReport.h"
#include "platform/sim/InProcessProcessInfo.h"
#include "sim/Machine.h"
#include "sim/MachineDriver.h"

namespace kelvara::app {

class EnergyFixture : public ::testing::Test {
protected:
    explicit EnergyFixture(sim::MachineProfile profile = sim::MachineProfile::appleSiliconSequoia())
        : machine(std::move(profile)), driver(machine, exec, seconds(0.1)), ioreport(machine), processes(machine) {
        machine.setSystemLoad(10);
        machine.setLoadSplit(2, 1);
        machine.step(seconds(0));
        driver.start();
    }

    std::shared_ptr<IOReportEnergyReader> makeReader() {
        return std::make_shared<IOReportEnergyReader>(exec, &ioreport, &exec);
    }
    // Probes and lets the probe finish.
    void probe(IOReportEnergyReader& reader) {
        reader.startProbeIfNeeded();
        exec.advance(seconds(1.3));
    }

    ManualExecutor exec;
    sim::Machine machine;
    sim::MachineDriver driver;
    platform::sim::InProcessIOReport ioreport;
    platform::sim::InProcessProcessInfo processes;
};

}  // namespace kelvara::app
