/*
 * Checks the remote workspace against the simulator daemon. The daemon records every address
 * passed to openURL, in call order, with whether it was taken. The running-application list
 * reflects the applications launched and quit through the daemon's `app` tool. The profile and OS
 * version the daemon starts with decide which addresses are taken, as the second test shows with
 * an Intel 12.7 machine. A version string the daemon cannot accept keeps it from becoming ready.
 */
#include "platform/sim/RemoteWorkspace.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sim/SimdTestDaemon.h"

using namespace kelvara;
using kelvara::platform::sim::RemoteLink;
using kelvara::platform::sim::RemoteWorkspace;
using kelvara::sim::testing::SimdTestDaemon;
using nlohmann::json;

// The machine records every address an application hands it and says
// whether something took it; the tool lists both, and the applications the
// tool starts are what the workspace lists.
TEST(RemoteWorkspace, OpenedAddressesAndRunningApplicationsAreTheMachines) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    RemoteWorkspace workspace(RemoteLink::create(daemon.root()));

    struct Case {
        const char* url;
        bool accepted;
    };
    // Refused addresses are recorded too. The listing's length therefore equals the number of
    // cases, and its order is call order.
    const Case cases[] = {
        {"x-apple.systempreferences:com.apple.LoginItems-Settings.extension", true},
        {"https://example.org/issues/new?title=a%20b", true},
        {"shortcuts://", true},  // the default machine runs macOS 15
        {"file:///etc/passwd", false},
        {"mystery://x", false},
        {"not an address", false},
    };
    // openURL returns the daemon's accepted flag, so for each case the return value and the
    // listing must agree.
    for (const auto& c : cases) EXPECT_EQ(workspace.openURL(c.url), c.accepted) << c.url;
    auto listed = daemon.tool({"opened", "--json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    json opened = json::parse(listed.out);
    ASSERT_EQ(opened.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(opened[i]["url"], cases[i].url);
        EXPECT_EQ(opened[i]["accepted"], cases[i].accepted);
    }

    // Nothing runs until the tool launches it.
    EXPECT_TRUE(workspace.runningApplications().empty());
    // Launch prints the new pid followed by a newline, and the workspace entry's pid must match
    // it. The localized name comes back as Stavio even though only the identifier and path were
    // given.
    auto launched = daemon.tool({"app", "launch", "com.example.Stavio", "--path", "/Applications/Stavio.app"});
    ASSERT_EQ(launched.exitCode, 0) << launched.err;
    auto apps = workspace.runningApplications();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].bundleIdentifier, "com.example.Stavio");
    EXPECT_EQ(apps[0].bundlePath, "/Applications/Stavio.app");
    EXPECT_EQ(apps[0].localizedName, "Stavio");
    EXPECT_EQ(std::to_string(apps[0].pid) + "\n", launched.out);
    // The status report shows the running application by name and identifier, followed by its pid.
    EXPECT_NE(daemon.tool({"status"}).out.find("application:  Stavio (com.example.Stavio, pid"), std::string::npos);

    // Quitting empties the list. A second quit exits 1 because nothing runs under that identifier,
    // and launch with no arguments exits 2.
    EXPECT_EQ(daemon.tool({"app", "quit", "com.example.Stavio"}).exitCode, 0);
    EXPECT_TRUE(workspace.runningApplications().empty());
    EXPECT_EQ(daemon.tool({"app", "quit", "com.example.Stavio"}).exitCode, 1);
    EXPECT_EQ(daemon.tool({"app", "launch"}).exitCode, 2);
}

// An older system has no Shortcuts app to take its addresses.
TEST(RemoteWorkspace, AnOlderSystemHasNoShortcutsApp) {
    SimdTestDaemon daemon({"--profile", "intel", "--os-version", "12.7"});
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    RemoteWorkspace workspace(RemoteLink::create(daemon.root()));
    EXPECT_FALSE(workspace.openURL("shortcuts://"));
    EXPECT_TRUE(workspace.openURL("https://example.org"));
    auto status = json::parse(daemon.tool({"status", "--json"}).out);
    EXPECT_EQ(status["osVersion"], "12.7");
    EXPECT_EQ(status["profile"], "intel");

    // Neither version string is accepted, so each daemon stays not ready instead of starting.
    for (const char* bad : {"9.1", "12.x"}) {
        SimdTestDaemon refused({"--os-version", bad});
        EXPECT_FALSE(refused.ready()) << bad;
    }
}
