#include <gtest/gtest.h>

#include <unistd.h>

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
        auto link = RemoteLink::create(daemon.root());
        RemotePowerAssertions power(link);
        IOPMAssertionID id = 0;
        EXPECT_EQ(power.createWithName("NoSuchType", kIOPMAssertionLevelOn, "x", &id), kIOReturnBadArgument);
        ASSERT_EQ(power.createWithName(kIOPMAssertionTypePreventSystemSleep, kIOPMAssertionLevelOn, "Kelvara: hold", &id),
                  kIOReturnSuccess);
        ASSERT_EQ(power.createWithName(kIOPMAssertionTypePreventUserIdleDisplaySleep, kIOPMAssertionLevelOn,
                                       "Kelvara: display", &display),
                  kIOReturnSuccess);

        auto byProcess = power.assertionsByProcess();
        ASSERT_TRUE(byProcess);
        ASSERT_EQ(byProcess->count(::getpid()), 1u);
        auto list = byProcess->at(::getpid()).asArray();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 2u);
        EXPECT_EQ(*(*list)[0].asDict()->at("AssertType").asString(), "PreventSystemSleep");
        EXPECT_EQ(*(*list)[0].asDict()->at("AssertName").asString(), "Kelvara: hold");

        auto refused = daemon.tool({"sleep"});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("Kelvara: hold"), std::string::npos) << refused.err;
        auto shown = daemon.tool({"assertions"});
        EXPECT_NE(shown.out.find("Kelvara: display"), std::string::npos) << shown.out;

        // The system reclaims one; its owner can no longer release it.
        ASSERT_EQ(daemon.tool({"assertions", "drop", std::to_string(id)}).exitCode, 0);
        EXPECT_EQ(power.release(id), kIOReturnNotFound);
        EXPECT_EQ(daemon.tool({"assertions", "drop", std::to_string(id)}).exitCode, 1);
        EXPECT_EQ(power.createWithName(kIOPMAssertionTypePreventUserIdleSystemSleep, kIOPMAssertionLevelOn,
                                       "Kelvara: awake", &id),
                  kIOReturnSuccess);
        EXPECT_EQ(daemon.tool({"sleep"}).exitCode, 1);
    }
    // Its connection ended: everything it held is gone, the display's too.
    auto shown = daemon.tool({"assertions", "--json"});
    EXPECT_EQ(shown.out, "[]\n");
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
    EXPECT_EQ(iokit.callScalarMethod(connect, 12, off), kIOReturnNotPrivileged);
    EXPECT_EQ(iokit.serviceClose(connect), kIOReturnSuccess);
    auto status = daemon.tool({"status"});
    EXPECT_NE(status.out.find("sleeps when closed"), std::string::npos) << status.out;
}
