/*
 * Exercises the simulated SMC user client through the raw 80-byte blocks built in SmcTestBlock.h:
 * key info (command 9), reads (5), writes (6), failure result bytes, the privilege check, the
 * selector and size checks, per-profile key sets and concurrent access. Each test builds its own
 * Machine, so no state carries between tests. Reads go through readKey, which asks for a key's
 * info first and then reads the size it reported.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/IOKit.h"
#include "sim/Machine.h"
#include "sim/SmcTestBlock.h"

using namespace kelvara;
using namespace kelvara::sim;
using namespace kelvara::sim::testing;

TEST(SmcDriver, KeyInfoReportsSizeTypeAndAttributesAtTheirOffsets) {
    Machine m;
    // Key info for CH0B: a one-byte "ui8 " value with non-zero attributes.
    Reply r = call(m, request("CH0B", 9));
    ASSERT_EQ(r.kr, platform::kIOReturnSuccess);
    EXPECT_EQ(r.result(), 0);
    EXPECT_EQ(r.dataSize(), 1u);
    EXPECT_EQ(r.dataType(), packed("ui8 "));
    EXPECT_NE(r.attributes(), 0);

    Reply b0ac = call(m, request("B0AC", 9));
    EXPECT_EQ(b0ac.dataSize(), 2u);
    EXPECT_EQ(b0ac.dataType(), packed("si16"));
}

TEST(SmcDriver, ReadReturnsTheTelemetryInEachKeysEncoding) {
    Machine m;
    auto st = m.batteryState();

    // High byte first: bytes 0x0F, 0xA0 give 4000 mAh, which must be within 1 of levelMah.
    auto level = readKey(m, "B0RM");  // big-endian
    ASSERT_EQ(level.size(), 2u);
    EXPECT_NEAR((level[0] << 8 | level[1]), st.levelMah, 1);

    // Low byte first, cast to int16 so a discharge shows negative: -500 mA arrives as 0x0C, 0xFE.
    auto amps = readKey(m, "B0AC");  // little-endian signed
    ASSERT_EQ(amps.size(), 2u);
    EXPECT_NEAR(std::int16_t(amps[0] | amps[1] << 8), st.amperageMa, 1);

    auto temp = readKey(m, "TB0T");  // fpe2
    // Read as a signed big-endian value in quarter degrees: 0x00, 0x78 is 120, so 30.0 °C; only a
    // plausible range is checked.
    double celsius = std::int16_t(temp.at(0) << 8 | temp.at(1)) * 0.25;
    EXPECT_GT(celsius, 0);
    EXPECT_LT(celsius, 100);

    auto volts = readKey(m, "BV01");  // sp78
    // Read as big-endian 256ths: 0x0C, 0x80 is 3200, so 12.5 V.
    EXPECT_NEAR((volts.at(0) << 8 | volts.at(1)) / 256.0, st.voltage, 0.01);

    EXPECT_NEAR(fltLE(readKey(m, "PDTR")), st.adapterInputWatts, 0.01);
}

TEST(SmcDriver, WriteChangesTheKeyAndItsEffect) {
    Machine m;
    // Command 6 writes one byte, 2, to CH0B; the check on status() shows the write changes the
    // machine's state, not only the stored bytes.
    Reply w = call(m, request("CH0B", 6, 1, {2}));
    ASSERT_EQ(w.kr, platform::kIOReturnSuccess);
    EXPECT_EQ(w.result(), 0);
    EXPECT_EQ(readKey(m, "CH0B"), std::vector<std::uint8_t>{2});
    EXPECT_TRUE(m.status().chargeInhibited);
}

TEST(SmcDriver, FailuresAreReportedInTheResultByte) {
    Machine m;
    struct Case {
        const char* what;
        Block in;
        bool notFound;
    };
    // Every failure still returns kIOReturnSuccess; absent keys must give result 0x84, the others
    // any non-zero result other than 0x84. "CH0" fails because packed returns 0 for anything not
    // four characters long.
    const Case cases[] = {
        {"absent key", request("ZZZZ", 9), true},
        {"absent key read", request("ZZZZ", 5, 1), true},
        {"three-byte key packs to 0", request("CH0", 9), true},
        {"read-only key", request("B0RM", 6, 2, {0, 1}), false},
        {"wrong size", request("CH0B", 6, 2, {0, 2}), false},
        {"unknown command", request("CH0B", 7), false},
    };
    for (const auto& c : cases) {
        Reply r = call(m, c.in);
        EXPECT_EQ(r.kr, platform::kIOReturnSuccess) << c.what;
        if (c.notFound) {
            EXPECT_EQ(r.result(), 0x84) << c.what;
        } else {
            EXPECT_NE(r.result(), 0) << c.what;
            EXPECT_NE(r.result(), 0x84) << c.what;
        }
    }
    // None of the failed writes changed CH0B from its starting 0.
    EXPECT_EQ(readKey(m, "CH0B"), std::vector<std::uint8_t>{0});
}

TEST(SmcDriver, UnprivilegedCallersReadButCannotWrite) {
    Machine m;
    // An unprivileged write is refused at the kern_return level, while a read with the same flag
    // succeeds.
    Reply w = call(m, request("CH0B", 6, 1, {2}), false);
    EXPECT_EQ(w.kr, platform::kIOReturnNotPrivileged);
    EXPECT_EQ(call(m, request("CH0B", 5, 1), false).kr, platform::kIOReturnSuccess);
    EXPECT_EQ(readKey(m, "CH0B"), std::vector<std::uint8_t>{0});
    EXPECT_FALSE(m.status().chargeInhibited);
}

TEST(SmcDriver, RefusesOtherSelectorsAndBlockSizes) {
    Machine m;
    Block in = request("CH0B", 9);
    Block out{};
    std::size_t size = 80;
    // Selector 3, a 79-byte input and a 64-byte output capacity are each refused; call uses
    // selector 2 with 80 bytes in and 80 out.
    EXPECT_EQ(m.smcCall(true, 3, in.data(), 80, out.data(), &size), platform::kIOReturnBadArgument);
    EXPECT_EQ(m.smcCall(true, 2, in.data(), 79, out.data(), &size), platform::kIOReturnBadArgument);
    size = 64;
    EXPECT_EQ(m.smcCall(true, 2, in.data(), 80, out.data(), &size), platform::kIOReturnBadArgument);
}

TEST(SmcDriver, LongPayloadsAreCutTo32BytesAndTestKeysCanBeRemoved) {
    Machine m;
    // A 40-byte key: info reports all 40, but the reply's payload area runs from offset 48 to 80,
    // so only 32 bytes come back.
    m.setSmcKey("LONG", SmcKey{"ch8*", 0x80, std::vector<std::uint8_t>(40, 0xab), false});
    Reply info = call(m, request("LONG", 9));
    EXPECT_EQ(info.dataSize(), 40u);
    Reply data = call(m, request("LONG", 5, 40));
    EXPECT_EQ(data.payload(32), std::vector<std::uint8_t>(32, 0xab));

    // Removing CH0B leaves only that key absent; CH0C still answers.
    m.removeSmcKey("CH0B");
    EXPECT_EQ(call(m, request("CH0B", 9)).result(), 0x84);
    EXPECT_EQ(call(m, request("CH0C", 9)).result(), 0);
}

TEST(SmcDriver, ProfilesCarryTheirOwnControlKeys) {
    Machine sequoia(MachineProfile::appleSiliconSequoia());
    Machine tahoe(MachineProfile::appleSiliconTahoe());
    Machine intel(MachineProfile::intel());
    // A key counts as present when its info request gives result 0.
    auto has = [](Machine& m, const char* k) { return call(m, request(k, 9)).result() == 0; };

    EXPECT_TRUE(has(sequoia, "CH0B") && has(sequoia, "CH0C") && has(sequoia, "B0AV"));
    // Any one of these keys satisfies the check, so a profile may carry whichever of them it uses.
    EXPECT_TRUE(has(sequoia, "MSLE") || has(sequoia, "MSSN") || has(sequoia, "ALRV"));
    EXPECT_TRUE(has(tahoe, "MSLE") || has(tahoe, "MSSN") || has(tahoe, "ALRV"));
    EXPECT_TRUE(has(tahoe, "CH0I") || has(tahoe, "CHIE"));
    EXPECT_TRUE(has(intel, "BC0 ") && has(intel, "CH0C") && has(intel, "ACDC"));
    EXPECT_FALSE(has(intel, "CH0B") || has(intel, "B0AC") || has(intel, "MSLE") || has(intel, "ALRV"));
}

TEST(SmcDriver, ConcurrentClientsSeeWholeValues) {
    Machine m;
    std::atomic<bool> torn{false};
    // Two writers store 0 and 2 into CH0B; the reader checks each value is whole and is one of
    // those two, while stepping simulated time a second per pass.
    auto writer = [&](std::uint8_t v) {
        for (int i = 0; i < 2000; ++i) call(m, request("CH0B", 6, 1, {v}));
    };
    auto reader = [&] {
        for (int i = 0; i < 2000; ++i) {
            auto level = readKey(m, "B0RM");
            auto ctl = readKey(m, "CH0B");
            if (level.size() != 2 || ctl.size() != 1 || (ctl[0] != 0 && ctl[0] != 2)) torn = true;
            m.step(seconds(1));
        }
    };
    std::thread a(writer, 0), b(writer, 2), c(reader);
    a.join();
    b.join();
    c.join();
    EXPECT_FALSE(torn);
    // Once all threads finish, the machine's charge state must match CH0B's final byte.
    EXPECT_EQ(m.status().chargeInhibited, m.smcKey("CH0B")->bytes[0] != 0);
}
