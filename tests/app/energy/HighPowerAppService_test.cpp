#include "app/energy/HighPowerAppService.h"

#include <gtest/gtest.h>

#include <cmath>

#include "EnergyFixture.h"
#include "base/Log.h"
#include "platform/sim/InProcessWorkspace.h"

namespace kelvara::app {
namespace {

class HighPowerAppServiceTest : public EnergyFixture {
protected:
    HighPowerAppServiceTest() : workspace(std::make_shared<platform::sim::InProcessWorkspace>(machine)) {
        // Kelvara's own process stays, drawing more than anyone.
        for (const auto& p : machine.processes().list()) {
            if (p.pid != machine.processes().kelvaraPid()) machine.processes().kill(p.pid);
        }
        machine.processes().set(machine.processes().kelvaraPid(), 30, 10);
    }

    std::unique_ptr<HighPowerAppService> makeService(Executor* queue = nullptr) {
        HighPowerAppServiceDependencies deps;
        deps.processes = &processes;
        deps.workspace = workspace;
        deps.queueExecutor = queue ? queue : &exec;
        return std::make_unique<HighPowerAppService>(exec, settings, deps);
    }
    std::int32_t add(const std::string& path, double watts) {
        return *machine.processes().add(path, "", watts, 1, 0);
    }
    static std::vector<std::pair<std::string, double>> rows(const HighPowerAppService& s) {
        std::vector<std::pair<std::string, double>> out;
        for (const auto& a : s.topApps()) out.emplace_back(a.name, std::round(a.watts * 10) / 10);
        return out;
    }
    using Rows = std::vector<std::pair<std::string, double>>;

