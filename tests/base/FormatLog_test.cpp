/*
 * Checks that format's printf-style output ignores the process locale and is never truncated. It
 * also checks that Log writes one bracketed line per event to a LogCapture, and that the clock
 * converts to and from seconds since its reference date.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "base/Clock.h"
#include "base/Format.h"
#include "base/Log.h"

using namespace kelvara;

TEST(Format, UsesTheCLocaleWhateverTheProcessLocale) {
    // A locale with a decimal comma, when the machine has one.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    // If the machine lacks this locale the call fails, and the test runs under the previous one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // The result uses a decimal point, not a comma, even while LC_NUMERIC asks for one.
    EXPECT_EQ(format("%.1f W", 12.25), "12.2 W");
    EXPECT_EQ(format("%d%%", 80), "80%");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Format, LongOutputIsNotCut) {
    std::string big(1000, 'x');
    // A thousand x's plus the two brackets give 1002 characters, all kept.
    EXPECT_EQ(format("[%s]", big.c_str()).size(), 1002u);
}

TEST(Log, OneLinePerEventWithBracketedComponent) {
    LogCapture capture;
    // Stderr is turned off around the write so the event goes only to the capture.
    Log::setStderrEnabled(false);
    Log::writef("SMCController", "原值恢复完成：%d 个键", 3);
    Log::setStderrEnabled(true);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "[SMCController] 原值恢复完成：3 个键");
}

TEST(Clock, ReferenceDateRoundTrips) {
    auto t = fromSecondsSinceReferenceDate(0);
    // Zero seconds since the reference date is 978307200 seconds after the Unix epoch.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count(), 978307200);
    EXPECT_DOUBLE_EQ(secondsSinceReferenceDate(fromSecondsSinceReferenceDate(12345.5)), 12345.5);
}
