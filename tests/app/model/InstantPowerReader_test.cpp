/*
 * Tests InstantPowerReader against a simulated Mac whose SMC user client is wrapped. The wrapper
 * can pin, replace or hide single keys, and it counts connection opens, closes and per-key info
 * requests. Readings are checked for the adapter and battery figures and for reuse of one
 * connection and its cached key info across calls. They are also checked for closing and reopening
 * after an invalid reading, and for where the battery figure comes from on each profile.
 */
#include "app/model/InstantPowerReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "base/ManualExecutor.h"
#include "platform/sim/InProcessPlatform.h"
#include "sim/Machine.h"
#include "sim/SmcKey.h"

using namespace kelvara;
using app::InstantPowerReader;

namespace {

// The simulated Mac's user client with single keys pinned or hidden (the
// physics would overwrite them on the next step), counting opens and closes.
class PinnedKeysIOKit final : public platform::IOKit {
public:
    explicit PinnedKeysIOKit(platform::IOKit& inner) : inner_(inner) {}

    // Maps key text to a forced value: either the bytes to report, or nullopt to answer
    // key-not-found. Keys not listed here go to the simulated machine.
    std::map<std::string, std::optional<sim::SmcKey>> pinned;
    int opens = 0;
    int closes = 0;
    // Counts read-key-info commands per key, which shows whether type and size are cached per
    // connection.
    std::map<std::string, int> infoRequests;

    void pinFloat(const std::string& key, float v) {
        pinned[key] = sim::SmcKey{"flt ", 0x80, sim::encodeFltLittleEndian(v)};
    }

    platform::kern_return_t serviceOpen(const std::string& c, std::uint32_t t, platform::io_connect_t* out) override {
        ++opens;
        return inner_.serviceOpen(c, t, out);
    }
    platform::kern_return_t serviceClose(platform::io_connect_t c) override {
        ++closes;
        return inner_.serviceClose(c);
    }
    platform::kern_return_t callStructMethod(platform::io_connect_t c, std::uint32_t s, const void* in, std::size_t n,
                                             void* out, std::size_t* m) override {
        // Copies the raw request into the driver struct so its command and key can be read.
        shared::SMCDriverStruct request;
        std::memcpy(&request, in, sizeof(request));
        if (request.command == shared::kSMCCommandReadKeyInfo) ++infoRequests[sim::fourCharText(request.key)];
        auto it = pinned.find(sim::fourCharText(request.key));
        if (it == pinned.end()) return inner_.callStructMethod(c, s, in, n, out, m);
        shared::SMCDriverStruct reply;
        // The reply is zeroed, so any field a pinned key leaves unset reads as zero.
        std::memset(&reply, 0, sizeof(reply));
        reply.key = request.key;
        if (!it->second) {
            // A hidden key is reported in the reply's result field, while the call itself still
            // returns success.
            reply.result = shared::kSMCResultKeyNotFound;
        } else {
            reply.keyInfo.dataSize = static_cast<std::uint32_t>(it->second->bytes.size());
            reply.keyInfo.dataType = sim::fourCharCode(it->second->type);
            // Info requests get only size and type; data bytes are copied only for a read-bytes
            // command.
            if (request.command == shared::kSMCCommandReadBytes) {
                std::memcpy(reply.bytes, it->second->bytes.data(), it->second->bytes.size());
            }
        }
        std::memcpy(out, &reply, sizeof(reply));
        return platform::kIOReturnSuccess;
    }
    std::vector<platform::PropertyDict> matchingEntryProperties(const std::string& c) override {
        return inner_.matchingEntryProperties(c);
    }

private:
    platform::IOKit& inner_;
};

// Members are constructed in declaration order: the platform on the machine and executor, the
// wrapper on the platform's IOKit, and the reader on the wrapper. Every read therefore passes
// through the counters.
struct Rig {
    explicit Rig(sim::MachineProfile profile) : machine(std::move(profile)) {}
    ManualExecutor main;
    sim::Machine machine;
    platform::sim::InProcessPlatform platform{machine, false, main};
    PinnedKeysIOKit iokit{platform.iokit()};
    InstantPowerReader reader{iokit, platform.systemInfo()};
};

}  // namespace

