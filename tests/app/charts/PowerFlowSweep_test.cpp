/*
 * Checks the sweep streak. PowerFlowSweepMask turns a shared PowerFlowSweepContext (width, clock
 * origin, flowing, reduce motion, frozen progress), plus one element's offset and height and a
 * profile, into a mode, an alpha and a translation. Because each mask's gradient is placed by its
 * element's offset, every element's streak centre lands on the same diagram x at a given time,
 * which streakCentre measures. The tick tests use the model on a ManualExecutor and count
 * Change::sweepFrame notifications while toggling each condition that must stop the tick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/charts/PowerFlowSankeyModel.h"
#include "app/charts/PowerFlowSweepMask.h"
#include "app/charts/PowerFlowFixture.h"
#include "base/ManualExecutor.h"

namespace kelvara::app {
namespace {

using namespace flowfixture;
using Mode = PowerFlowSweepMask::Mode;

// Returns the time s seconds after a default MonoTime, the zero point the contexts here use as
// origin.
MonoTime at(double s) { return MonoTime{} + std::chrono::duration_cast<MonoTime::duration>(Duration(s)); }

// The fields are: width 400, the given origin, flowing, no reduce motion, and no frozen progress.
PowerFlowSweepContext running(MonoTime origin) { return {400, origin, true, false, std::nullopt}; }

// The streak's centre in diagram coordinates.
double streakCentre(const PowerFlowSweepMask& mask, MonoTime now) {
    // With the numbers checked at 522 (offset 60, frame x -460, frame width 1200), this is 60 -
    // 460 + 600 = 200 plus the translation. The offset cancels out, so only the width and the
    // translation decide where the streak is.
    const auto frame = mask.gradientFrame();
    return mask.offset + frame.x + frame.width / 2 + mask.state(now).translation;
}

TEST(PowerFlowSweepMaskTest, StatesAndGuards) {
    const MonoTime t0{};
    const double inf = std::numeric_limits<double>::infinity();
    const auto band = PowerFlowSweepProfile::band();
    const auto tile = PowerFlowSweepProfile::tile();

    PowerFlowSweepContext still = running(t0);
    still.flowing = false;
    EXPECT_EQ(PowerFlowSweepMask(still, 10, 50, band).state(t0).mode, Mode::hidden);

    still = running(t0);
    still.reduceMotion = true;
    // Reduce motion shows the streak as a uniform wash, at alpha 0.5 for bands and 1.0 for tiles.
    auto s = PowerFlowSweepMask(still, 10, 50, band).state(t0);
    EXPECT_EQ(s.mode, Mode::uniform);
    EXPECT_DOUBLE_EQ(s.alpha, 0.5);
    EXPECT_DOUBLE_EQ(PowerFlowSweepMask(still, 10, 50, tile).state(t0).alpha, 1.0);

    const struct {
        double progress, translation;
    } frozen[] = {{0.25, -200}, {2, 400}, {-1, -400}, {0.5, 0}};
    for (const auto& f : frozen) {
        auto c = running(t0);
        c.frozenProgress = f.progress;
        s = PowerFlowSweepMask(c, 10, 50, band).state(at(1));
        EXPECT_EQ(s.mode, Mode::moved);
        EXPECT_FALSE(s.running);
        EXPECT_DOUBLE_EQ(s.translation, f.translation) << f.progress;
    }

    // Zero width, an infinite offset, zero height and a missing origin each leave nothing to draw,
    // so each case is hidden.
    auto noWidth = running(t0);
    noWidth.width = 0;
    EXPECT_EQ(PowerFlowSweepMask(noWidth, 10, 50, band).state(t0).mode, Mode::hidden);
    EXPECT_EQ(PowerFlowSweepMask(running(t0), inf, 50, band).state(t0).mode, Mode::hidden);
    EXPECT_EQ(PowerFlowSweepMask(running(t0), 10, 0, band).state(t0).mode, Mode::hidden);
    auto noOrigin = running(t0);
    noOrigin.origin.reset();
    EXPECT_EQ(PowerFlowSweepMask(noOrigin, 10, 50, band).state(t0).mode, Mode::hidden);

    // Gradient three widths wide, placed by the element's offset; stops by profile.
    const PowerFlowSweepMask mask(running(t0), 60, 50, band);
    EXPECT_DOUBLE_EQ(mask.gradientFrame().x, -460);
    EXPECT_DOUBLE_EQ(mask.gradientFrame().width, 1200);
    const auto stops = mask.stops();
    EXPECT_DOUBLE_EQ(stops[1].location, 0.3);
    EXPECT_DOUBLE_EQ(stops[2].alpha, 0.5);
    EXPECT_DOUBLE_EQ(stops[3].location, 0.52);
}

TEST(PowerFlowSweepMaskTest, EveryElementShowsOneStreak) {
    const MonoTime t0{};
    // Runs from -width to width once every 10/3 s.
    EXPECT_DOUBLE_EQ(PowerFlowSweepMask::runningTranslation(400, 0), -400);
    EXPECT_DOUBLE_EQ(PowerFlowSweepMask::runningTranslation(400, 10.0 / 6), 0);
    EXPECT_NEAR(PowerFlowSweepMask::runningTranslation(400, 10.0 / 3 + 0.5), -400 + 800 * 0.15, 1e-9);
    EXPECT_DOUBLE_EQ(PowerFlowSweepMask::runningTranslation(400, -2), -400);

    // Two elements at different offsets, the second first drawn a second later.
    const PowerFlowSweepMask left(running(t0), 0, 148, PowerFlowSweepProfile::band());
    const PowerFlowSweepMask right(running(t0), 230, 40, PowerFlowSweepProfile::tile());
    const MonoTime later = at(1);
    // The two masks differ in offset, height and profile but share one context, so at the same
    // moment their centres coincide.
    EXPECT_DOUBLE_EQ(streakCentre(left, later), streakCentre(right, later));
    // A frozen p puts the centre at (2p - 0.5) widths, whatever the element.
    auto c = running(t0);
    c.frozenProgress = 0.25;
    // p = 0.25 puts the centre at (2 · 0.25 - 0.5) widths, which is 0, whatever the offset of 77.
    EXPECT_DOUBLE_EQ(streakCentre(PowerFlowSweepMask(c, 77, 10, PowerFlowSweepProfile::band()), later), 0);
}

class PowerFlowSweepTickTest : public ::testing::Test {
protected:
    // Width and display are set before appear, so nothing is scheduled until the model is shown.
    void SetUp() override {
        model.setWidth(400);
        model.setDisplay(fresh(live(true, false, 30, 0, 30)));
        model.onChange = [this](auto c) { frames += c == PowerFlowSankeyModel::Change::sweepFrame; };
    }
    ManualExecutor main;
    PowerFlowSankeyModel model{main};
    int frames = 0;
};

TEST_F(PowerFlowSweepTickTest, OneTickOnlyWhileSeenAndFlowing) {
    EXPECT_EQ(main.pendingCount(), 0u) << "not shown yet";
    model.appear();
    ASSERT_TRUE(model.sweepTicking());
    main.advance(seconds(1));
    // One second yields 30 frame notifications.
    EXPECT_EQ(frames, 30);

    const struct {
        const char* name;
        std::function<void()> stop;
        std::function<void()> resume;
    } stoppers[] = {
        {"hidden", [&] { model.disappear(); }, [&] { model.appear(); }},
        {"not flowing", [&] { model.setDisplay(fresh(live(true, false, 0.05, 0, 0.05))); },
         [&] { model.setDisplay(fresh(live(true, false, 30, 0, 30))); }},
        {"reduce motion", [&] { model.setReduceMotion(true); }, [&] { model.setReduceMotion(false); }},
        {"frozen", [&] { model.setFrozenSweepProgress(0.5); }, [&] { model.setFrozenSweepProgress(std::nullopt); }},
        {"no width", [&] { model.setWidth(0); }, [&] { model.setWidth(400); }},
    };
    for (const auto& s : stoppers) {
        // Advancing 2 s lets the battery-node check scheduled by appear fire, so the pending count
        // below reflects only the tick.
        main.advance(seconds(2));  // the battery-node check that showing starts
        s.stop();
        EXPECT_FALSE(model.sweepTicking()) << s.name;
        // Each stopper must cancel the tick timer outright, leaving nothing pending on the
        // executor.
        EXPECT_EQ(main.pendingCount(), 0u) << s.name;
        s.resume();
        EXPECT_TRUE(model.sweepTicking()) << s.name;
    }
}

TEST_F(PowerFlowSweepTickTest, ShownAgainTheStreakRunsFromOneOrigin) {
    model.appear();
    main.advance(seconds(2));
    model.disappear();
    // Hiding clears the origin. Showing again takes a new origin at the current time and does not
    // resume the old run.
    EXPECT_FALSE(model.sweepOrigin());
    main.advance(seconds(5));
    model.appear();
    const auto origin = model.sweepOrigin();
    ASSERT_TRUE(origin);
    EXPECT_EQ(*origin, main.now());
    main.advance(seconds(0.5));
    const auto ctx = model.sweepContext(400);
    const PowerFlowSweepMask a(ctx, 0, 148, PowerFlowSweepProfile::band());
    const PowerFlowSweepMask b(ctx, 300, 30, PowerFlowSweepProfile::tile());
    EXPECT_DOUBLE_EQ(streakCentre(a, main.now()), streakCentre(b, main.now()));
    // Half a second after the new origin, the translation is exactly the running value for 0.5 s,
    // for both elements.
    EXPECT_DOUBLE_EQ(a.state(main.now()).translation, PowerFlowSweepMask::runningTranslation(400, 0.5));
}

TEST_F(PowerFlowSweepTickTest, WallClockJumpChangesNothing) {
    model.appear();
    main.advance(seconds(1));
    const auto before = PowerFlowSweepMask(model.sweepContext(400), 0, 148, PowerFlowSweepProfile::band());
    const double at = before.state(main.now()).translation;
    // The wall clock is moved back five hours. The sweep uses monotonic time, so the translation
    // and the tick carry on unchanged.
    main.manualClock().setWall(main.wallNow() - std::chrono::hours(5));
    const auto after = PowerFlowSweepMask(model.sweepContext(400), 0, 148, PowerFlowSweepProfile::band());
    EXPECT_DOUBLE_EQ(after.state(main.now()).translation, at);
    EXPECT_TRUE(model.sweepTicking());
}

}  // namespace
}  // namespace kelvara::app
