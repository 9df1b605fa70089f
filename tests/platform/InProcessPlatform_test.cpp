/*
 * Exercises the in-process simulated platform. Two InProcessPlatform instances share one
 * sim::Machine and one ManualExecutor; the helper is built with true and may write, the app with
 * false and may not. The tests drive the SMC user client through 80-byte struct calls, look up
 * registry entries and sysctl-style values, and watch system events. Nothing is delivered until a
 * test runs the executor, so each test can check exactly when observer callbacks fire.
 */
#include "platform/sim/InProcessPlatform.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/ManualExecutor.h"

using namespace kelvara;
using namespace kelvara::platform;
using kelvara::platform::sim::InProcessPlatform;

namespace {

// Builds a request block. The four key characters go into bytes 0 to 3 in reverse, so "CH0B"
// becomes B, 0, H, C. The low byte of size goes to byte 28, the command to byte 42 and a one-byte
// payload to byte 48.
std::array<std::uint8_t, 80> block(const char* key, std::uint8_t command, std::uint32_t size = 0,
                                   std::uint8_t payload = 0) {
    std::array<std::uint8_t, 80> b{};
    for (int i = 0; i < 4; ++i) b[3 - i] = static_cast<std::uint8_t>(key[i]);  // packed, little-endian in memory
    b[28] = static_cast<std::uint8_t>(size);
    b[42] = command;
    b[48] = payload;
    return b;
}

struct Fixture : ::testing::Test {
    ManualExecutor ex;
    kelvara::sim::Machine machine;
    InProcessPlatform helper{machine, true, ex};
    InProcessPlatform app{machine, false, ex};

    // The selector defaults to 2, the only one these tests expect to succeed. size carries the
    // output length in, 80 here.
    kern_return_t call(Platform& p, io_connect_t c, std::array<std::uint8_t, 80> in,
                       std::array<std::uint8_t, 80>& out, std::uint32_t selector = 2) {
        std::size_t size = out.size();
        return p.iokit().callStructMethod(c, selector, in.data(), in.size(), out.data(), &size);
    }
};

}  // namespace

TEST_F(Fixture, SmcUserClientOpensCallsAndCloses) {
    io_connect_t c = 0;
    ASSERT_EQ(helper.iokit().serviceOpen("AppleSMC", 0, &c), kIOReturnSuccess);
    EXPECT_NE(c, 0u);

    std::array<std::uint8_t, 80> out{};
    // Command 6 writes payload 2 to CH0B, and byte 40 of the reply reads 0. Command 5 then reads
    // the key back into byte 48.
    ASSERT_EQ(call(helper, c, block("CH0B", 6, 1, 2), out), kIOReturnSuccess);
    EXPECT_EQ(out[40], 0);
    ASSERT_EQ(call(helper, c, block("CH0B", 5, 1), out), kIOReturnSuccess);
    EXPECT_EQ(out[48], 2);
    // An unknown key still returns kIOReturnSuccess from the call; the failure shows only in byte
    // 40.
    EXPECT_EQ(call(helper, c, block("NOPE", 9), out), kIOReturnSuccess);
    EXPECT_EQ(out[40], 0x84);

    // Selector 3 is refused as a bad argument, and so is an output buffer of 40 bytes instead of
    // 80.
    EXPECT_EQ(call(helper, c, block("CH0B", 9), out, 3), kIOReturnBadArgument);
    std::size_t shortOut = 40;
    auto in = block("CH0B", 9);
    EXPECT_EQ(helper.iokit().callStructMethod(c, 2, in.data(), 80, out.data(), &shortOut), kIOReturnBadArgument);

    EXPECT_EQ(helper.iokit().serviceClose(c), kIOReturnSuccess);
    // After close the handle reports not-open, the same as a handle that was never issued.
    EXPECT_EQ(call(helper, c, block("CH0B", 9), out), kIOReturnNotOpen);
    EXPECT_EQ(call(helper, 12345, block("CH0B", 9), out), kIOReturnNotOpen);
}

TEST_F(Fixture, UnknownServicesAreNotFound) {
    io_connect_t c = 7;
    EXPECT_EQ(app.iokit().serviceOpen("AppleFoo", 0, &c), kIOReturnNotFound);
    // A failed open sets the out handle to 0 rather than leaving the caller's 7 in place.
    EXPECT_EQ(c, 0u);
    // Matching returns one property dict per registry entry; there is one battery here.
    EXPECT_EQ(app.iokit().matchingEntryProperties("AppleSmartBattery").size(), 1u);
    EXPECT_TRUE(app.iokit().matchingEntryProperties("AppleFoo").empty());
}

TEST_F(Fixture, OnlyThePrivilegedPlatformWritesTheSmc) {
    io_connect_t c = 0;
    ASSERT_EQ(app.iokit().serviceOpen("AppleSMC", 0, &c), kIOReturnSuccess);
    std::array<std::uint8_t, 80> out{};
    // The unprivileged platform may read but not write. The read-back still shows 0 and
    // chargeInhibited stays false, so the refused write had no effect.
    EXPECT_EQ(call(app, c, block("CH0B", 6, 1, 2), out), kIOReturnNotPrivileged);
    EXPECT_EQ(call(app, c, block("CH0B", 5, 1), out), kIOReturnSuccess);
    EXPECT_EQ(out[48], 0);
    EXPECT_FALSE(machine.status().chargeInhibited);
}

TEST_F(Fixture, SystemInfoAnswersFromTheProfile) {
    EXPECT_EQ(app.systemInfo().stringValue("hw.machine"), "arm64");
    EXPECT_EQ(app.systemInfo().intValue("hw.optional.arm64"), 1);
    EXPECT_EQ(app.systemInfo().stringValue("kern.osproductversion"), "15.5");
}

TEST_F(Fixture, EventsArriveOnTheObserversExecutor) {
    std::vector<SystemEvent> seen;
    auto sub = app.systemEvents().observe(ex, [&](SystemEvent e) { seen.push_back(e); });
    machine.setAdapterConnected(false);
    machine.closeLid();
    // Changes to the machine only queue deliveries; nothing arrives until the executor runs.
    EXPECT_TRUE(seen.empty());
    ex.runUntilIdle();
    // Closing the lid puts the machine to sleep.
    EXPECT_EQ(seen, (std::vector<SystemEvent>{SystemEvent::PowerSourceChanged, SystemEvent::LidClosed,
                                              SystemEvent::WillSleep}));

    // A delivery already queued is dropped once the observer has left.
    machine.openLid();
    sub.reset();
    ex.runUntilIdle();
    // Still three: nothing queued by openLid got through after the reset.
    EXPECT_EQ(seen.size(), 3u);
}