    std::shared_ptr<SettingsManager> settings = std::make_shared<SettingsManager>(nullptr, nullptr, nullptr);
    std::shared_ptr<platform::sim::InProcessWorkspace> workspace;
};

TEST_F(HighPowerAppServiceTest, OpenMeasuresAfterOneSecondAndCloseEmpties) {
    add("/Applications/Demo.app/Contents/MacOS/Demo", 6);
    auto service = makeService();
    service->startMonitoring();
    exec.advance(seconds(0.9));
    EXPECT_FALSE(service->hasMeasurement());
    EXPECT_TRUE(service->topApps().empty());
    exec.advance(seconds(0.2));
    EXPECT_TRUE(service->hasMeasurement());
    EXPECT_EQ(rows(*service), (Rows{{"Demo", 6.0}}));
    ASSERT_TRUE(service->topApps()[0].bundlePath);
    EXPECT_EQ(*service->topApps()[0].bundlePath, "/Applications/Demo.app");
    ASSERT_TRUE(service->topApps()[0].icon);
    EXPECT_EQ(service->topApps()[0].icon->imageFile, "");  // the generic icon
    EXPECT_EQ(service->topApps()[0].icon->width, 32);

    // A new process joins the sample after the next; a killed one leaves.
    const auto tool = add("/Applications/Tool.app/Contents/MacOS/Tool", 4);
    exec.advance(seconds(3));
    EXPECT_EQ(rows(*service), (Rows{{"Demo", 6.0}}));
    exec.advance(seconds(3));
    EXPECT_EQ(rows(*service), (Rows{{"Demo", 6.0}, {"Tool", 4.0}}));
    machine.processes().set(tool, 0, 0);  // flat counter
    exec.advance(seconds(3));
    EXPECT_EQ(rows(*service), (Rows{{"Demo", 6.0}}));

    service->stopMonitoring();
    EXPECT_TRUE(service->topApps().empty());
    EXPECT_FALSE(service->hasMeasurement());
    exec.advance(seconds(10));
    EXPECT_TRUE(service->topApps().empty());
}

TEST_F(HighPowerAppServiceTest, WhatIsListed) {
    add("/Applications/Safari.app/Contents/MacOS/Safari", 1.5);
    add("/Applications/Safari.app/Contents/Frameworks/WebKit.framework/XPCServices/WebContent", 1.2);
    add("/usr/local/bin/miner", 20);          // no .app: never
    add("/Applications/Edge.app/Contents/MacOS/Edge", 2.9);
    add("/Applications/Outer.app/Contents/Helpers/Inner.app/Contents/MacOS/Inner", 1.1);
    machine.workspace().launch("com.apple.Safari", std::string("Safari 浏览器"), std::string("/Applications/Safari.app"));
    auto service = makeService();
    service->startMonitoring();
    exec.advance(seconds(1.1));
    // Grouped by the outermost bundle, named as the workspace names it; own pid never.
    EXPECT_EQ(rows(*service), (Rows{{"Edge", 2.9}, {"Safari 浏览器", 2.7}, {"Outer", 1.1}}));

    // At high, 2.9 W is not enough; neither are Safari's processes one by one.
    settings->appsEnergyThreshold = EnergyUsageThreshold::high;
    exec.advance(seconds(3));
    EXPECT_EQ(rows(*service).size(), 3u);  // the list stays until the second sample after the change
    exec.advance(seconds(3));
    EXPECT_TRUE(service->topApps().empty());
    EXPECT_TRUE(service->hasMeasurement());

    // Per process, each row is named after its executable (Safari no longer
    // runs as an application the workspace could name).
    machine.workspace().quit("com.apple.Safari");
    settings->appsEnergyThreshold = EnergyUsageThreshold::medium;
    settings->showProcessesInHighUsage = true;
    exec.advance(seconds(6));
    ASSERT_EQ(rows(*service), (Rows{{"Edge", 2.9}, {"Safari", 1.5}, {"WebContent", 1.2}, {"Inner", 1.1}}));
    EXPECT_EQ(service->topApps()[1].id.rfind("pid:", 0), 0u);
    EXPECT_NE(service->topApps()[1].id, service->topApps()[2].id);
    EXPECT_EQ(*service->topApps()[2].bundlePath, "/Applications/Safari.app");
}

TEST_F(HighPowerAppServiceTest, OnlyTheSixLargest) {
    for (int i = 1; i <= 7; ++i) add("/Applications/A" + std::to_string(i) + ".app/Contents/MacOS/A", i);
    auto service = makeService();
    service->startMonitoring();
    exec.advance(seconds(1.1));
    EXPECT_EQ(rows(*service), (Rows{{"A7", 7}, {"A6", 6}, {"A5", 5}, {"A4", 4}, {"A3", 3}, {"A2", 2}}));
}

TEST_F(HighPowerAppServiceTest, PageRefreshTakesABaselineThenSamples) {
    const auto demo = add("/Applications/Demo.app/Contents/MacOS/Demo", 6);
    // The machine moves only when told, so each window's energy is exact.
    driver.stop();
    auto run = [&](double s) {
        machine.step(seconds(s));
        exec.advance(seconds(s));
    };
    auto service = makeService();
    service->refreshOnce();
    exec.runUntilIdle();  // the baseline
    run(1.9);
    EXPECT_FALSE(service->hasMeasurement());
    run(0.1);
    EXPECT_EQ(rows(*service), (Rows{{"Demo", 6.0}}));
    // 0.1 s after that sample the window counts as 0.2 s.
    run(0.1);
    service->refreshOnce();
    exec.runUntilIdle();
    EXPECT_EQ(rows(*service), (Rows{{"Demo", 3.0}}));
    // Later ticks sample at once while the baseline is at most 20 s old.
    run(5);
    service->refreshOnce();
    exec.runUntilIdle();
    EXPECT_EQ(rows(*service), (Rows{{"Demo", 6.0}}));
    // An older one is taken again first, and the list follows 2 s later.
    machine.processes().set(demo, 2, 1);
    run(21);
    service->refreshOnce();
    exec.runUntilIdle();
    EXPECT_EQ(rows(*service), (Rows{{"Demo", 6.0}}));
    run(2);
    EXPECT_EQ(rows(*service), (Rows{{"Demo", 2.0}}));

    // While the panel samples, a page tick does nothing.
    service->startMonitoring();
    exec.runUntilIdle();
    service->refreshOnce();
    exec.runUntilIdle();
    EXPECT_FALSE(service->isSampling());
}

TEST_F(HighPowerAppServiceTest, ASampleInFlightWhenThePanelClosesIsDropped) {
    add("/Applications/Demo.app/Contents/MacOS/Demo", 6);
    ManualExecutor queue;
    auto service = makeService(&queue);
    service->startMonitoring();
    queue.runUntilIdle();
    exec.advance(seconds(1.1));
    EXPECT_TRUE(service->isSampling());
    queue.runUntilIdle();  // the sample is read, its result on its way
    service->stopMonitoring();
    exec.runUntilIdle();
    queue.runUntilIdle();
    EXPECT_FALSE(service->isSampling());
    EXPECT_TRUE(service->topApps().empty());
    EXPECT_FALSE(service->hasMeasurement());
    exec.advance(seconds(10));
    queue.runUntilIdle();
    EXPECT_FALSE(service->hasMeasurement());

    // Opening again measures afresh.
    service->startMonitoring();
    queue.runUntilIdle();
    exec.advance(seconds(1.1));
    queue.runUntilIdle();
    exec.runUntilIdle();
    EXPECT_EQ(rows(*service), (Rows{{"Demo", 6.0}}));
}

TEST_F(HighPowerAppServiceTest, WallClockChangesDoNotTouchTheWindow) {
    add("/Applications/Demo.app/Contents/MacOS/Demo", 6);
    auto service = makeService();
    service->refreshOnce();
    exec.advance(seconds(2.1));
    exec.manualClock().setWall(exec.wallNow() - std::chrono::hours(1));
    exec.advance(seconds(1));
    service->refreshOnce();
    exec.runUntilIdle();
    EXPECT_EQ(rows(*service), (Rows{{"Demo", 6.0}}));
}

TEST_F(HighPowerAppServiceTest, PastTheListCapacityTheSampleSaysSoOnce) {
    for (int i = 0; i < HighPowerAppService::kPidCapacity; ++i) {
        machine.processes().add("/usr/libexec/daemon" + std::to_string(i), "", 0.01, 0, 0);
    }
    add("/Applications/Demo.app/Contents/MacOS/Demo", 6);  // the highest id: past the list
    LogCapture log;
    auto service = makeService();
    service->startMonitoring();
    exec.advance(seconds(1.1));
    exec.advance(seconds(3));
    EXPECT_TRUE(service->hasMeasurement());
    EXPECT_TRUE(service->topApps().empty());
    int told = 0;
    for (const auto& line : log.lines()) told += line.find("进程列表已满 8192 个") != std::string::npos;
    EXPECT_EQ(told, 1);
}

TEST(HighPowerAppTest, EqualityIgnoresSmallWattChangesPathAndIcon) {
    HighPowerApp a{"/A.app", "A", 1.00, "/A.app", std::nullopt};
    HighPowerApp b{"/A.app", "A", 1.04, std::nullopt, platform::FileIcon{"x", 32, 32}};
    EXPECT_EQ(a, b);
    b.watts = 1.05;
    EXPECT_NE(a, b);
    b.watts = 1.0;
    b.name = "B";
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace kelvara::app
