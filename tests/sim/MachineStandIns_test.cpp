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
using platform::NotificationAuthorizationStatus;

TEST(MachineStandIns, PowerUIWritesLandInTheMachineAndItsStatus) {
    Machine machine(MachineProfile::appleSiliconTahoe());
    platform::sim::InProcessPowerUI powerUI(machine);
    ASSERT_TRUE(powerUI.loadFramework(platform::PowerUI::kFrameworkPath));
    auto cls = powerUI.classNamed(platform::PowerUI::kSmartChargeClientClass);
    ASSERT_TRUE(cls);
    auto client = cls->alloc()->initWithClientName("Kelvara");
    std::optional<platform::PowerUIError> error;
    ASSERT_TRUE(client->setMCLLimit(90, error));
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
    center.requestAuthorization(true, true, nullptr);
    center.add({"discharge-info", {"放电模式", "started", true}});
    center.add({"discharge-info", {"放电模式", "ended", true}});

    EXPECT_EQ(machine.notices().authorizationStatus(), NotificationAuthorizationStatus::Authorized);
    ASSERT_EQ(machine.notices().posted().size(), 2u);
    auto shown = machine.notices().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.at("discharge-info").request.content.body, "ended");
}
