// Watts derived from the simulated Mac's counters are the simulated load,
// whatever the speed of simulated time.
#include <gtest/gtest.h>

#include "EnergyFixture.h"
#include "app/energy/HighPowerAppService.h"

namespace kelvara::app {
namespace {

// Parameterised on the speed given to driver.setSpeed, so the same checks run at normal speed and
// at a hundred times it.
class SimulationSpeedTest : public EnergyFixture, public ::testing::WithParamInterface<double> {};

TEST_P(SimulationSpeedTest, DerivedWattsEqualTheSimulatedLoad) {
    ASSERT_TRUE(driver.setSpeed(GetParam()));
    // Every listed process is killed first, so the added one is the only load and the service's
    // top list can hold exactly one entry.
    for (const auto& p : machine.processes().list()) machine.processes().kill(p.pid);
    // The 2.7 here is what the service's single top entry must report, within 0.05 watts.
    machine.processes().add("/Applications/Demo.app/Contents/MacOS/Demo", "", 2.7, 5, 0);

    auto reader = makeReader();
    probe(*reader);
    // readPower is asked only after one second of virtual time has passed since the probe.
    exec.advance(seconds(1));
    auto power = reader->readPower();
    ASSERT_TRUE(power);
    const auto split = machine.loadSplit();
    EXPECT_NEAR(power->display, split.display, 0.05);
    EXPECT_NEAR(power->usb, split.usb, 0.05);
    EXPECT_NEAR(power->soc, split.soc, 0.1);

    auto settings = std::make_shared<SettingsManager>(nullptr, nullptr, nullptr);
    HighPowerAppServiceDependencies deps;
    deps.processes = &processes;
    deps.queueExecutor = &exec;
    HighPowerAppService apps(exec, settings, deps);
    apps.startMonitoring();
    // Advances a little past one second before the top list is read.
    exec.advance(seconds(1.1));
    ASSERT_EQ(apps.topApps().size(), 1u);
    EXPECT_NEAR(apps.topApps()[0].watts, 2.7, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SimulationSpeedTest, ::testing::Values(1.0, 100.0));

}  // namespace
}  // namespace kelvara::app
