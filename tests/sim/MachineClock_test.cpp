/*
 * Checks that the clock reads a set wall time in its own zone, runs on with the host clock it was
 * given, and moves by signed shift texts.
 */
#include "sim/MachineClock.h"

#include <gtest/gtest.h>

#include <date/tz.h>

namespace kelvara::sim {
namespace {

WallTime utc(int y, unsigned m, unsigned d, int h, int min) {
    return WallTime(date::sys_days(date::year(y) / m / d) + std::chrono::hours(h) + std::chrono::minutes(min));
}

TEST(MachineClock, SetsAWallTimeInItsZoneAndShiftsFromThere) {
    ManualClock host;
    int changes = 0;
    MachineClock clock([&] { ++changes; }, host);
    ASSERT_TRUE(clock.setTimeZone("Europe/Berlin"));
    EXPECT_FALSE(clock.setTimeZone("Nowhere/Place"));
    EXPECT_EQ(clock.timeZone(), "Europe/Berlin");

    ASSERT_TRUE(clock.set("2025-03-30T01:58"));
    // Berlin is one hour ahead of UTC before the change, so 01:58 local is 00:58 UTC.
    EXPECT_EQ(clock.now(), utc(2025, 3, 30, 0, 58));
    host.advance(seconds(120));  // the host's clock runs on; so does the Mac's
    EXPECT_EQ(clock.now(), utc(2025, 3, 30, 1, 0));
    // 02:30 does not exist that night: the instant the skip ends.
    ASSERT_TRUE(clock.set("2025-03-30T02:30:00"));
    // Local 02:30 falls in the skipped hour, so the set lands on 01:00 UTC, the same instant the
    // host's two minutes had reached.
    EXPECT_EQ(clock.now(), utc(2025, 3, 30, 1, 0));
    clock.shift(*MachineClock::parseShift("+3h"));
    EXPECT_EQ(clock.now(), utc(2025, 3, 30, 4, 0));
    EXPECT_FALSE(clock.set("2025-03-30T25:00"));
    // The four are the zone, both sets and the shift; the unknown zone and hour 25 add nothing.
    EXPECT_EQ(changes, 4) << "each change announced, refusals not";
}

TEST(MachineClock, ShiftTexts) {
    // A duration's count is in seconds, so +1d12h is 86400 + 43200 = 129600; a missing sign,
    // number or unit, an unknown unit or an oversized count is refused.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"+3h", 10800}, {"-1h", -3600}, {"+90m", 5400}, {"+1d12h", 129600}, {"-30s", -30},
        {"3h", std::nullopt}, {"+", std::nullopt}, {"+3", std::nullopt}, {"+3w", std::nullopt},
        {"+h", std::nullopt}, {"+99999999999d", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) {
        auto parsed = MachineClock::parseShift(text);
        ASSERT_EQ(parsed.has_value(), seconds.has_value()) << text;
        if (seconds) {
            EXPECT_EQ(parsed->count(), *seconds) << text;
        }
    }
}

}  // namespace
}  // namespace kelvara::sim
