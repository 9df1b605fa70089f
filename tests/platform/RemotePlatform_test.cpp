/*
 * Runs RemotePlatform against a kelvara-simd daemon started by SimdTestDaemon and found through
 * the daemon's root directory. Registry values must keep their kinds across the wire; a
 * sim::Machine built locally serves as the reference. Sysctl-style values follow the daemon's
 * chosen profile. Machine facts are kept after the first successful ask but a failed ask is not,
 * and events reach observers on their own RunLoopExecutor thread.
 */
#include "platform/sim/RemotePlatform.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/RunLoopExecutor.h"
#include "sim/Machine.h"
#include "sim/SimdTestDaemon.h"

using namespace kelvara;
using namespace kelvara::platform;
using kelvara::platform::sim::RemotePlatform;
using kelvara::sim::testing::SimdTestDaemon;
using nlohmann::json;

TEST(RemotePlatform, RegistryValuesKeepTheirKindsAcrossTheWire) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    RemotePlatform remote(daemon.root());
    auto entries = remote.iokit().matchingEntryProperties("AppleSmartBattery");
    ASSERT_EQ(entries.size(), 1u);
    const PropertyDict& battery = entries.front();

    // The same machine, built here, as the reference for the kinds and the
    // values that do not move with time.
    kelvara::sim::Machine local;
    const PropertyDict reference = local.registryEntries("AppleSmartBattery").front();
    // The same key count plus every reference key being present means the two key sets match
    // exactly.
    ASSERT_EQ(battery.size(), reference.size());
    for (const auto& [key, value] : reference) {
        SCOPED_TRACE(key);
        auto it = battery.find(key);
        ASSERT_NE(it, battery.end());
        EXPECT_EQ(it->second.kind(), value.kind());
    }
    // Values are compared only for keys that stay fixed over time, and a key the reference lacks
    // is skipped.
    for (const char* key : {"Serial", "DeviceName", "DesignCapacity", "CycleCount", "ExternalConnected"}) {
        auto it = reference.find(key);
        if (it == reference.end()) continue;
        EXPECT_TRUE(battery.at(key) == it->second) << key;
    }
    EXPECT_TRUE(remote.iokit().matchingEntryProperties("NoSuchClass").empty());
}

TEST(RemotePlatform, SysctlValues) {
    SimdTestDaemon daemon({"--speed", "0", "--profile", "intel"});
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    RemotePlatform remote(daemon.root());
    EXPECT_EQ(remote.systemInfo().stringValue("hw.machine"), std::optional<std::string>("x86_64"));
    // On the intel profile hw.optional.arm64 gives no value at all, not 0.
    EXPECT_FALSE(remote.systemInfo().intValue("hw.optional.arm64"));
    EXPECT_FALSE(remote.systemInfo().stringValue("no.such.name"));
}

TEST(RemotePlatform, MachineFactsAreAskedOnceAndAFailedAskIsNotKept) {
    kelvara::sim::testing::TempRoot root;
    RemotePlatform remote(root.path());
    // This failure must not be kept, or later asks would fail even after the daemon starts.
    EXPECT_FALSE(remote.systemInfo().stringValue("hw.machine"));  // no daemon yet

    // The daemon starts on the same root the platform was already built with.
    auto daemon = std::make_unique<SimdTestDaemon>(
        std::vector<std::string>{"--root", root.path().string(), "--speed", "0", "--profile", "intel"});
    ASSERT_TRUE(daemon->ready()) << daemon->startupLog();
    auto& info = remote.systemInfo();
    auto machine = info.stringValue("hw.machine");
    auto model = info.stringValue("hw.model");
    auto version = info.stringValue("kern.osproductversion");
    EXPECT_EQ(machine, std::optional<std::string>("x86_64"));
    ASSERT_TRUE(model && version);
    EXPECT_FALSE(info.intValue("hw.optional.arm64"));

    // Gone daemon, same answers: nothing was asked again.
    daemon.reset();
    // With the daemon gone, a fresh ask would fail, so equal answers show they come from the first
    // asks.
    EXPECT_EQ(info.stringValue("hw.machine"), machine);
    EXPECT_EQ(info.stringValue("hw.model"), model);
    EXPECT_EQ(info.stringValue("kern.osproductversion"), version);
    EXPECT_FALSE(info.intValue("hw.optional.arm64"));
}

TEST(RemotePlatform, EventsArriveOnTheObserversExecutor) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    RemotePlatform remote(daemon.root());

    RunLoopExecutor loop;
    std::thread runner([&] { loop.run(); });
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<SystemEvent> events;
    bool onLoop = true;
    // onLoop turns false for good as soon as any delivery runs off the loop's thread.
    auto subscription = remote.systemEvents().observe(loop, [&](SystemEvent e) {
        std::lock_guard lock(mutex);
        onLoop = onLoop && loop.isCurrent();
        events.push_back(e);
        arrived.notify_all();
    });
    // Waits up to 30 seconds for the event, since each tool command is delivered to the observer
    // asynchronously.
    auto waitFor = [&](SystemEvent e) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(30),
                                [&] { return std::find(events.begin(), events.end(), e) != events.end(); });
    };

    // Each tool command changes the simulated machine and must produce its matching event.
    ASSERT_EQ(daemon.tool({"adapter", "out"}).exitCode, 0);
    EXPECT_TRUE(waitFor(SystemEvent::PowerSourceChanged));
    ASSERT_EQ(daemon.tool({"lid", "close"}).exitCode, 0);
    EXPECT_TRUE(waitFor(SystemEvent::LidClosed));
    ASSERT_EQ(daemon.tool({"sleep"}).exitCode, 0);
    EXPECT_TRUE(waitFor(SystemEvent::WillSleep));
    ASSERT_EQ(daemon.tool({"wake"}).exitCode, 0);
    EXPECT_TRUE(waitFor(SystemEvent::DidWake));
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(onLoop);
    }
    subscription.reset();
    loop.stop();
    runner.join();
}

TEST(RemotePlatform, WithoutADaemonCallsFailCleanly) {
    kelvara::sim::testing::TempRoot empty;
    RemotePlatform remote(empty.path());
    io_connect_t connect = 0;
    // Without a daemon, opening a service gives kIOReturnNoDevice rather than kIOReturnNotFound,
    // and lookups come back empty.
    EXPECT_EQ(remote.iokit().serviceOpen("AppleSMC", 0, &connect), kIOReturnNoDevice);
    EXPECT_TRUE(remote.iokit().matchingEntryProperties("AppleSmartBattery").empty());
    EXPECT_FALSE(remote.systemInfo().stringValue("hw.machine"));
}
