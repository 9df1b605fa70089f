#include "platform/sim/RemotePasteboard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sim/SimdTestDaemon.h"

using namespace kelvara;
using kelvara::platform::sim::RemoteLink;
using kelvara::platform::sim::RemotePasteboard;
using kelvara::sim::testing::SimdTestDaemon;

// What the application copies is the machine's: the tool shows it, and
// clearing leaves nothing to paste. The daemon gives the user a Downloads
// and a Desktop folder to write into.
TEST(RemotePasteboard, CopiedTextIsTheMachinesAndTheHomeHasItsFolders) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    RemotePasteboard pasteboard(RemoteLink::create(daemon.root()));

    EXPECT_EQ(pasteboard.string(), std::nullopt);
    EXPECT_EQ(daemon.tool({"pasteboard"}).out, "the pasteboard is empty\n");
    const std::string text = "- App：Kelvara 1.0 (build 1)\n- 芯片：C++ & #1 100%";
    EXPECT_TRUE(pasteboard.setString(text));
    EXPECT_EQ(pasteboard.string(), text);
    EXPECT_EQ(daemon.tool({"pasteboard"}).out, text + "\n");
    EXPECT_NE(daemon.tool({"pasteboard", "--json"}).out.find("\"text\": \"- App"), std::string::npos);
    pasteboard.clearContents();
    EXPECT_EQ(pasteboard.string(), std::nullopt);
    EXPECT_EQ(daemon.tool({"pasteboard", "extra"}).exitCode, 2);

    for (const char* folder : {"Downloads", "Desktop"}) {
        EXPECT_TRUE(std::filesystem::is_directory(daemon.root() / "Users" / "user" / folder)) << folder;
    }
}
