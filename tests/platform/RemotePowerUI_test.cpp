/*
 * Drives the simulated power framework through two separate remote links to one simulator daemon,
 * and checks that the charge limit and optimised charging are the machine's state. One client's
 * writes are read back by the other client, shown by the daemon's `native` and `status` tools, and
 * written to the policy file under the simulation root. The file-local client() helper loads the
 * framework, looks up the class and checks the method signatures before it hands out a
 * smart-charge client. Further tests show the default profile refusing the limit while accepting
 * optimised charging, and a client that outlives its daemon reporting failure.
 */
#include "platform/sim/RemotePowerUI.h"

#include <fstream>
#include <iterator>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sim/PowerdPolicyFile.h"
#include "sim/SimdTestDaemon.h"

using namespace kelvara;
using namespace kelvara::platform;
using kelvara::platform::sim::RemoteLink;
using kelvara::platform::sim::RemotePowerUI;
using kelvara::sim::testing::SimdTestDaemon;
using nlohmann::json;

namespace {

// Returns null at the first missing step instead of failing, so each caller decides with
// ASSERT_TRUE. The steps run in order: the class is looked up only after the framework loads, and
// methods only once the class is found.
std::shared_ptr<PowerUISmartChargeClient> client(PowerUI& powerUI) {
    if (!powerUI.loadFramework(PowerUI::kFrameworkPath)) return nullptr;
    auto cls = powerUI.classNamed(PowerUI::kSmartChargeClientClass);
    if (!cls) return nullptr;
    auto alloc = cls->classMethod("alloc");
    auto init = cls->instanceMethod("initWithClientName:");
    // These are Objective-C type encodings. alloc must return an object ("@"). Argument 2 of
    // initWithClientName: is the first after self and _cmd, and it must also be an object. Any
    // other signature means no instance is made.
    if (!alloc || !init || alloc->returnType != "@" || init->argumentType(2) != std::optional<std::string>("@")) {
        return nullptr;
    }
    return cls->alloc()->initWithClientName("Kelvara");
}

}  // namespace

// The limit is the machine's: what one process writes, another reads, and
// the simulator's tools show.
TEST(RemotePowerUI, ReadsAndWritesTheNativeLimitOn26_4) {
    // Speed 0 with the 26.4 profile gives a machine that offers the native limit. The default
    // profile refuses the limit request, as the next test shows.
    SimdTestDaemon daemon({"--speed", "0", "--profile", "apple-silicon-26.4"});
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    // Two remote objects on separate links stand for two processes. They share no memory, so they
    // can only agree through the daemon.
    RemotePowerUI helperSide(RemoteLink::create(daemon.root()));
    RemotePowerUI appSide(RemoteLink::create(daemon.root()));
    auto helper = client(helperSide);
    auto app = client(appSide);
    ASSERT_TRUE(helper && app);

    // One optional is reused for every call. Any failing call leaves it set, which the has_value
    // checks after each group catch.
    std::optional<PowerUIError> error;
    EXPECT_TRUE(helper->isMCLSupported());
    EXPECT_TRUE(helper->isOBCSupported());
    // As the Mac leaves the factory.
    EXPECT_EQ(helper->getMCLLimitWithError(error), 100);
    EXPECT_EQ(helper->isMCLCurrentlyEnabled(error), 0u);
    EXPECT_EQ(helper->isSmartChargingCurrentlyEnabled(error), 1u);

    // The three writes are checked for error only once, after all of them. A failure in any one
    // shows up there.
    EXPECT_TRUE(helper->setMCLLimit(85, error));
    EXPECT_TRUE(helper->enableMCL(error));
    EXPECT_TRUE(helper->disableSmartCharging(error));
    EXPECT_FALSE(error.has_value());
    // Reading 85, on and off through the other link shows the values live in the daemon, not in
    // the helper's client object.
    EXPECT_EQ(app->getMCLLimitWithError(error), 85);
    EXPECT_EQ(app->isMCLCurrentlyEnabled(error), 1u);
    EXPECT_EQ(app->isSmartChargingCurrentlyEnabled(error), 0u);
    EXPECT_FALSE(error.has_value());
    // After disableSmartCharging, the client's status dictionary holds only Enabled, as 0.
    EXPECT_EQ(app->status(), (PropertyDict{{"Enabled", PropertyValue::integer(0)}}));

    // This is the JSON view of the same state: limit 85, limitState 1 and optimisedChargingState 0
    // after the three calls above.
    auto native = daemon.tool({"native", "--json"});
    ASSERT_EQ(native.exitCode, 0) << native.err;
    json state = json::parse(native.out);
    EXPECT_EQ(state["offered"], true);
    EXPECT_EQ(state["limit"], 85);
    EXPECT_EQ(state["limitState"], 1);
    EXPECT_EQ(state["optimisedChargingState"], 0);
    // The system's policy file follows each change.
    std::ifstream policyFile(daemon.root() / "Library/Preferences/com.apple.powerd.charging.plist", std::ios::binary);
    // The file is read as raw bytes and compared with PowerdPolicyFile's encoding of the state the
    // tool reported. The file must therefore match byte for byte.
    const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(policyFile), {}};
    EXPECT_EQ(written, kelvara::sim::PowerdPolicyFile::encode(*kelvara::sim::SmartChargeState::fromJson(state)));
    EXPECT_EQ(daemon.tool({"native"}).out, "native limit: 85 % (on)\noptimised:    off\n");

    auto status = daemon.tool({"status"});
    // The plain status report embeds the same line as the native tool, and its JSON form nests the
    // limit under nativeLimit.
    EXPECT_NE(status.out.find("native limit: 85 % (on)\n"), std::string::npos) << status.out;
    auto statusJson = daemon.tool({"status", "--json"});
    ASSERT_EQ(statusJson.exitCode, 0) << statusJson.err;
    EXPECT_EQ(json::parse(statusJson.out)["nativeLimit"]["limit"], 85);
}

