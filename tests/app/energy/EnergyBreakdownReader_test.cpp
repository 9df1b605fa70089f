/*
 * These tests cover EnergyBreakdownReader, which splits a total load in watts into display, SoC,
 * USB and other parts. While the IOReport reader is live it uses measured channels. Otherwise it
 * estimates from processor time: the window server's share of the load goes to display, the rest
 * to SoC, and each new estimate moves 35 % of the way from the last one. A breakdown is kept for
 * up to 15 s when no new one can be made. The fixture wraps the process source in a counter to
 * check how often the full process list is read.
 */
#include "app/energy/EnergyBreakdownReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EnergyFixture.h"

namespace kelvara::app {
namespace {

// Counts how often the process list is asked for.
class CountingProcessInfo final : public platform::ProcessInfo {
public:
    explicit CountingProcessInfo(platform::ProcessInfo& inner) : inner_(inner) {}
    // Low power mode always reads as off.
    bool isLowPowerModeEnabled() override { return false; }
    int listAllPids(std::int32_t* buffer, int bytes) override {
        // Only calls with a buffer count. A null buffer only asks for the size.
        if (buffer) ++listings;
        return inner_.listAllPids(buffer, bytes);
    }
    int pidRusage(std::int32_t pid, int flavor, void* buffer, std::size_t size) override {
        return inner_.pidRusage(pid, flavor, buffer, size);
    }
    int pidPath(std::int32_t pid, char* buffer, std::uint32_t size) override { return inner_.pidPath(pid, buffer, size); }
    int name(std::int32_t pid, char* buffer, std::uint32_t size) override { return inner_.name(pid, buffer, size); }
    std::int32_t ownPid() override { return inner_.ownPid(); }
    int listings = 0;

private:
    platform::ProcessInfo& inner_;
};

class EnergyBreakdownReaderTest : public EnergyFixture {
protected:
    EnergyBreakdownReaderTest() : counting(processes) {
        // Every existing process is killed, so only the two added ones remain. Their rates of 10
        // and 30 give the window server the quarter share the tests expect: 10 / (10 + 30).
        for (const auto& p : machine.processes().list()) machine.processes().kill(p.pid);
        windowServer = *machine.processes().add(
            "/System/Library/PrivateFrameworks/SkyLight.framework/Resources/WindowServer", "", 0, 10, 0);
        app = *machine.processes().add("/Applications/Demo.app/Contents/MacOS/Demo", "", 0, 30, 0);
        ioreportReader = makeReader();
        // The reader gets the counting wrapper, so every process listing it makes is seen.
        reader = std::make_shared<EnergyBreakdownReader>(exec, ioreportReader, &counting);
        // A process that has used no processor time yet is not listed.
        exec.advance(seconds(0.5));
    }
    void makeLive() {
        // After the probe the reader must be live. The 1 s advance gives the next call a full
        // window.
        probe(*ioreportReader);
        ASSERT_EQ(ioreportReader->availability(), IOReportEnergyReader::Availability::live);
        exec.advance(seconds(1));
    }

