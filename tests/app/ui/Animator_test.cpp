/*
 * Checks the easing curves that turn elapsed seconds into a fraction of an animation, and the
 * Animator that plays one curve at a time by posting its steps on an executor. A ManualExecutor
 * lets the test move time by hand, so each step runs at a known time and leftover tasks can be
 * counted. A run without an animation jumps straight to 1, and a new run stops the steps of the
 * one before.
 */
#include "app/ui/Animator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/ManualExecutor.h"

namespace kelvara::ui {
namespace {

TEST(AnimationTest, EaseInOutAndSpringCurves) {
    const auto ease = Animation::easeInOut(0.8);
    EXPECT_DOUBLE_EQ(ease.fraction(0), 0);
    // At half the duration, 0.4 of 0.8 s, the curve is halfway.
    EXPECT_NEAR(ease.fraction(0.4), 0.5, 1e-9);
    EXPECT_LT(ease.fraction(0.1), 0.1 / 0.8) << "slow start";
    EXPECT_GT(ease.fraction(0.7), 0.7 / 0.8) << "slow end";
    EXPECT_DOUBLE_EQ(ease.fraction(0.8), 1);

    const auto spring = Animation::spring(0.5, 0.5);
    double peak = 0;
    // Samples every 10 ms over the spring's whole duration and keeps the highest fraction seen.
    for (double t = 0; t < spring.duration(); t += 0.01) peak = std::max(peak, spring.fraction(t));
    EXPECT_GT(peak, 1.0) << "an under-damped spring overshoots";
    // Just before the end the spring has settled within 0.002 of 1, so the exact 1 at the duration
    // follows without a jump.
    EXPECT_NEAR(spring.fraction(spring.duration() - 0.001), 1, 0.002);
    EXPECT_DOUBLE_EQ(spring.fraction(spring.duration()), 1);
}

TEST(AnimationTest, EaseOutStartsFastAndEndsSlowly) {
    const auto ease = Animation::easeOut(0.12);
    EXPECT_DOUBLE_EQ(ease.duration(), 0.12);
    EXPECT_DOUBLE_EQ(ease.fraction(0), 0);
    // A quarter of the way in, at 0.03 of 0.12 s, the curve is already past 0.35, well above the
    // 0.25 a linear curve would give.
    EXPECT_GT(ease.fraction(0.03), 0.25 + 0.1) << "fast start";
    EXPECT_GT(ease.fraction(0.06), 0.5);
    EXPECT_DOUBLE_EQ(ease.fraction(0.12), 1);
}

TEST(AnimatorTest, StepsOnTheExecutorAndEndsAtOne) {
    ManualExecutor main;
    Animator animator(main);
    std::vector<double> steps;
    animator.run(Animation::easeInOut(0.35), [&](double f) { steps.push_back(f); });
    EXPECT_TRUE(animator.isRunning());
    // One second covers the 0.35 s animation with room to spare, so the run has ended and left no
    // timer behind.
    main.advance(seconds(1));
    EXPECT_FALSE(animator.isRunning());
    EXPECT_EQ(main.pendingCount(), 0u);
    ASSERT_GT(steps.size(), 10u);
    EXPECT_EQ(steps.front(), 0);
    EXPECT_EQ(steps.back(), 1);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));

    // Without an animation: the end at once, no timer.
    steps.clear();
    animator.run(std::nullopt, [&](double f) { steps.push_back(f); });
    EXPECT_EQ(steps, std::vector<double>{1});
    EXPECT_EQ(main.pendingCount(), 0u);

    // A new run replaces the old one, which never reaches its end.
    int oldSteps = 0;
    animator.run(Animation::easeInOut(0.8), [&](double) { ++oldSteps; });
    // After 0.1 s of the 0.8 s run some steps have run; `before` records how many, so any further
    // growth would show the replaced run still stepping.
    main.advance(seconds(0.1));
    const int before = oldSteps;
    animator.run(Animation::easeInOut(0.2), [&](double f) { steps.push_back(f); });
    main.advance(seconds(1));
    EXPECT_EQ(oldSteps, before);
    EXPECT_EQ(steps.back(), 1);
}

}  // namespace
}  // namespace kelvara::ui
