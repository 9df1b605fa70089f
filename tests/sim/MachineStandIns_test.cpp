// The in-process stand-ins over a machine keep their values in it, where
// the daemon and its tools read them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/sim/InProcessPowerUI.h"
#include "platform/sim/InProcessUserNotifications.h"
#include "sim/Machine.h"

using namespace kelvara;
using kelvara::sim::Machine;
using kelvara::sim::MachineProfile;
using kelvara::sim::MachineWorkspace;
using platform::NotificationAuthorizationStatus;

// Writes through the in-process PowerUI client must show up in machine.status() and survive the
// status JSON. Values changed on the machine side must be what the client reads back.
TEST(MachineStandIns, PowerUIWritesLandInTheMachineAndItsStatus) {
    Machine machine(MachineProfile::appleSiliconTahoe());
    platform::sim::InProcessPowerUI powerUI(machine);
    ASSERT_TRUE(powerUI.loadFramework(platform::PowerUI::kFrameworkPath));
    auto cls = powerUI.classNamed(platform::PowerUI::kSmartChargeClientClass);
    ASSERT_TRUE(cls);
    // classNamed only succeeds after loadFramework, so the ASSERTs stop the test before a null
    // class is used.
    auto client = cls->alloc()->initWithClientName("Kelvara");
    std::optional<platform::PowerUIError> error;
    ASSERT_TRUE(client->setMCLLimit(90, error));
    // With the limit set to 90 and then enabled, status reports limit 90 and mclState 1.
    ASSERT_TRUE(client->enableMCL(error));

    auto status = machine.status();
    ASSERT_TRUE(status.smartCharge);
    EXPECT_EQ(status.smartCharge->limit, 90);
    EXPECT_EQ(status.smartCharge->mclState, 1u);
    // Survives the JSON the daemon sends.
    auto back = kelvara::sim::MachineStatus::fromJson(status.toJson());
    ASSERT_TRUE(back && back->smartCharge);
    EXPECT_EQ(*back->smartCharge, *status.smartCharge);

    // And a value the machine changes is what the client reads next.
    machine.smartCharge().update([](kelvara::sim::SmartChargeState& s) {
        s.limit = 80;
        return true;
    });
    EXPECT_EQ(client->getMCLLimitWithError(error), 80);

    // Only the Tahoe profile reports mclSupported; the other two presets report optimised charging
    // alone.
    for (const auto& profile : {MachineProfile::appleSiliconSequoia(), MachineProfile::intel()}) {
        // Optimised charging on every preset; the native limit on 26.4 only.
        Machine other(profile);
        ASSERT_TRUE(other.status().smartCharge) << profile.name;
        EXPECT_FALSE(other.status().smartCharge->mclSupported) << profile.name;
        EXPECT_TRUE(other.status().smartCharge->obcSupported) << profile.name;
    }
}

TEST(MachineStandIns, NoticesPostedInProcessAreTheMachines) {
    Machine machine;
    platform::sim::InProcessUserNotifications center(machine);
    // The request is expected to leave the status Authorized.
    center.requestAuthorization(true, true, nullptr);
    center.add({"discharge-info", {"放电模式", "started", true}});
    // Both notices share one identifier: posted() keeps both, while shown() is keyed by identifier
    // and holds only the later one, whose body is "ended".
    center.add({"discharge-info", {"放电模式", "ended", true}});

    EXPECT_EQ(machine.notices().authorizationStatus(), NotificationAuthorizationStatus::Authorized);
    ASSERT_EQ(machine.notices().posted().size(), 2u);
    auto shown = machine.notices().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.at("discharge-info").request.content.body, "ended");
}

TEST(MachineStandIns, TheRecordOfOpenedAddressesKeepsOnlyTheLatest) {
    MachineWorkspace workspace(15);
    // Opening 1000 addresses overflows the count bound. For a bound of N, the kept run goes from
    // address 1000 − N to 999, oldest first.
    for (int i = 0; i < 1000; ++i) workspace.open("https://example.com/" + std::to_string(i));
    auto opened = workspace.opened();
    ASSERT_EQ(opened.size(), MachineWorkspace::kMaxOpenedKept);
    EXPECT_EQ(opened.back().url, "https://example.com/999");
    EXPECT_EQ(opened.front().url, "https://example.com/" + std::to_string(1000 - MachineWorkspace::kMaxOpenedKept));

    // Long addresses: the text kept stays within its bound, the newest always there.
    const std::string longer = "https://example.com/" + std::string(300 * 1024, 'x');
    // Each address is about 300 KiB, so the byte bound pushes older entries out. The newest is
    // still kept.
    for (int i = 0; i < 10; ++i) workspace.open(longer);
    std::size_t bytes = 0;
    for (const auto& o : workspace.opened()) bytes += o.url.size();
    EXPECT_LE(bytes, MachineWorkspace::kMaxOpenedBytes);
    EXPECT_EQ(workspace.opened().back().url, longer);
    // An address twice the byte bound is still kept as the only entry, because the newest is never
    // dropped even when it alone exceeds the bound.
    const std::string huge(2 * MachineWorkspace::kMaxOpenedBytes, 'y');
    workspace.open(huge);
    ASSERT_EQ(workspace.opened().size(), 1u);
    EXPECT_EQ(workspace.opened()[0].url, huge);
}