    CountingProcessInfo counting;
    std::int32_t windowServer = 0;
    std::int32_t app = 0;
    std::shared_ptr<IOReportEnergyReader> ioreportReader;
    std::shared_ptr<EnergyBreakdownReader> reader;
};

TEST_F(EnergyBreakdownReaderTest, EstimateNeedsTwoSamplesOneSecondApart) {
    // With no IOReport library the reader takes the estimate path.
    machine.ioreport().setLibraryPresent(false);
    EXPECT_FALSE(reader->currentBreakdown(10));
    exec.advance(seconds(0.5));
    EXPECT_FALSE(reader->currentBreakdown(10));
    // The second call, 0.5 s after the first sample, was too soon to list processes again.
    EXPECT_EQ(counting.listings, 1);
    exec.advance(seconds(0.7));
    auto b = reader->currentBreakdown(10);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->isEstimated);
    EXPECT_TRUE(b->hasDisplay);
    EXPECT_FALSE(b->hasUSB);
    EXPECT_EQ(b->usb, 0);
    EXPECT_TRUE(b->hasAvailableComponents);
    EXPECT_TRUE(b->channels.empty());
    EXPECT_FALSE(b->channelsSampledAt);
    // The first estimate is unsmoothed: 10 W × 0.25 = 2.5 for display, 7.5 for SoC, and 0 left
    // over.
    EXPECT_NEAR(b->display, 2.5, 1e-6);  // WindowServer used a quarter of the processor time
    EXPECT_NEAR(b->soc, 7.5, 1e-6);
    EXPECT_NEAR(b->other, 0, 1e-6);
    EXPECT_EQ(b->sampledAt, exec.wallNow());
}

TEST_F(EnergyBreakdownReaderTest, EstimateSmoothsAndKeepsTheCacheFifteenSeconds) {
    machine.ioreport().setLibraryPresent(false);
    reader->currentBreakdown(10);
    exec.advance(seconds(1));
    ASSERT_TRUE(reader->currentBreakdown(10));
    // The display process goes quiet: the estimate moves 35 % of the way.
    machine.processes().set(windowServer, 0, 0);
    exec.advance(seconds(1));
    auto b = reader->currentBreakdown(10);
    ASSERT_TRUE(b);
    // The raw estimate is now 0 for display and 10 for SoC. Smoothed, display is 2.5 − 0.875 =
    // 1.625 and SoC is 7.5 + 0.875 = 8.375.
    EXPECT_NEAR(b->display, 2.5 + 0.35 * (0 - 2.5), 1e-6);
    EXPECT_NEAR(b->soc, 7.5 + 0.35 * (10 - 7.5), 1e-6);
    EXPECT_TRUE(b->hasDisplay);

    // Idle processes give no new estimate; the old one lasts 15 s.
    machine.processes().set(app, 0, 0);
    exec.advance(seconds(15));
    // At exactly 15 s the cached breakdown is still returned; half a second later it has expired.
    EXPECT_EQ(reader->currentBreakdown(10), b);
    exec.advance(seconds(0.5));
    EXPECT_FALSE(reader->currentBreakdown(10));
}

TEST_F(EnergyBreakdownReaderTest, TinyLoadEnumeratesNothing) {
    machine.ioreport().setLibraryPresent(false);
    for (int i = 0; i < 4; ++i) {
        // A load this small skips process sampling entirely: four calls over 4.4 s never list
        // processes.
        EXPECT_FALSE(reader->currentBreakdown(0.04));
        exec.advance(seconds(1.1));
    }
    EXPECT_EQ(counting.listings, 0);
}

TEST_F(EnergyBreakdownReaderTest, ProcessNamesAndReusedIds) {
    machine.ioreport().setLibraryPresent(false);
    machine.processes().kill(windowServer);
    // A lower-case name under another path still counts as the display process.
    machine.processes().add("/usr/bin/windowserver", "", 0, 10, 0);
    exec.advance(seconds(0.2));
    reader->currentBreakdown(10);
    exec.advance(seconds(1));
    // The app's id is reused by a fresh process whose counter starts again:
    // it counts nothing, so the lower-case window server has it all.
    machine.processes().kill(app);
    // The last argument reuses the app's id for the new process.
    machine.processes().add("/Applications/Other.app/Contents/MacOS/Other", "", 0, 30, 0, app);
    auto b = reader->currentBreakdown(10);
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->display, 10, 1e-6);
    EXPECT_NEAR(b->soc, 0, 1e-6);
}

TEST_F(EnergyBreakdownReaderTest, NoDisplayProcessGivesZeroDisplayStillPresent) {
    machine.ioreport().setLibraryPresent(false);
    machine.processes().kill(windowServer);
    reader->currentBreakdown(6);
    exec.advance(seconds(1));
    auto b = reader->currentBreakdown(6);
    ASSERT_TRUE(b);
    // With no display process, display is 0 but still flagged present, and SoC takes the whole 6
    // W.
    EXPECT_EQ(b->display, 0);
    EXPECT_TRUE(b->hasDisplay);
    EXPECT_NEAR(b->soc, 6, 1e-9);
}

TEST_F(EnergyBreakdownReaderTest, MeasuredPartsFitTheLoadOrNot) {
    makeLive();
    auto fits = reader->currentBreakdown(50);
    ASSERT_TRUE(fits);
    EXPECT_FALSE(fits->isEstimated);
    EXPECT_TRUE(fits->hasAvailableComponents);
    const double sum = fits->display + fits->soc + fits->usb;
    // The simulated channels give about 2 W for display and 1 W for USB. Other is exactly the load
    // minus the three parts.
    EXPECT_NEAR(fits->display, 2, 0.05);
    EXPECT_NEAR(fits->usb, 1, 0.05);
    EXPECT_GT(fits->soc, 0);
    EXPECT_DOUBLE_EQ(fits->other, 50 - sum);
    EXPECT_FALSE(fits->channels.empty());
    // A fresh measurement stamps its channels with the breakdown's own time.
    EXPECT_EQ(fits->channelsSampledAt, fits->sampledAt);

    exec.advance(seconds(1));
    // A 3 W load cannot hold the measured parts, so they are zeroed and all 3 W goes to other. The
    // channel rows are still reported.
    auto tooSmall = reader->currentBreakdown(3);
    ASSERT_TRUE(tooSmall);
    EXPECT_FALSE(tooSmall->hasAvailableComponents);
    EXPECT_EQ(tooSmall->display + tooSmall->soc + tooSmall->usb, 0);
    EXPECT_EQ(tooSmall->other, 3);
    EXPECT_FALSE(tooSmall->channels.empty());

    // Under 0.5 s since the last snapshot: the cached measurement.
    exec.advance(seconds(0.2));
    EXPECT_EQ(reader->currentBreakdown(3), tooSmall);
    // The measured path never lists processes.
    EXPECT_EQ(counting.listings, 0);
}