// macOS 15 offers the client for optimised charging only: no native limit.
TEST(RemotePowerUI, OnTheMacOS15ProfileOnlyOptimisedChargingWorks) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    RemotePowerUI powerUI(RemoteLink::create(daemon.root()));
    ASSERT_TRUE(powerUI.loadFramework(PowerUI::kFrameworkPath));
    // The class is still present on this profile. What differs is what the daemon accepts.
    EXPECT_NE(powerUI.classNamed(PowerUI::kSmartChargeClientClass), nullptr);

    auto link = RemoteLink::create(daemon.root());
    // These requests go straight over a raw link, bypassing the client object, to get the daemon's
    // own answer: accepted false for a limit, true for optimised charging.
    auto limit = link->request("powerui.setLimit", {{"limit", 85}});
    ASSERT_TRUE(limit);
    EXPECT_EQ((*limit)["accepted"], false);
    auto smart = link->request("powerui.smartCharging", {{"enabled", false}});
    ASSERT_TRUE(smart);
    EXPECT_EQ((*smart)["accepted"], true);

    // On this profile the native tool still exits 0 and reports "not supported" rather than
    // failing.
    auto native = daemon.tool({"native"});
    EXPECT_EQ(native.exitCode, 0);
    EXPECT_NE(native.out.find("not supported"), std::string::npos) << native.out;
    auto status = daemon.tool({"status", "--json"});
    const auto nativeJson = json::parse(status.out)["nativeLimit"];
    EXPECT_EQ(nativeJson["limitSupported"], false) << status.out;
    EXPECT_EQ(nativeJson["optimisedChargingState"], 0) << status.out;
}

// A client whose link went away reports it through the error out-parameter.
TEST(RemotePowerUI, ALostLinkComesBackAsAnError) {
    // Declared outside the block so that it outlives both the daemon and the RemotePowerUI that
    // made it.
    std::shared_ptr<PowerUISmartChargeClient> orphan;
    {
        SimdTestDaemon daemon({"--speed", "0", "--profile", "apple-silicon-26.4"});
        ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
        RemotePowerUI powerUI(RemoteLink::create(daemon.root()));
        orphan = client(powerUI);
        ASSERT_TRUE(orphan);
    }
    // Leaving the block stopped the daemon, so every call below goes to a link with nothing behind
    // it.
    std::optional<PowerUIError> error;
    // The setter returns false and fills error with a non-empty description. isMCLSupported takes
    // no error parameter and simply reads as false.
    EXPECT_FALSE(orphan->setMCLLimit(90, error));
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->localizedDescription.empty());
    EXPECT_FALSE(orphan->isMCLSupported());
}