// Volts come out as 20 and amps as adapter watts divided by 20. A second read on the same reader
// opens nothing new and closes nothing.
TEST(InstantPowerReaderTest, ReadsTheAppleSiliconMachinesFiguresOnOneConnection) {
    Rig rig(sim::MachineProfile::appleSiliconSequoia());
    rig.machine.setSystemLoad(30);
    auto t = rig.reader.readTelemetry();
    ASSERT_TRUE(t);
    const auto b = rig.machine.batteryState();
    EXPECT_NEAR(t->dcInWatts, b.adapterInputWatts, 0.01);
    EXPECT_NEAR(t->batteryWatts, b.batteryWatts, 0.1);
    EXPECT_NEAR(t->dcInVolts, 20.0, 1e-6);
    EXPECT_NEAR(t->dcInAmps, b.adapterInputWatts / 20.0, 1e-3);
    ASSERT_TRUE(rig.reader.readTelemetry());
    EXPECT_EQ(rig.iokit.opens, 1);
    EXPECT_EQ(rig.iokit.closes, 0);
}

TEST(InstantPowerReaderTest, AKeysTypeAndSizeAreAskedOncePerConnection) {
    Rig rig(sim::MachineProfile::appleSiliconSequoia());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rig.reader.readTelemetry());
    // Three reads ask for each key's info only once, so type and size stay cached for the life of
    // the connection.
    for (const char* key : {"PDTR", "B0AC", "B0AV", "VD0R", "ID0R"}) EXPECT_EQ(rig.iokit.infoRequests[key], 1) << key;

    // An invalid reading drops the connection and what it told.
    rig.iokit.pinned["PDTR"] = std::nullopt;
    // A hidden PDTR makes the read fail. The next read reopens the connection and asks for PDTR
    // and B0AC info again, bringing each count to 2.
    EXPECT_FALSE(rig.reader.readTelemetry());
    rig.iokit.pinned.clear();
    ASSERT_TRUE(rig.reader.readTelemetry());
    EXPECT_EQ(rig.iokit.infoRequests["PDTR"], 2);
    EXPECT_EQ(rig.iokit.infoRequests["B0AC"], 2);
}

// -1500 times 12000, divided by 1,000,000, gives the expected -18 W. That product is used even
// though PBAT is pinned to 99.
TEST(InstantPowerReaderTest, BatteryCurrentTimesVoltageWinsOverPBAT) {
    Rig rig(sim::MachineProfile::appleSiliconSequoia());
    rig.iokit.pinned["B0AC"] = sim::SmcKey{"si16", 0x80, sim::encodeSi16LittleEndian(-1500)};
    rig.iokit.pinned["B0AV"] = sim::SmcKey{"ui16", 0x80, sim::encodeUi16LittleEndian(12000)};
    rig.iokit.pinFloat("PBAT", 99);
    auto t = rig.reader.readTelemetry();
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->batteryWatts, -18.0);

    // Out of its ranges the product is not used and PBAT stands in.
    rig.iokit.pinned["B0AV"] = sim::SmcKey{"ui16", 0x80, sim::encodeUi16LittleEndian(4000)};
    // 4000 is outside the accepted range where 12000 was inside, so the 99 from PBAT is returned.
    t = rig.reader.readTelemetry();
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->batteryWatts, 99.0);
}

