// kelvara-sim speed warns where the application can no longer hold the
// limit, and sets the speed all the same.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sim/SimdTestDaemon.h"

namespace kelvara::sim::testing {
namespace {

TEST(SimdSpeedWarning, WarnsOnlyAboveTheSpeedThatHoldsTheLimit) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    const struct {
        const char* speed;
        bool warned;
    } cases[] = {{"0", false}, {"60", false}, {"100", false}, {"101", true}, {"300", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        auto r = daemon.tool({"speed", c.speed});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("kelvara-sim: warning: above 100 simulated seconds per second"), c.warned ? 0u : std::string::npos)
            << r.err;
        auto status = nlohmann::json::parse(daemon.tool({"status", "--json"}).out, nullptr, false);
        EXPECT_EQ(status.value("speed", -1.0), std::stod(c.speed));
    }
}

}  // namespace
}  // namespace kelvara::sim::testing