TEST_F(EnergyBreakdownReaderTest, AfterABaselineEverythingIsOther) {
    makeLive();
    ASSERT_TRUE(reader->currentBreakdown(10));
    // After a baseline reset the next sample has no channel deltas, so no components are flagged
    // and the whole load is other.
    reader->resetBaseline();
    exec.advance(seconds(1));
    auto b = reader->currentBreakdown(10);
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->hasAvailableComponents);
    EXPECT_EQ(b->other, 10);
    EXPECT_FALSE(b->hasDisplay || b->hasUSB);
}

TEST_F(EnergyBreakdownReaderTest, FallbackFromLiveKeepsTheMeasurementThenSmoothsFromIt) {
    makeLive();
    auto measured = reader->currentBreakdown(10);
    ASSERT_TRUE(measured && measured->hasAvailableComponents);
    // Three failed samples take the reader to dead. Meanwhile each call returns the earlier
    // measurement, which is still under 15 s old.
    machine.ioreport().failNextSamples(3);
    for (int i = 0; i < 3; ++i) {
        exec.advance(seconds(0.6));
        auto b = reader->currentBreakdown(10);
        ASSERT_TRUE(b);  // the measurement, still under 15 s old
        EXPECT_FALSE(b->isEstimated);
    }
    ASSERT_EQ(ioreportReader->availability(), IOReportEnergyReader::Availability::dead);
    // The estimate path's very first call only takes a process sample; until
    // the next one the measured breakdown stands in.
    exec.advance(seconds(0.6));
    EXPECT_FALSE(reader->currentBreakdown(10));
    exec.advance(seconds(0.5));
    EXPECT_EQ(reader->currentBreakdown(10), measured);
    exec.advance(seconds(0.6));
    auto estimate = reader->currentBreakdown(10);
    ASSERT_TRUE(estimate);
    EXPECT_TRUE(estimate->isEstimated);
    // Smoothing starts from the measured display value, not from zero, and moves 35 % toward the
    // 2.5 W estimate.
    EXPECT_NEAR(estimate->display, measured->display + 0.35 * (2.5 - measured->display), 1e-6);
}

TEST_F(EnergyBreakdownReaderTest, WallClockSetBackChangesNoAge) {
    machine.ioreport().setLibraryPresent(false);
    reader->currentBreakdown(10);
    exec.advance(seconds(1));
    ASSERT_TRUE(reader->currentBreakdown(10));
    // Setting the wall clock back an hour must not change any age, since ages and intervals follow
    // the advancing clock rather than wall time.
    exec.manualClock().setWall(exec.wallNow() - std::chrono::hours(1));
    machine.processes().set(windowServer, 0, 0);
    exec.advance(seconds(1));
    auto b = reader->currentBreakdown(10);
    ASSERT_TRUE(b);
    EXPECT_LT(b->display, 2.5);  // sampled again, not stalled until the clock catches up
    // And the cache expires 15 s later, not 1 h later.
    machine.processes().set(app, 0, 0);
    exec.advance(seconds(15.5));
    // 15.5 s after the last breakdown the cache is gone, even though wall time is still an hour
    // behind.
    EXPECT_FALSE(reader->currentBreakdown(10));
}

TEST_F(EnergyBreakdownReaderTest, NonFiniteLoadGivesNothingAndLeavesTheCache) {
    machine.ioreport().setLibraryPresent(false);
    reader->currentBreakdown(10);
    exec.advance(seconds(1));
    auto good = reader->currentBreakdown(10);
    ASSERT_TRUE(good);
    exec.advance(seconds(1));
    // A non-finite load returns nothing and leaves the smoothed state untouched.
    EXPECT_FALSE(reader->currentBreakdown(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(reader->currentBreakdown(std::numeric_limits<double>::quiet_NaN()));
    exec.advance(seconds(1));
    auto next = reader->currentBreakdown(10);
    ASSERT_TRUE(next);
    EXPECT_TRUE(std::isfinite(next->display) && std::isfinite(next->soc) && std::isfinite(next->other));
    // The window server still holds its quarter share, so the estimate stays at 2.5 with no NaN
    // carried in.
    EXPECT_NEAR(next->display, 2.5, 1e-6);
}

}  // namespace
}  // namespace kelvara::app