// Each case runs on a fresh rig. A PDTR that has the wrong type (even with four float-sized
// bytes), is above 500 W, is negative, is NaN or is absent yields no reading and exactly one
// close.
TEST(InstantPowerReaderTest, InvalidReadingsGiveNothingAndCloseTheConnection) {
    struct Case {
        const char* name;
        const char* key;
        std::optional<sim::SmcKey> value;
    };
    const Case cases[] = {
        {"PDTR typed ui16", "PDTR", sim::SmcKey{"ui16", 0x80, {0x10, 0x00}}},
        {"PDTR four bytes typed ui32", "PDTR", sim::SmcKey{"ui32", 0x80, sim::encodeFltLittleEndian(30)}},
        {"PDTR above 500 W", "PDTR", sim::SmcKey{"flt ", 0x80, sim::encodeFltLittleEndian(500.5f)}},
        {"PDTR negative", "PDTR", sim::SmcKey{"flt ", 0x80, sim::encodeFltLittleEndian(-0.5f)}},
        {"PDTR not a number", "PDTR", sim::SmcKey{"flt ", 0x80, sim::encodeFltLittleEndian(std::nanf(""))}},
        {"PDTR absent", "PDTR", std::nullopt},
    };
    for (const auto& c : cases) {
        Rig rig(sim::MachineProfile::appleSiliconSequoia());
        rig.iokit.pinned[c.key] = c.value;
        EXPECT_FALSE(rig.reader.readTelemetry()) << c.name;
        EXPECT_EQ(rig.iokit.closes, 1) << c.name;
        // Clearing the pins lets the simulated key through again; an open count of 2 shows the
        // failed connection was not reused.
        rig.iokit.pinned.clear();
        EXPECT_TRUE(rig.reader.readTelemetry()) << c.name;  // on a fresh connection
        EXPECT_EQ(rig.iokit.opens, 2) << c.name;
    }
}

// With both B0AC and PBAT missing there is no battery figure, and then no reading at all. A PBAT
// of -500.5 likewise gives no reading.
TEST(InstantPowerReaderTest, AbsentBatteryPowerMakesTheReadingAbsent) {
    Rig rig(sim::MachineProfile::appleSiliconSequoia());
    rig.iokit.pinned["B0AC"] = std::nullopt;
    rig.iokit.pinned["PBAT"] = std::nullopt;
    EXPECT_FALSE(rig.reader.readTelemetry());
    rig.iokit.pinFloat("PBAT", -500.5f);
    EXPECT_FALSE(rig.reader.readTelemetry());
}

// Without a PDTR key each call fails and closes its connection, so three calls make three opens
// and three closes.
TEST(InstantPowerReaderTest, IntelHasNoPDTRSoEveryCallOpensAndClosesTheUserClient) {
    Rig rig(sim::MachineProfile::intel());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(rig.reader.readTelemetry());
    EXPECT_EQ(rig.iokit.opens, 3);
    EXPECT_EQ(rig.iokit.closes, 3);
}

// On the Intel profile the pinned current and voltage are ignored, though their product would give
// -18 W, and PBAT's 0 is used. A VD0R of 0 passes through as 0 V.
TEST(InstantPowerReaderTest, WithoutArm64TheBatteryPowerComesFromPBATOnly) {
    Rig rig(sim::MachineProfile::intel());
    rig.iokit.pinFloat("PDTR", 45);
    rig.iokit.pinned["B0AC"] = sim::SmcKey{"si16", 0x80, sim::encodeSi16LittleEndian(-1500)};
    rig.iokit.pinned["B0AV"] = sim::SmcKey{"ui16", 0x80, sim::encodeUi16LittleEndian(12000)};
    rig.iokit.pinFloat("PBAT", 0.0f);  // present and zero: valid
    rig.iokit.pinFloat("VD0R", 0.0f);
    rig.iokit.pinFloat("ID0R", 25.0f);
    auto t = rig.reader.readTelemetry();
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->dcInWatts, 45.0);
    EXPECT_DOUBLE_EQ(t->batteryWatts, 0.0);
    EXPECT_DOUBLE_EQ(t->dcInVolts, 0.0);
    EXPECT_DOUBLE_EQ(t->dcInAmps, 0.0);  // 20 A and above is not a current
}
