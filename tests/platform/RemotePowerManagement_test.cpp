/*
 * Drives the daemon's simulated power management through the remote clients: power assertions, the
 * IOPMrootDomain user client, system-power registrations and the open tool. Assertions held over a
 * RemoteLink block a plain sleep, can be dropped by the system, and vanish when that link's
 * connection ends. A registration receives can-sleep, will-sleep and has-powered-on messages on
 * its run loop, and a sleep waits for its answer unless the registration goes away. The daemon's
 * tool both triggers changes and prints the status text the tests search.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/RunLoopExecutor.h"
#include "platform/sim/RemoteSystemPower.h"

#include "platform/sim/RemotePlatform.h"
#include "platform/sim/RemotePowerAssertions.h"
#include "sim/SimdTestDaemon.h"

using namespace kelvara;
using namespace kelvara::platform;
using namespace kelvara::platform::sim;
using kelvara::sim::testing::SimdTestDaemon;

TEST(RemotePowerManagement, AssertionsBelongToTheCallerAndStopIdleSleepUntilReleasedOrItsConnectionEnds) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    IOPMAssertionID display = 0;
    {
        // The link lives only in this block, so the block's end closes the connection that owns
        // the assertions.
        auto link = RemoteLink::create(daemon.root());
        RemotePowerAssertions power(link);
        IOPMAssertionID id = 0;
        EXPECT_EQ(power.createWithName("NoSuchType", kIOPMAssertionLevelOn, "x", &id), kIOReturnBadArgument);
        ASSERT_EQ(power.createWithName(kIOPMAssertionTypePreventSystemSleep, kIOPMAssertionLevelOn, "Kelvara: hold", &id),
                  kIOReturnSuccess);
        ASSERT_EQ(power.createWithName(kIOPMAssertionTypePreventUserIdleDisplaySleep, kIOPMAssertionLevelOn,
                                       "Kelvara: display", &display),
                  kIOReturnSuccess);

        // Assertions are grouped by pid; this process owns both, listed in creation order with
        // their type and name.
        auto byProcess = power.assertionsByProcess();
        ASSERT_TRUE(byProcess);
        ASSERT_EQ(byProcess->count(::getpid()), 1u);
        auto list = byProcess->at(::getpid()).asArray();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 2u);
        EXPECT_EQ(*(*list)[0].asDict()->at("AssertType").asString(), "PreventSystemSleep");
        EXPECT_EQ(*(*list)[0].asDict()->at("AssertName").asString(), "Kelvara: hold");

        // A plain sleep is refused with exit code 1, and stderr names the assertion that blocks
        // it.
        auto refused = daemon.tool({"sleep"});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("Kelvara: hold"), std::string::npos) << refused.err;
        auto shown = daemon.tool({"assertions"});
        EXPECT_NE(shown.out.find("Kelvara: display"), std::string::npos) << shown.out;

        // The system reclaims one; its owner can no longer release it.
        ASSERT_EQ(daemon.tool({"assertions", "drop", std::to_string(id)}).exitCode, 0);
        // After the drop the owner's release reports not-found, and a second drop by the tool
        // fails with 1.
        EXPECT_EQ(power.release(id), kIOReturnNotFound);
        EXPECT_EQ(daemon.tool({"assertions", "drop", std::to_string(id)}).exitCode, 1);
        // id is reused for a new idle-sleep assertion, which also makes a plain sleep fail.
        EXPECT_EQ(power.createWithName(kIOPMAssertionTypePreventUserIdleSystemSleep, kIOPMAssertionLevelOn,
                                       "Kelvara: awake", &id),
                  kIOReturnSuccess);
        EXPECT_EQ(daemon.tool({"sleep"}).exitCode, 1);
        auto idle = daemon.tool({"idle", "3600"});
        // The idle report shows the display still on and idle sleep refused, each kept by its own
        // assertion.
        EXPECT_NE(idle.out.find("display: on"), std::string::npos) << idle.out;
        EXPECT_NE(idle.out.find("idle sleep refused"), std::string::npos) << idle.out;
        // --force sleeps despite the assertions; wake then brings the machine back before the link
        // closes.
        EXPECT_EQ(daemon.tool({"sleep", "--force"}).exitCode, 0);
        EXPECT_NE(daemon.tool({"status"}).out.find("sleeping:     yes"), std::string::npos);
        ASSERT_EQ(daemon.tool({"wake"}).exitCode, 0);
    }
    // Its connection ended: everything it held is gone, the display's too.
    auto shown = daemon.tool({"assertions", "--json"});
    // An empty JSON list: the display assertion, never released, went away with the connection.
    EXPECT_EQ(shown.out, "[]\n");
    // With nothing held any more, a plain sleep succeeds.
    EXPECT_EQ(daemon.tool({"sleep"}).exitCode, 0);
    auto status = daemon.tool({"status"});
    EXPECT_NE(status.out.find("sleeping:     yes"), std::string::npos) << status.out;
}

TEST(RemotePowerManagement, TheRootDomainsClamshellMethodNeedsThePrivilegedChannel) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    RemotePlatform remote(daemon.root());
    IOKit& iokit = remote.iokit();
    EXPECT_TRUE(iokit.hasMatchingService("IOPMrootDomain"));
    io_connect_t connect = 0;
    ASSERT_EQ(iokit.serviceOpen("IOPMrootDomain", 0, &connect), kIOReturnSuccess);
    const std::uint64_t off[] = {0};
    // The clamshell method, selector 12 with argument 0, is refused on this unprivileged channel.
    // The status still reads sleeps when closed, so the refused call changed nothing.
    EXPECT_EQ(iokit.callScalarMethod(connect, 12, off), kIOReturnNotPrivileged);
    EXPECT_EQ(iokit.serviceClose(connect), kIOReturnSuccess);
    auto status = daemon.tool({"status"});
    EXPECT_NE(status.out.find("sleeps when closed"), std::string::npos) << status.out;
}

TEST(RemotePowerManagement, SleepWaitsForTheRegisteredProcessToAllowAndWakeSaysPoweredOn) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    auto link = RemoteLink::create(daemon.root());
    RemoteSystemPower power(link);
    RunLoopExecutor loop;
    std::thread runner([&] { loop.run(); });

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::uint32_t> messages;
    bool answer = false;
    std::unique_ptr<SystemPowerRegistration> registration;
    // The first callback allows only when answer is set and note is nonzero, and calls
    // allowPowerChange after the mutex is released.
    registration = power.registerForSystemPower(loop, [&](std::uint32_t message, std::uint32_t note) {
        bool allow;
        {
            std::lock_guard lock(mutex);
            messages.push_back(message);
            allow = answer && note != 0;
            arrived.notify_all();
        }
        if (allow) registration->allowPowerChange(note);
    });
    ASSERT_TRUE(registration);
    auto waitForCount = [&](std::size_t n) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(30), [&] { return messages.size() >= n; });
    };

    // Unanswered, the machine stays awake (its time-out is 30 simulated seconds).
    ASSERT_EQ(daemon.tool({"sleep"}).exitCode, 0);
    ASSERT_TRUE(waitForCount(1));
    EXPECT_NE(daemon.tool({"status"}).out.find("sleeping:     no"), std::string::npos);
    registration.reset();  // leaving stops the wait
    // With the registration gone, the pending sleep goes ahead without waiting out the time-out.
    EXPECT_NE(daemon.tool({"status"}).out.find("sleeping:     yes"), std::string::npos);
    ASSERT_EQ(daemon.tool({"wake"}).exitCode, 0);

    {
        std::lock_guard lock(mutex);
        messages.clear();
        answer = true;
    }
    // The second registration always allows any nonzero note.
    registration = power.registerForSystemPower(loop, [&](std::uint32_t message, std::uint32_t note) {
        {
            std::lock_guard lock(mutex);
            messages.push_back(message);
            arrived.notify_all();
        }
        if (note != 0) registration->allowPowerChange(note);
    });
    ASSERT_EQ(daemon.tool({"sleep"}).exitCode, 0);
    // Two messages, the can-sleep query and the will-sleep notice, arrive before the machine
    // sleeps.
    ASSERT_TRUE(waitForCount(2));
    // The answer travels on; the machine sleeps once it has arrived.
    bool slept = false;
    // Polls the status up to 300 times, because the allow reaches the daemon asynchronously.
    for (int i = 0; i < 300 && !slept; ++i) {
        slept = daemon.tool({"status"}).out.find("sleeping:     yes") != std::string::npos;
    }
    ASSERT_TRUE(slept);
    ASSERT_EQ(daemon.tool({"wake"}).exitCode, 0);
    ASSERT_TRUE(waitForCount(3));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(messages, (std::vector<std::uint32_t>{kIOMessageCanSystemSleep, kIOMessageSystemWillSleep,
                                                        kIOMessageSystemHasPoweredOn}));
    }
    // The loop stops and its thread is joined before the registration is reset, so no callback is
    // still running when it goes.
    loop.stop();
    runner.join();
    registration.reset();
}

TEST(RemotePowerManagement, OpenStartsOnlyTheScreenSaverWhichLocksTheScreen) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    // The simulated root's usr/bin/open, which finds the daemon through KELVARA_SIM_ROOT; the
    // variable is set only for these three runs.
    const std::string open = (daemon.root() / "usr" / "bin" / "open").string();
    ::setenv("KELVARA_SIM_ROOT", daemon.root().c_str(), 1);
    auto other = kelvara::sim::testing::runProgram({open, "/Applications/Calculator.app"});
    auto shell = kelvara::sim::testing::runProgram({open, "/System/Library/CoreServices/ScreenSaverEngine.app; true"});
    auto saver = kelvara::sim::testing::runProgram({open, "/System/Library/CoreServices/ScreenSaverEngine.app"});
    ::unsetenv("KELVARA_SIM_ROOT");
    // Any other app fails with 1, and the error names ScreenSaverEngine.app.
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_NE(other.err.find("ScreenSaverEngine.app"), std::string::npos) << other.err;
    // The saver path with shell text appended is refused with 1, like any other app.
    EXPECT_EQ(shell.exitCode, 1);
    EXPECT_EQ(saver.exitCode, 0) << saver.err;
    auto status = daemon.tool({"status"});
    // The status reads started 1 times, so only the exact saver path launched it.
    EXPECT_NE(status.out.find("locked, screen saver running (screen saver started 1 times)"), std::string::npos)
        << status.out;
    // Opening the lid unlocks the screen.
    ASSERT_EQ(daemon.tool({"lid", "open"}).exitCode, 0);
    EXPECT_NE(daemon.tool({"status"}).out.find("unlocked"), std::string::npos);
}
