/*
 * Tests two readers over the in-process IOReport that EnergyFixture builds: the inventory reader,
 * which lists a named group's channels as sorted rows with a format note or an error string, and
 * the energy reader, which probes the library and then turns counter deltas into a power split.
 * Virtual time on exec makes the probe wait, the read interval and the 30 s reprobe delay exact.
 * Faults are injected through machine.ioreport(): an absent library, failed samples, frozen
 * counters and a dropped symbol. Most energy-reader tests first call probe(), which starts the
 * probe and advances 1.3 s so it can finish.
 */
#include "app/energy/IOReportEnergyReader.h"

#include <gtest/gtest.h>

#include "EnergyFixture.h"
#include "app/energy/IOReportInventoryReader.h"

namespace kelvara::app {
namespace {

using A = IOReportEnergyReader::Availability;

class IOReportInventoryReaderTest : public EnergyFixture {};

TEST_F(IOReportInventoryReaderTest, SortedRowsWithFormatNotes) {
    IOReportInventoryReader reader(&ioreport);
    auto s = reader.snapshot("Energy Model");
    ASSERT_FALSE(s.error);
    ASSERT_GT(s.rows.size(), 20u);
    // Only non-decreasing order is checked, so equal adjacent identities would still pass.
    for (std::size_t i = 1; i < s.rows.size(); ++i) EXPECT_LE(s.rows[i - 1].identity(), s.rows[i].identity());
    for (const auto& row : s.rows) {
        EXPECT_EQ(row.group, "Energy Model");
        // In the simulated group, this is the only row expected without a raw value and with an
        // empty unit; every other row must be an energy counter.
        if (row.name == "ANE Histogram") {
            EXPECT_EQ(row.formatNote, "unsupported_format");
            EXPECT_FALSE(row.raw);
            EXPECT_EQ(row.unit, "");
        } else {
            EXPECT_EQ(row.formatNote, "energy_counter") << row.name;
            EXPECT_TRUE(row.raw);
        }
    }
}

TEST_F(IOReportInventoryReaderTest, FailuresAndRetries) {
    machine.ioreport().setLibraryPresent(false);
    IOReportInventoryReader reader(&ioreport);
    EXPECT_EQ(reader.snapshot("Energy Model").error, "IOReport库不可用");
    machine.ioreport().setLibraryPresent(true);
    EXPECT_FALSE(reader.snapshot("Energy Model").error);  // opened on the next try

    // Once a reader has served one group, a different group fails with no rows, and the first
    // group still works afterwards.
    EXPECT_EQ(reader.snapshot("Other").error, "不能在同一诊断会话切换组");
    EXPECT_TRUE(reader.snapshot("Other").rows.empty());
    EXPECT_FALSE(reader.snapshot("Energy Model").error);

    // A failed sample affects only that one snapshot; the next one succeeds.
    machine.ioreport().failNextSamples(1);
    EXPECT_EQ(reader.snapshot("Energy Model").error, "采样失败");
    EXPECT_FALSE(reader.snapshot("Energy Model").error);

    // Unlike a failed sample, a missing symbol keeps failing on every later snapshot.
    machine.ioreport().dropSymbol("IOReportSimpleGetIntegerValue");
    EXPECT_EQ(reader.snapshot("Energy Model").error, "IOReport诊断所需符号缺失");
    EXPECT_EQ(reader.snapshot("Energy Model").error, "IOReport诊断所需符号缺失");
}

// With no current IOReport installed, a default-constructed reader reports the same error string
// as an absent library.
TEST_F(IOReportInventoryReaderTest, NoReaderInstalledMeansNoLibrary) {
    platform::IOReport::setCurrent(nullptr);
    IOReportInventoryReader reader;
    EXPECT_EQ(reader.snapshot("Energy Model").error, "IOReport库不可用");
}

class IntelInventoryTest : public EnergyFixture {
protected:
    IntelInventoryTest() : EnergyFixture(sim::MachineProfile::intel()) {}
};

TEST_F(IntelInventoryTest, NoEnergyGroup) {
    // The Intel profile gives no readable group directory, so the snapshot fails with an error
    // instead of rows.
    IOReportInventoryReader reader(&ioreport);
    EXPECT_EQ(reader.snapshot("Energy Model").error, "组目录读取失败");
}

class IOReportEnergyReaderTest : public EnergyFixture {};

TEST_F(IOReportEnergyReaderTest, LiveReadingsFollowTheMachineSplit) {
    auto reader = makeReader();
    // Before any probe, availability is unknown and readPower yields nothing.
    EXPECT_EQ(reader->availability(), A::unknown);
    EXPECT_FALSE(reader->readPower());
    probe(*reader);
    ASSERT_EQ(reader->availability(), A::live);
    // One more second after the probe gives the next read a window; display and USB must land
    // within 0.05 W of the machine's split, SoC within 0.1 W.
    exec.advance(seconds(1));
    auto power = reader->readPower();
    ASSERT_TRUE(power);
    const auto split = machine.loadSplit();
    EXPECT_NEAR(power->display, split.display, 0.05);
    EXPECT_NEAR(power->usb, split.usb, 0.05);
    EXPECT_NEAR(power->soc, split.soc, 0.1);
    EXPECT_EQ(power->other, 0);
    EXPECT_TRUE(power->hasDisplay);
    EXPECT_TRUE(power->hasUSB);
    // The assessment mirrors the channels of the last reading and the wall time it was taken.
    EXPECT_EQ(reader->assessment().channels, power->channels);
    EXPECT_EQ(reader->assessment().at, exec.wallNow());
}

TEST_F(IOReportEnergyReaderTest, ReadsAtMostEveryHalfSecond) {
    auto reader = makeReader();
    probe(*reader);
    exec.advance(seconds(1));
    ASSERT_TRUE(reader->readPower());
    // 0.3 s after a read nothing is returned, but 0.6 s after it a new read succeeds, so the
    // minimum gap lies between those two.
    exec.advance(seconds(0.3));
    EXPECT_FALSE(reader->readPower());
    exec.advance(seconds(0.3));
    EXPECT_TRUE(reader->readPower());
}

TEST_F(IOReportEnergyReaderTest, MissingLibraryIsUnsupportedAndReprobedAfterThirtySeconds) {
    machine.ioreport().setLibraryPresent(false);
    auto reader = makeReader();
    probe(*reader);
    EXPECT_EQ(reader->availability(), A::unsupported);
    machine.ioreport().setLibraryPresent(true);
    // The probe ended at 1.3 s; 28 s later startProbeIfNeeded still refuses to start one.
    exec.advance(seconds(28));
    reader->startProbeIfNeeded();
    EXPECT_FALSE(reader->isProbing());
    exec.advance(seconds(2));  // 30 s after the probe ended
    probe(*reader);
    EXPECT_EQ(reader->availability(), A::live);
}

TEST_F(IOReportEnergyReaderTest, FrozenCountersAreDead) {
    machine.ioreport().setFrozen(true);
    auto reader = makeReader();
    probe(*reader);
    // Counters that never move are judged dead, and no reading is given.
    EXPECT_EQ(reader->availability(), A::dead);
    EXPECT_FALSE(reader->readPower());
}

TEST_F(IOReportEnergyReaderTest, ThreeFailuresInARowMakeItDead) {
    auto reader = makeReader();
    probe(*reader);
    ASSERT_EQ(reader->availability(), A::live);
    // Each 0.6 s step clears the read interval, so every call really samples; two failures
    // followed by a success leave the reader live.
    machine.ioreport().failNextSamples(2);
    for (int i = 0; i < 2; ++i) {
        exec.advance(seconds(0.6));
        EXPECT_FALSE(reader->readPower());
    }
    exec.advance(seconds(0.6));
    EXPECT_TRUE(reader->readPower());
    EXPECT_EQ(reader->availability(), A::live);

    machine.ioreport().failNextSamples(3);
    for (int i = 0; i < 3; ++i) {
        exec.advance(seconds(0.6));
        EXPECT_FALSE(reader->readPower());
    }
    // Three failures in a row turn a live reader dead.
    EXPECT_EQ(reader->availability(), A::dead);
    // A new probe is not due for 30 s.
    exec.advance(seconds(29));
    reader->startProbeIfNeeded();
    EXPECT_FALSE(reader->isProbing());
    exec.advance(seconds(1));
    probe(*reader);
    EXPECT_EQ(reader->availability(), A::live);
}

TEST_F(IOReportEnergyReaderTest, ResetBaselineMakesTheNextSnapshotABaseline) {
    auto reader = makeReader();
    probe(*reader);
    exec.advance(seconds(1));
    ASSERT_TRUE(reader->readPower());
    reader->resetBaseline();
    // The reset is queued on exec, so it has to run before the cleared assessment can be seen.
    exec.runUntilIdle();
    EXPECT_TRUE(reader->assessment().channels.empty());
    EXPECT_FALSE(reader->assessment().at);
    exec.advance(seconds(1));
    auto power = reader->readPower();
    ASSERT_TRUE(power);
    // The first read after a reset is a baseline: it returns a reading, but with zero watts and no
    // display or USB flags, while the assessment is filled again.
    EXPECT_EQ(power->soc + power->display + power->usb, 0);
    EXPECT_FALSE(power->hasDisplay || power->hasUSB);
    EXPECT_FALSE(reader->assessment().channels.empty());
}

TEST_F(IOReportEnergyReaderTest, WhatIsQueuedDuringTheProbeWaitRunsAfterIt) {
    auto reader = makeReader();
    reader->startProbeIfNeeded();
    exec.advance(seconds(0.5));
    // A reset in the middle of the probe must not turn its second snapshot
    // into a baseline.
    reader->resetBaseline();
    exec.advance(seconds(1));
    EXPECT_EQ(reader->availability(), A::live);
    // The probe still ends live, and the reset that ran after it has cleared the assessment.
    EXPECT_TRUE(reader->assessment().channels.empty());
}

}  // namespace
}  // namespace kelvara::app
