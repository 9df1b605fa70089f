/*
 * Calls RequestHandler directly, without a socket, against a Machine that MachineDriver advances
 * on a ManualExecutor, so simulated time moves only when the test calls advance(). Rig bundles
 * these parts and adds one busy process at start. Its ask helper stamps each request with an
 * increasing id and expects an ok reply. The test reads two cumulative counters, CPU energy from
 * ioreport.sample and the process's user time from process.list, at 0, 0.4 and 1.2 s. It expects
 * both to grow in proportion to elapsed time, not in steps at each tick.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/ManualExecutor.h"
#include "sim/Machine.h"
#include "sim/MachineDriver.h"
#include "sim/simd/RequestHandler.h"

using namespace kelvara;
using namespace kelvara::sim;
using nlohmann::json;

namespace {

struct Rig {
    Rig() : driver(machine, ex) {
        driver.start();
        pid = *machine.processes().add("/Applications/Busy.app/Contents/MacOS/Busy", "", 2.0, 50, 0);
    }

    json ask(const json& request) {
        json r = request;
        r["id"] = ++id;
        // handle returns an optional reply, and a missing or not-ok reply becomes an empty object
        // after the failure is recorded.
        auto reply = handler.handle(r);
        EXPECT_TRUE(reply && reply->value("ok", false)) << r.dump();
        return reply ? *reply : json::object();
    }
    double cpuEnergy() {
        const json reply = ask({{"op", "ioreport.sample"}, {"group", MachineIOReport::kEnergyGroup}});
        for (const auto& c : reply["channels"]) {
            if (c["name"] == "CPU Energy") return c["value"].get<double>();
        }
        ADD_FAILURE() << "no CPU Energy channel";
        return 0;
    }
    double userTime() {
        const json reply = ask({{"op", "process.list"}});
        for (const auto& p : reply["processes"]) {
            if (p["pid"] == pid) return p["userTime"].get<double>();
        }
        ADD_FAILURE() << "no process " << pid;
        return 0;
    }

    // Members are built in declaration order, so ex and machine exist before driver is constructed
    // from them. context refers to machine and driver, and handler refers to context, so
    // reordering these fields would hand out references to objects not yet built.
    ManualExecutor ex;
    Machine machine{MachineProfile::appleSiliconSequoia()};
    MachineDriver driver;
    RequestHandler::Context context{machine, driver, "/nonexistent", {}};
    RequestHandler handler{context, false, 0, [](json) {}};
    std::int32_t pid = 0;
    unsigned id = 0;
};

}  // namespace

// Readers turn these counters into rates over their own intervals: a counter
// that moved only at the machine's one-second ticks read as nothing, then as
// twice the load, whenever a reading fell near a tick.
TEST(SimdEnergyRequests, CountersReadBetweenTicksHoldWhatWasUsedUpToTheRead) {
    const std::pair<const char*, double (Rig::*)()> counters[] = {{"ioreport.sample", &Rig::cpuEnergy},
                                                                  {"process.list", &Rig::userTime}};
    for (const auto& [name, read] : counters) {
        SCOPED_TRACE(name);
        Rig rig;
        const double start = (rig.*read)();
        rig.ex.advance(seconds(0.4));
        const double early = (rig.*read)();
        rig.ex.advance(seconds(0.8));  // past the tick at one second
        const double late = (rig.*read)();
        ASSERT_GT(late, start);
        // 0.4 s of 1.2 s is one third, and the tolerance is 0.01. A counter that moved only at the
        // one-second tick would read 0 at 0.4 s and fail this check.
        EXPECT_NEAR((early - start) / (late - start), 400.0 / 1200, 0.01);
    }
}
